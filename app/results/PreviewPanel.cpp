#include "results/PreviewPanel.h"

#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTableView>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <string>

#include "results/PreviewText.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/SearchTab.h"
#include "search/TSearchPanel.h"
#include "ui/CollapsibleSplitter.h"
#include "ui/Dialogs.h"
#include "ui/MainForm.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {
namespace {

constexpr qint64 kMaxTextBytes = 4 << 20;
constexpr qint64 kMaxHexBytes = 256 << 10;
// Text point sizes of the track bar's seven positions.
constexpr int kTextPoints[] = {6, 7, 8, 9, 12, 14, 16};
// Thumbnail width, height and how many pictures are kept, per position.
struct ThumbSize {
  int width, height, cacheLimit;
};
constexpr ThumbSize kThumbSizes[] = {{120, 90, 150}, {160, 120, 100}, {200, 150, 50}};
constexpr double kZoomStep = 1.25;

QByteArray head(const QString& path, qint64 bytes) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return f.read(bytes);
}

std::string_view view(const QByteArray& bytes) { return {bytes.constData(), static_cast<size_t>(bytes.size())}; }

// The text as it stands: QString::fromUtf16 would take a leading U+FFFE for
// a swapped byte-order mark and turn every character around.
QString shownText(const Text& text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// A picture centred on a canvas of exactly the thumbnail size.
QIcon onCanvas(const QImage& picture, int width, int height, const QColor& background) {
  QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(background);
  QPainter p(&canvas);
  p.drawImage((width - picture.width()) / 2, (height - picture.height()) / 2, picture);
  p.end();
  return QIcon(QPixmap::fromImage(canvas));
}

// The thumbnail view drags its selected items out as file addresses, as
// the result grid does.
class ThumbnailList : public QListWidget {
public:
  using QListWidget::QListWidget;

protected:
  QStringList mimeTypes() const override { return {QStringLiteral("text/uri-list")}; }
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
    QList<QUrl> urls;
    for (const QListWidgetItem* item : items)
      urls.append(QUrl::fromLocalFile(item->data(Qt::UserRole).toString()));
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
  }
  Qt::DropActions supportedDropActions() const override {
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  }
};

}  // namespace

PreviewPanel::PreviewPanel(TMainForm& form, ResultList& results, QObject* parent)
    : QObject(parent), form_(form), results_(results) {
  QWidget* panel = form.tntpnlPanelPreview;
  auto* column = static_cast<QVBoxLayout*>(panel->layout());
  // The stretch under the caption gives way to the views.
  if (column->count() > 0 && column->itemAt(column->count() - 1)->spacerItem())
    delete column->takeAt(column->count() - 1);

  auto* header = new QHBoxLayout;
  TntTrackBar1 = named(new QSlider(Qt::Horizontal, panel), "TntTrackBar1");
  BitBttn1 = named(new QPushButton(panel), "BitBttn1");
  BitBttn1->setFixedWidth(28);
  BitBttn1->setText(QStringLiteral("▾"));
  header->addWidget(TntTrackBar1, 1);
  header->addWidget(BitBttn1);
  column->addLayout(header);

  pages = new QStackedWidget(panel);
  atvwrViewer = named(new QStackedWidget(pages), "atvwrViewer");
  textView = named(new QPlainTextEdit(atvwrViewer), "textView");
  textView->setReadOnly(true);
  textView->setLineWrapMode(QPlainTextEdit::NoWrap);
  textView->setFont(QFont(QStringLiteral("Courier New"), 9));
  imageArea = new QScrollArea(atvwrViewer);
  imageArea->setAlignment(Qt::AlignCenter);
  imageView = named(new QLabel(imageArea), "imageView");
  imageView->setAlignment(Qt::AlignCenter);
  imageArea->setWidget(imageView);
  imageArea->setWidgetResizable(true);
  imageViewport_ = imageArea->viewport();
  imageViewport_->installEventFilter(this);
  atvwrViewer->addWidget(textView);
  atvwrViewer->addWidget(imageArea);
  EasyThum = named(new ThumbnailList(pages), "EasyThum");
  EasyThum->setViewMode(QListView::IconMode);
  EasyThum->setResizeMode(QListView::Adjust);
  EasyThum->setMovement(QListView::Static);
  EasyThum->setSelectionMode(QAbstractItemView::ExtendedSelection);
  EasyThum->setUniformItemSizes(true);
  EasyThum->setDragEnabled(true);
  EasyThum->setDragDropMode(QAbstractItemView::DragOnly);
  EasyThum->setDefaultDropAction(Qt::CopyAction);
  EasyThum->setContextMenuPolicy(Qt::CustomContextMenu);
  thumbViewport_ = EasyThum->viewport();
  thumbViewport_->installEventFilter(this);
  pages->addWidget(atvwrViewer);
  pages->addWidget(EasyThum);
  column->addWidget(pages, 1);

  tntpnl18 = named(new QWidget(panel), "tntpnl18");
  auto* bar = new QHBoxLayout(tntpnl18);
  bar->setContentsMargins(0, 0, 0, 0);
  btn1 = named(new QPushButton(QStringLiteral("<"), tntpnl18), "btn1");
  CbbSearchUpDown = named(new QComboBox(tntpnl18), "CbbSearchUpDown");
  CbbSearchUpDown->setEditable(true);
  CbbSearchUpDown->setInsertPolicy(QComboBox::NoInsert);
  btn2 = named(new QPushButton(QStringLiteral(">"), tntpnl18), "btn2");
  for (QPushButton* b : {btn1, btn2})
    b->setFixedWidth(28);
  bar->addWidget(btn1);
  bar->addWidget(CbbSearchUpDown, 1);
  bar->addWidget(btn2);
  column->addWidget(tntpnl18);
  tntpnl18->hide();

  tntpmnPopupMenuPreview = named(new QMenu(panel), "tntpmnPopupMenuPreview");
  modes_ = new QActionGroup(this);
  const struct {
    const char* name;
    const char* caption;
    Mode mode;
  } items[] = {{"actAuto", "Auto", Mode::Auto},         {"actText", "Text", Mode::Text},
               {"actBinary", "Binary", Mode::Binary},   {"actHex", "Hex", Mode::Hex},
               {"actImage", "Image / Multimedia", Mode::Image},
               {"actUnicode", "Unicode", Mode::Unicode}, {"actUtf8", "RTF / UTF-8", Mode::Utf8},
               {"actThumbnails", "Thumbnails", Mode::Thumbnails}};
  for (const auto& item : items) {
    if (item.mode == Mode::Thumbnails)
      tntpmnPopupMenuPreview->addSeparator();
    QAction* a = tntpmnPopupMenuPreview->addAction(QString::fromUtf8(item.caption));
    a->setObjectName(QLatin1String(item.name));
    a->setCheckable(true);
    a->setChecked(item.mode == Mode::Auto);
    modes_->addAction(a);
    const Mode mode = item.mode;
    connect(a, &QAction::triggered, this, [this, mode] { chooseMode(mode); });
  }
  buildOptionMenus();
  connect(EasyThum, &QListWidget::itemActivated, this, &PreviewPanel::openThumbnail);
  buildThumbnailMenu();
  connect(EasyThum, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (!EasyThum->selectedItems().isEmpty())
      popThumbnails->popup(EasyThum->viewport()->mapToGlobal(at));
  });
  connect(BitBttn1, &QPushButton::clicked, this, [this] {
    const QSize menu = tntpmnPopupMenuPreview->sizeHint();
    tntpmnPopupMenuPreview->popup(BitBttn1->mapToGlobal(QPoint(BitBttn1->width() - menu.width(), BitBttn1->height())));
  });
  connect(TntTrackBar1, &QSlider::valueChanged, this, &PreviewPanel::trackBarMoved);
  connect(CbbSearchUpDown, &QComboBox::currentTextChanged, this, [this](const QString& text) { find(text); });
  connect(btn1, &QPushButton::clicked, this, [this] { findNext(true); });
  connect(btn2, &QPushButton::clicked, this, [this] { findNext(false); });
  setTrackBar(1, 7, 4);
}

void PreviewPanel::buildOptionMenus() {
  tntpmnPopupMenuPreview->addSeparator();
  QMenu* text = tntpmnPopupMenuPreview->addMenu(QStringLiteral("Text"));
  actWordWrap = text->addAction(QStringLiteral("Word Warp"));
  actWordWrap->setObjectName(QStringLiteral("actWordWrap"));
  actWordWrap->setCheckable(true);
  connect(actWordWrap, &QAction::toggled, this, [this](bool on) {
    textView->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  });
  QMenu* encodings = text->addMenu(QStringLiteral("Encoding"));
  auto* encodingGroup = new QActionGroup(this);
  const struct {
    const char* name;
    const char* caption;
    TextEncoding encoding;
  } choices[] = {{"actAnsi", "ANSI", TextEncoding::Ansi},       {"actOem", "OEM", TextEncoding::Oem},
                 {"actEbcdic", "EBCDIC", TextEncoding::Ebcdic}, {"actKoi8", "KOI8", TextEncoding::Koi8},
                 {"actIso", "ISO", TextEncoding::Iso},          {"actMac", "Mac", TextEncoding::Mac}};
  for (const auto& c : choices) {
    QAction* a = encodings->addAction(QString::fromUtf8(c.caption));
    a->setObjectName(QLatin1String(c.name));
    a->setCheckable(true);
    a->setChecked(c.encoding == TextEncoding::Ansi);
    encodingGroup->addAction(a);
    const TextEncoding encoding = c.encoding;
    connect(a, &QAction::triggered, this, [this, encoding] {
      encoding_ = encoding;
      // A text on show is read again in the new encoding.
      if (!shownPath_.isEmpty() && !showingImage_) {
        const QString path = shownPath_;
        closeViewer();
        showFile(path);
      }
    });
  }
  QMenu* media = tntpmnPopupMenuPreview->addMenu(QStringLiteral("Multimedia"));
  actFitImage = media->addAction(QStringLiteral("Fit Image to Window"));
  actFitImage->setObjectName(QStringLiteral("actFitImage"));
  actFitImage->setCheckable(true);
  actFitImage->setChecked(true);
  connect(actFitImage, &QAction::toggled, this, [this] { showImage(); });
  // These act only on a picture in the viewer.
  const auto onImage = [this, media](const char* name, const char* caption, std::function<void()> act) {
    QAction* a = media->addAction(QString::fromUtf8(caption));
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, [this, act] {
      if (showingImage_) {
        act();
        showImage();
      }
    });
  };
  onImage("actRotateRight", "Rotate Clockwise", [this] { rotation_ = (rotation_ + 90) % 360; });
  onImage("actRotateLeft", "Rotate Anti-clockwise", [this] { rotation_ = (rotation_ + 270) % 360; });
  onImage("actZoomIn", "Zoom In", [this] { zoom_ *= kZoomStep; });
  onImage("actZoomOut", "Zoom Out", [this] { zoom_ /= kZoomStep; });
  onImage("actOriginalSize", "Original Size", [this] { zoom_ = 0; });
}

void PreviewPanel::buildThumbnailMenu() {
  popThumbnails = named(new QMenu(EasyThum), "popThumbnails");
  const auto paths = [this] {
    QStringList out;
    for (const QListWidgetItem* item : EasyThum->selectedItems())
      out.append(item->data(Qt::UserRole).toString());
    return out;
  };
  QAction* open = popThumbnails->addAction(qText("01000230"_text));
  open->setObjectName(QStringLiteral("actThumbOpen"));
  connect(open, &QAction::triggered, this, [this] {
    for (QListWidgetItem* item : EasyThum->selectedItems())
      openThumbnail(item);
  });
  QAction* copyPath = popThumbnails->addAction(QStringLiteral("Copy Path"));
  copyPath->setObjectName(QStringLiteral("actThumbCopyPath"));
  connect(copyPath, &QAction::triggered, this, [paths] { ResultList::copyPathsToClipboard(paths()); });
  popThumbnails->addSeparator();
  QAction* trash = popThumbnails->addAction(QStringLiteral("Move to Trash"));
  trash->setObjectName(QStringLiteral("actThumbTrash"));
  connect(trash, &QAction::triggered, this, [this, paths] {
    const QStringList gone = paths();
    if (gone.contains(shownPath_))
      closeViewer();
    ResultList::trashPaths(gone);
  });
}

void PreviewPanel::openThumbnail(QListWidgetItem* item) {
  Dialogs::openUrl(QUrl::fromLocalFile(item->data(Qt::UserRole).toString()));
}

void PreviewPanel::setTrackBar(int minimum, int maximum, int position) {
  const QSignalBlocker quiet(TntTrackBar1);
  TntTrackBar1->setRange(minimum, maximum);
  TntTrackBar1->setPageStep(1);
  TntTrackBar1->setValue(position);
}

bool PreviewPanel::panelVisible() const {
  return !form_.jvntscpspltrSpliterPreview->isCollapsed() && form_.tntpnlPanelPreview->width() > 18;
}

void PreviewPanel::closeViewer() {
  shownPath_.clear();
  showingImage_ = false;
  image_ = QImage();
  textView->clear();
  imageView->clear();
}

void PreviewPanel::clearThumbnails() {
  EasyThum->clear();
  resolvedThumbnails_.clear();
}

void PreviewPanel::setFindWords(const QStringList& words) {
  CbbSearchUpDown->clear();
  CbbSearchUpDown->addItems(words);
  if (!words.isEmpty())
    CbbSearchUpDown->setCurrentIndex(0);
}

void PreviewPanel::selectionChanged() {
  restartPending_ = false;
  const std::vector<int> rows = results_.selectedRows();
  if (mode_ == Mode::Thumbnails) {
    fillThumbnails();
    return;
  }
  if (rows.empty()) {
    closeViewer();
    return;
  }
  QTableView* grid = results_.nxtgrdResult;
  const int current = grid->currentIndex().isValid() && grid->selectionModel()->isRowSelected(grid->currentIndex().row())
                          ? grid->currentIndex().row()
                          : rows.front();
  ResultTableModel* model = results_.model();
  const bool folder = model->extension(current) == uiText(texts::FolderLabel);
  if (!panelVisible() || folder) {
    closeViewer();
    return;
  }
  const QString path = qs(model->fullPath(current));
  if (!QFileInfo(path).isFile()) {
    closeViewer();
    return;
  }
  closeViewer();
  showFile(path);
}

void PreviewPanel::showFile(const QString& path) {
  shownPath_ = path;
  Mode shownAs = mode_;
  if (mode_ == Mode::Auto) {
    if (QImageReader(path).canRead()) {
      shownAs = Mode::Image;
    } else {
      switch (previewKindOf(view(head(path, 8192)))) {
        case PreviewKind::Utf16: shownAs = Mode::Unicode; break;
        case PreviewKind::Bytes: shownAs = Mode::Hex; break;
        case PreviewKind::Text: shownAs = Mode::Text; break;
      }
    }
  }
  if (shownAs == Mode::Image) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    image_ = reader.read();
    if (!image_.isNull()) {
      showingImage_ = true;
      zoom_ = 1.0;
      rotation_ = 0;
      lastZoomPosition_ = 4;
      setTrackBar(1, 7, 4);
      showImage();
      atvwrViewer->setCurrentWidget(imageArea);
      tntpnl18->hide();
      return;
    }
    shownAs = Mode::Hex;  // not a picture after all: show its bytes
  }
  Text text;
  switch (shownAs) {
    case Mode::Hex: text = hexLines(view(head(path, kMaxHexBytes))); break;
    case Mode::Binary: text = byteText(view(head(path, kMaxTextBytes))); break;
    case Mode::Unicode: text = utf16Text(view(head(path, kMaxTextBytes))); break;
    case Mode::Text: text = decodeText(view(head(path, kMaxTextBytes)), encoding_); break;
    default: text = decodeText(view(head(path, kMaxTextBytes)), TextEncoding::Ansi); break;
  }
  textView->setPlainText(shownText(text));
  atvwrViewer->setCurrentWidget(textView);
  tntpnl18->show();
  if (!CbbSearchUpDown->currentText().isEmpty())
    find(CbbSearchUpDown->currentText());
}

void PreviewPanel::showImage() {
  if (image_.isNull())
    return;
  const QImage turned = rotation_ == 0 ? image_ : image_.transformed(QTransform().rotate(rotation_));
  // Zoom 0 is the original size; otherwise fitted to the view (when asked)
  // and zoomed in steps from there.
  QSize size = turned.size();
  if (zoom_ > 0) {
    const QSize room = imageArea->viewport()->size().boundedTo(QSize(4096, 4096));
    if (actFitImage->isChecked() && (size.width() > room.width() || size.height() > room.height()))
      size.scale(room, Qt::KeepAspectRatio);
    size = (QSizeF(size) * zoom_).toSize().boundedTo(QSize(16384, 16384));
  }
  imageView->setPixmap(QPixmap::fromImage(
      size == turned.size() ? turned
                            : turned.scaled(size.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void PreviewPanel::chooseMode(Mode mode) {
  mode_ = mode;
  // The menu's items stand in the order of Mode; the group unchecks the rest.
  modes_->actions().at(static_cast<int>(mode))->setChecked(true);
  if (mode == Mode::Thumbnails) {
    lastZoomPosition_ = 0;
    tntpnl18->hide();
    closeViewer();
    clearThumbnails();
    pages->setCurrentWidget(EasyThum);
    setTrackBar(1, 3, 2);
    trackBarMoved(2);
    if (!results_.selectedRows().empty())
      fillThumbnails();
    return;
  }
  setTrackBar(1, 7, 4);
  clearThumbnails();
  pages->setCurrentWidget(atvwrViewer);
  if (mode == Mode::Image)
    tntpnl18->hide();
  if (results_.selectedRows().size() == 1) {
    closeViewer();
    selectionChanged();
  }
}

void PreviewPanel::trackBarMoved(int position) {
  if (mode_ == Mode::Thumbnails) {
    const ThumbSize& t = kThumbSizes[std::clamp(position, 1, 3) - 1];
    thumbWidth_ = t.width;
    thumbHeight_ = t.height;
    thumbCacheLimit_ = t.cacheLimit;
    EasyThum->setIconSize(QSize(thumbWidth_, thumbHeight_));
    EasyThum->setGridSize(QSize(thumbWidth_ + 25, thumbHeight_ + 55));
    resolvedThumbnails_.clear();
    for (int i = 0; i < EasyThum->count(); ++i)
      EasyThum->item(i)->setIcon(QIcon());
    EasyThum->viewport()->update();
    return;
  }
  if (showingImage_) {
    if (zoom_ <= 0)
      zoom_ = 1.0;  // from the original size, step as from the fitted one
    zoom_ = position > lastZoomPosition_ ? zoom_ * kZoomStep : zoom_ / kZoomStep;
    lastZoomPosition_ = position;
    showImage();
    return;
  }
  QFont f = textView->font();
  f.setPointSize(kTextPoints[std::clamp(position, 1, 7) - 1]);
  textView->setFont(f);
}

bool PreviewPanel::find(const QString& text) {
  if (shownPath_.isEmpty() || showingImage_)
    return false;
  QTextCursor start(textView->document());
  textView->setTextCursor(start);
  restartPending_ = false;
  const bool found = findText(text, false);
  if (!found)
    textView->setTextCursor(start);
  return found;
}

bool PreviewPanel::findNext(bool backwards) { return findText(CbbSearchUpDown->currentText(), backwards); }

bool PreviewPanel::findText(const QString& text, bool backwards) {
  if (shownPath_.isEmpty() || showingImage_ || text.isEmpty())
    return false;
  QTextDocument::FindFlags flags;
  TSearchPanel* options = form_.searchTab ? form_.searchTab->panel() : nullptr;
  if (options && options->CaseSensitive1->isChecked())
    flags |= QTextDocument::FindCaseSensitively;
  if (options && options->WholeWord1->isChecked())
    flags |= QTextDocument::FindWholeWords;
  if (backwards)
    flags |= QTextDocument::FindBackward;
  if (restartPending_) {
    // The last search ran off the end: start again from the top.
    restartPending_ = false;
    textView->setTextCursor(QTextCursor(textView->document()));
  }
  bool found = textView->find(text, flags);
  if (!found && backwards)
    found = textView->find(text, flags & ~QTextDocument::FindBackward);
  if (!found && !backwards)
    restartPending_ = true;
  return found;
}

void PreviewPanel::fillThumbnails() {
  clearThumbnails();
  if (!panelVisible())
    return;
  ResultTableModel* model = results_.model();
  const Text folderLabel = uiText(texts::FolderLabel);
  EasyThum->setUpdatesEnabled(false);
  for (int row : results_.selectedRows()) {
    const QString path = qs(model->fullPath(row));
    auto* item = new QListWidgetItem(QFileInfo(path).fileName(), EasyThum);
    item->setData(Qt::UserRole, path);
    item->setData(Qt::UserRole + 1, model->extension(row) == folderLabel);
    item->setToolTip(path);
  }
  EasyThum->setUpdatesEnabled(true);
}

QIcon PreviewPanel::thumbnailFor(const QString& path, bool folder) const {
  const QColor background = EasyThum->palette().color(QPalette::Base);
  if (!folder && QFileInfo(path).isFile()) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (reader.canRead()) {
      QSize size = reader.size();
      if (size.isValid()) {
        size.scale(QSize(thumbWidth_, thumbHeight_), Qt::KeepAspectRatio);
        reader.setScaledSize(size);  // decoders that can scale do it while reading
      }
      QImage picture = reader.read();
      if (!picture.isNull()) {
        if (picture.width() > thumbWidth_ || picture.height() > thumbHeight_)
          picture = picture.scaled(thumbWidth_, thumbHeight_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return onCanvas(picture, thumbWidth_, thumbHeight_, background);
      }
    }
  }
  // No picture of its own: its type's icon, 64 pixels.
  static const QFileIconProvider icons;
  const QIcon icon = folder ? icons.icon(QFileIconProvider::Folder) : icons.icon(QFileInfo(path));
  return onCanvas(icon.pixmap(64, 64).toImage().scaled(64, 64), thumbWidth_, thumbHeight_, background);
}

void PreviewPanel::makeVisibleThumbnails() {
  const QRect visible = EasyThum->viewport()->rect();
  for (int i = 0; i < EasyThum->count(); ++i) {
    QListWidgetItem* item = EasyThum->item(i);
    if (resolvedThumbnails_.contains(i) || !EasyThum->visualItemRect(item).intersects(visible))
      continue;
    // Past the bound the pictures start over: larger ones are kept fewer.
    if (resolvedThumbnails_.size() > thumbCacheLimit_) {
      for (int r : std::as_const(resolvedThumbnails_))
        if (QListWidgetItem* old = EasyThum->item(r))
          old->setIcon(QIcon());
      resolvedThumbnails_.clear();
    }
    resolvedThumbnails_.insert(i);
    item->setIcon(thumbnailFor(item->data(Qt::UserRole).toString(), item->data(Qt::UserRole + 1).toBool()));
  }
}

bool PreviewPanel::eventFilter(QObject* watched, QEvent* event) {
  // Compared with the viewports kept at installation: events still come
  // while the views are being destroyed, when they must not be called.
  if (watched == thumbViewport_ && event->type() == QEvent::Paint)
    makeVisibleThumbnails();
  else if (watched == imageViewport_ && event->type() == QEvent::Resize && showingImage_)
    showImage();
  return false;
}

}  // namespace mrv
