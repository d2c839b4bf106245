/*
 * Builds the preview pane: a header with a track bar and a menu button, a stack that switches
 * between the viewer modes and the thumbnail view, and a find bar for text. read chooses a viewer
 * mode, either the one picked in the menu or, under Auto, one judged from the path and the file's
 * first bytes. When a mode refuses the file, read falls back to another and remembers the shown
 * path, which closeViewer releases. What the track bar does depends on the mode: thumbnail size,
 * image zoom steps or text point size. restartPending_ lets a forward search that ran off the end
 * start again from the top on the next try.
 */
#include "results/PreviewPanel.h"

#include <QActionGroup>
#include <QChildEvent>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "results/PreviewText.h"
#include "results/RtfReader.h"
#include "results/ThumbnailView.h"
#include "results/viewer/ImageMode.h"
#include "results/viewer/MediaMode.h"
#include "results/viewer/RtfMode.h"
#include "results/viewer/TextMode.h"
#include "results/viewer/WebMode.h"
#include "ui/GridParts.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {
namespace {

// Enough of a file to tell its kind.
constexpr qint64 kSniffBytes = 8192;
// Text point sizes of the track bar's seven positions.
constexpr int kTextPoints[] = {6, 7, 8, 9, 12, 14, 16};

// At most `bytes` bytes. The result is empty when the file cannot be opened or is not a regular
// file.
QByteArray head(const FsPath& path, qint64 bytes) {
  const std::unique_ptr<QFile> f = openForReading(path);
  return f ? f->read(bytes) : QByteArray();
}

std::string_view view(const QByteArray& bytes) { return {bytes.constData(), static_cast<size_t>(bytes.size())}; }

// The preview menu's mode items: object name, text number, mode.
const struct {
  const char* name;
  TextId text;
  PreviewPanel::Mode mode;
} kModeItems[] = {{"_Auto", "01000410"_text, PreviewPanel::Mode::Auto},
                  {"N2", "01000420"_text, PreviewPanel::Mode::Text},
                  {"N3", "01000430"_text, PreviewPanel::Mode::Binary},
                  {"N4", "01000440"_text, PreviewPanel::Mode::Hex},
                  {"ImageMultimedia1", "01000450"_text, PreviewPanel::Mode::Image},
                  {"InternetOffice1", "01000460"_text, PreviewPanel::Mode::Web},
                  {"Unicode1", "01000470"_text, PreviewPanel::Mode::Unicode},
                  {"RTFUTF1", "01000490"_text, PreviewPanel::Mode::Utf8},
                  {"_humbnails1", "01000495"_text, PreviewPanel::Mode::Thumbnails}};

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
  // The button shows a down-pointing triangle.
  BitBttn1->setText(QStringLiteral("▾"));
  header->addWidget(TntTrackBar1, 1);
  header->addWidget(BitBttn1);
  column->addLayout(header);
  buildViews();
  column->addWidget(pages_, 1);
  buildFindBar();
  column->addWidget(tntpnl18);
  buildMenu();

  connect(BitBttn1, &QPushButton::clicked, this, [this] {
    const QSize menu = tntpmnPopupMenuPreview->sizeHint();
    // The menu's right edge lines up with the button's right edge, just below it: with a button 28
    // wide and a menu 200 wide, x is -172 from the button.
    tntpmnPopupMenuPreview->popup(BitBttn1->mapToGlobal(QPoint(BitBttn1->width() - menu.width(), BitBttn1->height())));
  });
  connect(TntTrackBar1, &QSlider::valueChanged, this, &PreviewPanel::trackBarMoved);
  // Seven positions starting at the fourth, which is 9 points in kTextPoints.
  setTrackBar(1, 7, 4);
  retranslate();
}

PreviewPanel::~PreviewPanel() = default;

void PreviewPanel::buildViews() {
  pages_ = new QStackedWidget(this);
  atvwrViewer = named(new QStackedWidget(pages_), "atvwrViewer");
  text_ = new TextMode(atvwrViewer);
  image_ = new ImageMode(atvwrViewer);
  rtf_ = new RtfMode(atvwrViewer);
  web_ = new WebMode(atvwrViewer);
  media_ = new MediaMode(atvwrViewer);
  // The order of modes_ is the order of the viewer pages and of the option submenus in the preview
  // menu.
  modes_ = {text_, image_, rtf_, web_, media_};
  for (ViewerMode* mode : modes_)
    atvwrViewer->addWidget(mode->widget());
  connect(text_, &TextMode::codePageChanged, this, [this] {
    // A text on show is read again in the new code page.
    if (shown_ == text_ && !shownPath_.isEmpty()) {
      // The path is copied first because closeViewer clears shownPath_.
      const FsPath path = shownPath_;
      closeViewer();
      read(path);
    }
  });
  // Installs the filter on every widget that exists now; eventFilter adds children that appear
  // later.
  watchPresses(atvwrViewer);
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
  // The field is editable, but typed words are not added to the list.
  CbbSearchUpDown->setInsertPolicy(QComboBox::NoInsert);
  btn2 = named(new QPushButton(QStringLiteral(">"), tntpnl18), "btn2");
  for (QPushButton* b : {btn1, btn2})
    b->setFixedWidth(28);
  bar->addWidget(btn1);
  bar->addWidget(CbbSearchUpDown, 1);
  bar->addWidget(btn2);
  tntpnl18->hide();
  // Each change of the text searches again from the top.
  connect(CbbSearchUpDown, &QComboBox::currentTextChanged, this, [this](const QString& text) { find(text); });
  // "<" searches backwards and ">" searches forwards.
  connect(btn1, &QPushButton::clicked, this, [this] { findNext(true); });
  connect(btn2, &QPushButton::clicked, this, [this] { findNext(false); });
}

void PreviewPanel::buildMenu() {
  tntpmnPopupMenuPreview = named(new QMenu(this), "tntpmnPopupMenuPreview");
  modeItems_ = new QActionGroup(this);
  for (const auto& item : kModeItems) {
    // A separator sets the Thumbnails item apart from the viewing modes above it.
    if (item.mode == Mode::Thumbnails)
      tntpmnPopupMenuPreview->addSeparator();
    QAction* a = tntpmnPopupMenuPreview->addAction(QString());
    a->setObjectName(QLatin1String(item.name));
    a->setCheckable(true);
    // Auto starts checked; the group is exclusive, so checking another item unchecks it.
    a->setChecked(item.mode == Mode::Auto);
    modeItems_->addAction(a);
    const Mode mode = item.mode;
    connect(a, &QAction::triggered, this, [this, mode] { chooseMode(mode); });
  }
  tntpmnPopupMenuPreview->addSeparator();
  for (ViewerMode* mode : modes_)
    if (QMenu* options = mode->menu()) {
      // The options belong to the preview menu, as its own items do.
      options->setParent(tntpmnPopupMenuPreview, options->windowFlags());
      tntpmnPopupMenuPreview->addMenu(options);
    }
  tntpmnPopupMenuPreview->addSeparator();
  changelayout = tntpmnPopupMenuPreview->addAction(QString());
  changelayout->setObjectName(QStringLiteral("changelayout"));
  connect(changelayout, &QAction::triggered, this, &PreviewPanel::changeLayoutRequested);
}

void PreviewPanel::retranslate() {
  tntpnl3->setText(qText("01000400"_text));
  const QList<QAction*> items = modeItems_->actions();
  // Relies on buildMenu having added one action per kModeItems entry, in the same order.
  for (size_t i = 0; i < std::size(kModeItems); ++i)
    items.at(static_cast<int>(i))->setText(qText(kModeItems[i].text));
  changelayout->setText(qText("01000535"_text));
  for (ViewerMode* mode : modes_)
    mode->retranslate();
}

void PreviewPanel::watchPresses(QObject* object) {
  // Objects that are not widgets, such as layouts, are skipped.
  if (!object->isWidgetType())
    return;
  object->installEventFilter(this);
  for (QObject* child : object->children())
    watchPresses(child);
}

bool PreviewPanel::eventFilter(QObject* watched, QEvent* event) {
  // Any press anywhere in the viewer is announced, and the event still goes on to its target.
  if (event->type() == QEvent::MouseButtonPress)
    emit viewerPressed();
  else if (event->type() == QEvent::ChildAdded)
    watchPresses(static_cast<QChildEvent*>(event)->child());
  return QWidget::eventFilter(watched, event);
}

void PreviewPanel::focusViewer() {
  QWidget* view = atvwrViewer->currentWidget();
  // A hidden viewer, for example while the thumbnails page is on show, gets no focus.
  if (!view || !atvwrViewer->isVisible())
    return;
  // The view itself, or the first of its parts that takes the focus.
  if (view->focusPolicy() == Qt::NoFocus)
    for (QWidget* part : view->findChildren<QWidget*>())
      if (part->focusPolicy() != Qt::NoFocus && part->isVisible()) {
        view = part;
        break;
      }
  view->setFocus(Qt::OtherFocusReason);
}

void PreviewPanel::setOriginalIcons(bool on) {
  EasyThum->setOriginalIcons(on);
  EasyThum->refresh();
}

void PreviewPanel::refreshThumbnails() { EasyThum->refresh(); }

void PreviewPanel::setAtSide(bool atSide) {
  // At the side there is a 2-pixel gap on the left; below the results the gap is on top.
  layout()->setContentsMargins(atSide ? 2 : 0, atSide ? 0 : 2, 0, 0);
}

void PreviewPanel::setTrackBar(int minimum, int maximum, int position) {
  // Blocking the signals keeps range and value changes from calling trackBarMoved, so callers that
  // need the effect call it themselves.
  const QSignalBlocker quiet(TntTrackBar1);
  TntTrackBar1->setRange(minimum, maximum);
  TntTrackBar1->setPageStep(1);
  TntTrackBar1->setValue(position);
}

bool PreviewPanel::showingImage() const { return shown_ == image_; }

void PreviewPanel::closeViewer() {
  shownPath_.clear();
  if (shown_)
    shown_->close();
  shown_ = nullptr;
  // Nothing on show, nothing to find in.
  tntpnl18->hide();
}

void PreviewPanel::clear() {
  // A cleared panel has nothing to resume a search in.
  restartPending_ = false;
  closeViewer();
  EasyThum->clearItems();
}

void PreviewPanel::setFindOptions(bool caseSensitive, bool wholeWord) {
  findCaseSensitive_ = caseSensitive;
  findWholeWord_ = wholeWord;
}

void PreviewPanel::setFindWords(const QStringList& words) {
  // Blocking the signals stops each clear and add from starting a search; the first word is then
  // searched once.
  const QSignalBlocker quiet(CbbSearchUpDown);
  CbbSearchUpDown->clear();
  CbbSearchUpDown->addItems(words);
  if (words.isEmpty()) {
    tntpnl18->hide();
    return;
  }
  CbbSearchUpDown->setCurrentIndex(0);
  find(CbbSearchUpDown->currentText());
}

void PreviewPanel::showThumbnails(const QList<PreviewItem>& items) {
  restartPending_ = false;
  EasyThum->setItems(items);
}

void PreviewPanel::showFile(const FsPath& path) {
  restartPending_ = false;
  closeViewer();
  // An empty path, or one that is no regular file, leaves the viewer closed.
  if (!path.isEmpty() && isRegularFile(path))
    read(path);
}

PreviewPanel::Mode PreviewPanel::autoModeOf(const FsPath& path) const {
  // Pictures and media are recognised from the path before any bytes are read.
  if (ImageMode::isPicture(path) || MediaMode::isMedia(path))
    return Mode::Image;
  // The checks run in a fixed order: RTF, then web or office documents, then the text kind of the
  // first bytes.
  const QByteArray start = head(path, kSniffBytes);
  if (looksLikeRtf(view(start)))
    return Mode::Utf8;
  if (WebMode::kindOf(path, start) != WebMode::Kind::None)
    return Mode::Web;
  switch (previewKindOf(view(start))) {
    case PreviewKind::Utf16: return Mode::Unicode;
    case PreviewKind::Bytes: return Mode::Hex;
    case PreviewKind::Text: break;
  }
  return Mode::Text;
}

bool PreviewPanel::openIn(ViewerMode* mode, const FsPath& path) {
  if (!mode->open(path))
    return false;
  shown_ = mode;
  atvwrViewer->setCurrentWidget(mode->widget());
  return true;
}

void PreviewPanel::read(const FsPath& path) {
  shownPath_ = path;
  const bool automatic = mode_ == Mode::Auto;
  Mode shownAs = automatic ? autoModeOf(path) : mode_;
  if (shownAs == Mode::Image) {
    if (openIn(image_, path)) {
      // The zoom reference is reset along with the track bar, so the next move is compared with
      // position 4.
      lastZoomPosition_ = 4;
      setTrackBar(1, 7, 4);
      return;
    }
    // Media is tried only after the image viewer has refused the file.
    if (MediaMode::isMedia(path) && openIn(media_, path))
      return;
    shownAs = Mode::Hex;  // neither picture nor sound: show its bytes
  }
  if (shownAs == Mode::Web) {
    if (openIn(web_, path))
      return;
    // Not a page or document: as "Auto" shows it, but as text.
    shownAs = automatic ? Mode::Text : autoModeOf(path);
    if (shownAs == Mode::Web || shownAs == Mode::Image)
      shownAs = Mode::Text;
  }
  // RTF that the RTF viewer refuses falls through to the default text kind below.
  if (shownAs == Mode::Utf8 && openIn(rtf_, path))
    return;
  TextMode::Kind kind = TextMode::Kind::Text;
  switch (shownAs) {
    case Mode::Binary: kind = TextMode::Kind::Binary; break;
    case Mode::Hex: kind = TextMode::Kind::Hex; break;
    case Mode::Unicode: kind = TextMode::Kind::Unicode; break;
    default:
      // "Auto" shows UTF-8 as such; bytes that are not UTF-8 are old text
      // of the chosen code page.
      if (automatic && isUtf8(view(head(path, kSniffBytes))))
        kind = TextMode::Kind::Utf8;
      break;
  }
  text_->setKind(kind);
  // The find bar is shown even if the text viewer refuses the file.
  openIn(text_, path);
  tntpnl18->show();
  // A find word already in the field is searched for in the newly opened text.
  if (!CbbSearchUpDown->currentText().isEmpty())
    find(CbbSearchUpDown->currentText());
}

void PreviewPanel::chooseMode(Mode mode) {
  mode_ = mode;
  // The menu's items stand in the order of Mode; the group unchecks the rest.
  modeItems_->actions().at(static_cast<int>(mode))->setChecked(true);
  if (mode == Mode::Thumbnails) {
    lastZoomPosition_ = 0;
    closeViewer();
    EasyThum->clearItems();
    pages_->setCurrentWidget(EasyThum);
    // Three size positions with the middle one current. trackBarMoved is called directly because
    // setTrackBar blocks the slider's signal.
    setTrackBar(1, 3, 2);
    trackBarMoved(2);
  } else {
    setTrackBar(1, 7, 4);
    EasyThum->clearItems();
    pages_->setCurrentWidget(atvwrViewer);
    // Image and Web modes hide the find bar; the other modes leave it as the last read set it.
    if (mode == Mode::Image || mode == Mode::Web)
      tntpnl18->hide();
  }
  emit modeChosen(mode);
}

void PreviewPanel::trackBarMoved(int position) {
  if (mode_ == Mode::Thumbnails) {
    EasyThum->setSizeStep(position);
    return;
  }
  if (showingImage()) {
    // Each move is one zoom step in the direction of the move, whatever the distance: going from 4
    // to 6 zooms in once.
    image_->zoomStep(position > lastZoomPosition_);
    lastZoomPosition_ = position;
    return;
  }
  // The position is clamped to 1..7, so 5 gives kTextPoints[4], 12 points, and every mode gets
  // that size.
  const int points = kTextPoints[std::clamp(position, 1, 7) - 1];
  for (ViewerMode* mode : modes_)
    mode->setTextPoints(points);
}

bool PreviewPanel::find(const QString& text) {
  // The check asks whether the find bar is shown within the panel, so it holds even while the
  // panel itself is hidden.
  if (!shown_ || !tntpnl18->isVisibleTo(this))
    return false;
  shown_->toStart();
  // The search has just gone to the top, so a pending restart would only repeat that.
  restartPending_ = false;
  const bool found = findText(text, false);
  if (!found)
    shown_->toStart();
  return found;
}

bool PreviewPanel::findNext(bool backwards) { return findText(CbbSearchUpDown->currentText(), backwards); }

bool PreviewPanel::findText(const QString& text, bool backwards) {
  if (!shown_ || showingImage() || text.isEmpty())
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
    shown_->toStart();
  }
  bool found = shown_->find(text, flags);
  // A backward search that finds nothing tries forwards from the current position.
  if (!found && backwards)
    found = shown_->find(text, flags & ~QTextDocument::FindBackward);
  // A forward miss marks a restart, so the next search in either direction starts at the top.
  if (!found && !backwards)
    restartPending_ = true;
  return found;
}

}  // namespace mrv
