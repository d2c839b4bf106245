#include "results/PreviewPanel.h"

#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <string_view>

#include "results/ThumbnailView.h"
#include "ui/GridParts.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {
namespace {

constexpr qint64 kMaxTextBytes = 4 << 20;
constexpr qint64 kMaxHexBytes = 256 << 10;
// Enough of a file to tell text from bytes.
constexpr qint64 kSniffBytes = 8192;
// Text point sizes of the track bar's seven positions.
constexpr int kTextPoints[] = {6, 7, 8, 9, 12, 14, 16};
constexpr double kZoomStep = 1.25;

QByteArray head(const FsPath& path, qint64 bytes) {
  const std::unique_ptr<QFile> f = openForReading(path);
  return f ? f->read(bytes) : QByteArray();
}

// A picture the reader can read from the file, as the file says of itself.
bool readablePicture(const FsPath& path) {
  const std::unique_ptr<QFile> f = openForReading(path);
  return f && QImageReader(f.get()).canRead();
}

std::string_view view(const QByteArray& bytes) { return {bytes.constData(), static_cast<size_t>(bytes.size())}; }


}  // namespace

PreviewPanel::PreviewPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tntpnlPanelPreview"));
  // It takes what the results leave: a narrow window never grows for it.
  setMinimumSize(1, 1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(2, 0, 0, 0);
  tntpnl3 = statusPanel(this, "tntpnl3");
  tntpnl3->setAlignment(Qt::AlignCenter);
  heightFollowsFont(tntpnl3, 20);
  column->addWidget(tntpnl3);

  auto* header = new QHBoxLayout;
  TntTrackBar1 = named(new QSlider(Qt::Horizontal, this), "TntTrackBar1");
  BitBttn1 = named(new QPushButton(this), "BitBttn1");
  BitBttn1->setFixedWidth(28);
  BitBttn1->setText(QStringLiteral("▾"));
  header->addWidget(TntTrackBar1, 1);
  header->addWidget(BitBttn1);
  column->addLayout(header);
  buildViews();
  column->addWidget(pages_, 1);
  buildFindBar();
  column->addWidget(tntpnl18);
  buildModeMenu();
  buildOptionMenus();

  connect(BitBttn1, &QPushButton::clicked, this, [this] {
    const QSize menu = tntpmnPopupMenuPreview->sizeHint();
    tntpmnPopupMenuPreview->popup(BitBttn1->mapToGlobal(QPoint(BitBttn1->width() - menu.width(), BitBttn1->height())));
  });
  connect(TntTrackBar1, &QSlider::valueChanged, this, &PreviewPanel::trackBarMoved);
  setTrackBar(1, 7, 4);
  retranslate();
}

void PreviewPanel::buildViews() {
  pages_ = new QStackedWidget(this);
  atvwrViewer = named(new QStackedWidget(pages_), "atvwrViewer");
  textView_ = named(new QPlainTextEdit(atvwrViewer), "textView");
  textView_->setReadOnly(true);
  textView_->setLineWrapMode(QPlainTextEdit::NoWrap);
  textView_->setFont(QFont(QStringLiteral("Courier New"), 9));
  imageArea_ = new QScrollArea(atvwrViewer);
  imageArea_->setAlignment(Qt::AlignCenter);
  imageView_ = named(new QLabel(imageArea_), "imageView");
  imageView_->setAlignment(Qt::AlignCenter);
  imageArea_->setWidget(imageView_);
  imageArea_->setWidgetResizable(true);
  imageViewport_ = imageArea_->viewport();
  imageViewport_->installEventFilter(this);
  atvwrViewer->addWidget(textView_);
  atvwrViewer->addWidget(imageArea_);
  EasyThum = new ThumbnailView(pages_);
  pages_->addWidget(atvwrViewer);
  pages_->addWidget(EasyThum);
  connect(EasyThum, &ThumbnailView::openRequested, this, &PreviewPanel::openRequested);
  connect(EasyThum, &ThumbnailView::copyPathsRequested, this, &PreviewPanel::copyPathsRequested);
  connect(EasyThum, &ThumbnailView::trashRequested, this, [this](const FsPaths& paths) {
    // The viewer lets go of a file it shows before the file goes.
    if (paths.contains(shownPath_))
      closeViewer();
    emit trashRequested(paths);
  });
}

void PreviewPanel::buildFindBar() {
  tntpnl18 = named(new QWidget(this), "tntpnl18");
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
  tntpnl18->hide();
  connect(CbbSearchUpDown, &QComboBox::currentTextChanged, this, [this](const QString& text) { find(text); });
  connect(btn1, &QPushButton::clicked, this, [this] { findNext(true); });
  connect(btn2, &QPushButton::clicked, this, [this] { findNext(false); });
}

void PreviewPanel::buildModeMenu() {
  tntpmnPopupMenuPreview = named(new QMenu(this), "tntpmnPopupMenuPreview");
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
}

void PreviewPanel::buildOptionMenus() {
  tntpmnPopupMenuPreview->addSeparator();
  QMenu* text = tntpmnPopupMenuPreview->addMenu(QStringLiteral("Text"));
  actWordWrap = text->addAction(QStringLiteral("Word Warp"));
  actWordWrap->setObjectName(QStringLiteral("actWordWrap"));
  actWordWrap->setCheckable(true);
  connect(actWordWrap, &QAction::toggled, this, [this](bool on) {
    textView_->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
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
        const FsPath path = shownPath_;
        closeViewer();
        read(path);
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

void PreviewPanel::retranslate() { tntpnl3->setText(qText("01000400"_text)); }

void PreviewPanel::setAtSide(bool atSide) {
  layout()->setContentsMargins(atSide ? 2 : 0, atSide ? 0 : 2, 0, 0);
}

void PreviewPanel::setTrackBar(int minimum, int maximum, int position) {
  const QSignalBlocker quiet(TntTrackBar1);
  TntTrackBar1->setRange(minimum, maximum);
  TntTrackBar1->setPageStep(1);
  TntTrackBar1->setValue(position);
}

void PreviewPanel::closeViewer() {
  shownPath_.clear();
  showingImage_ = false;
  image_ = QImage();
  textView_->clear();
  imageView_->clear();
}

void PreviewPanel::clear() {
  restartPending_ = false;
  closeViewer();
  EasyThum->clearItems();
}

void PreviewPanel::setFindOptions(bool caseSensitive, bool wholeWord) {
  findCaseSensitive_ = caseSensitive;
  findWholeWord_ = wholeWord;
}

void PreviewPanel::setFindWords(const QStringList& words) {
  CbbSearchUpDown->clear();
  CbbSearchUpDown->addItems(words);
  if (!words.isEmpty())
    CbbSearchUpDown->setCurrentIndex(0);
}

void PreviewPanel::showThumbnails(const QList<PreviewItem>& items) {
  restartPending_ = false;
  EasyThum->setItems(items);
}

void PreviewPanel::showFile(const FsPath& path) {
  restartPending_ = false;
  closeViewer();
  if (!path.isEmpty() && isRegularFile(path))
    read(path);
}

void PreviewPanel::read(const FsPath& path) {
  shownPath_ = path;
  Mode shownAs = mode_;
  if (mode_ == Mode::Auto) {
    if (readablePicture(path)) {
      shownAs = Mode::Image;
    } else {
      switch (previewKindOf(view(head(path, kSniffBytes)))) {
        case PreviewKind::Utf16: shownAs = Mode::Unicode; break;
        case PreviewKind::Bytes: shownAs = Mode::Hex; break;
        case PreviewKind::Text: shownAs = Mode::Text; break;
      }
    }
  }
  if (shownAs == Mode::Image) {
    if (const std::unique_ptr<QFile> file = openForReading(path)) {
      QImageReader reader(file.get());
      reader.setAutoTransform(true);
      image_ = reader.read();
    }
    if (!image_.isNull()) {
      showingImage_ = true;
      zoom_ = 1.0;
      rotation_ = 0;
      lastZoomPosition_ = 4;
      setTrackBar(1, 7, 4);
      showImage();
      atvwrViewer->setCurrentWidget(imageArea_);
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
  textView_->setPlainText(qs(text));
  atvwrViewer->setCurrentWidget(textView_);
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
    const QSize room = imageArea_->viewport()->size().boundedTo(QSize(4096, 4096));
    if (actFitImage->isChecked() && (size.width() > room.width() || size.height() > room.height()))
      size.scale(room, Qt::KeepAspectRatio);
    size = (QSizeF(size) * zoom_).toSize().boundedTo(QSize(16384, 16384));
  }
  imageView_->setPixmap(QPixmap::fromImage(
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
    EasyThum->clearItems();
    pages_->setCurrentWidget(EasyThum);
    setTrackBar(1, 3, 2);
    trackBarMoved(2);
  } else {
    setTrackBar(1, 7, 4);
    EasyThum->clearItems();
    pages_->setCurrentWidget(atvwrViewer);
    if (mode == Mode::Image)
      tntpnl18->hide();
  }
  emit modeChosen(mode);
}

void PreviewPanel::trackBarMoved(int position) {
  if (mode_ == Mode::Thumbnails) {
    EasyThum->setSizeStep(position);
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
  QFont f = textView_->font();
  f.setPointSize(kTextPoints[std::clamp(position, 1, 7) - 1]);
  textView_->setFont(f);
}

bool PreviewPanel::find(const QString& text) {
  if (shownPath_.isEmpty() || showingImage_)
    return false;
  QTextCursor start(textView_->document());
  textView_->setTextCursor(start);
  restartPending_ = false;
  const bool found = findText(text, false);
  if (!found)
    textView_->setTextCursor(start);
  return found;
}

bool PreviewPanel::findNext(bool backwards) { return findText(CbbSearchUpDown->currentText(), backwards); }

bool PreviewPanel::findText(const QString& text, bool backwards) {
  if (shownPath_.isEmpty() || showingImage_ || text.isEmpty())
    return false;
  QTextDocument::FindFlags flags;
  if (findCaseSensitive_)
    flags |= QTextDocument::FindCaseSensitively;
  if (findWholeWord_)
    flags |= QTextDocument::FindWholeWords;
  if (backwards)
    flags |= QTextDocument::FindBackward;
  if (restartPending_) {
    // The last search ran off the end: start again from the top.
    restartPending_ = false;
    textView_->setTextCursor(QTextCursor(textView_->document()));
  }
  bool found = textView_->find(text, flags);
  if (!found && backwards)
    found = textView_->find(text, flags & ~QTextDocument::FindBackward);
  if (!found && !backwards)
    restartPending_ = true;
  return found;
}

bool PreviewPanel::eventFilter(QObject* watched, QEvent* event) {
  // Compared with the viewport kept at installation: events still come
  // while the views are being destroyed, when they must not be called.
  if (watched == imageViewport_ && event->type() == QEvent::Resize && showingImage_)
    showImage();
  return false;
}

}  // namespace mrv
