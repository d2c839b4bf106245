/*
 * Builds the Search tab and wires its parts together. The criteria and the chooser sit in a
 * fixed-width left part, and the results list, the status line and the buttons sit in a column
 * that ResultsArea pairs with the preview; a CollapsibleSplitter holds both sides. connectParts
 * sends focus use to LastFocusCode, selection and mode changes to the preview, size, selection and
 * row counts to the status line, and uses batchAppended to release the paint hold. The destructor
 * waits for the worker and every retired worker before any part is destroyed.
 */
#include "search/SearchTab.h"

#include <QEvent>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <QVBoxLayout>

#include "catalogue/Catalogue.h"
#include "catalogue/OfflineMarks.h"
#include "core/Format.h"
#include "core/MountTable.h"
#include "indexing/VolumeRecord.h"
#include "results/PathActions.h"
#include "results/PreviewPanel.h"
#include "results/ResultButtons.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/ChooserPanel.h"
#include "search/ResultsArea.h"
#include "search/SearchRequest.h"
#include "search/SearchStatusLine.h"
#include "search/TSearchPanel.h"
#include "search/ThSearch_FilesDB.h"
#include "settings/AppSettings.h"
#include "ui/CollapsibleSplitter.h"
#include "ui/Dialogs.h"
#include "ui/Named.h"
#include "ui/PaintHold.h"
#include "ui/UiText.h"

namespace mrv {

namespace {
// The criteria and the chooser keep this width; the bar's button shuts them
// away and opens them to it again.
constexpr int kSearchPanelWidth = 233;
// A search that ends within this time replaces the old rows in one picture;
// below a twentieth of a second the wait does not show.
constexpr int kSearchPaintHoldMs = 50;
}  // namespace

// The left part goes in as splitter index 0 and the results area as index 1. fitLeftPart runs only
// after buildLeftPart, because it reads panel_'s size hint. paintHold_ must exist before the first
// batch arrives, because the batchAppended handler releases it.
SearchTab::SearchTab(const AppPaths& paths, RunState& runState, const Catalogue& catalogue, DatabaseChooser& chooser,
                     MainThread& handOver, QWidget* parent)
    : QWidget(parent), paths_(paths), runState_(runState), catalogue_(catalogue), chooser_(chooser),
      handOver_(handOver) {
  setObjectName(QStringLiteral("searchTab"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  jvntscpspltrSpliterNextGrid = named(new CollapsibleSplitter(Qt::Horizontal, 0, this), "jvntscpspltrSpliterNextGrid");
  jvntscpspltrSpliterNextGrid->setDraggable(false);
  jvntscpspltrSpliterNextGrid->addWidget(buildLeftPart());
  QWidget* results = buildResultsColumn();
  preview_ = new PreviewPanel;
  area_ = new ResultsArea(results, preview_);
  jvntscpspltrSpliterNextGrid->addWidget(area_);
  // Only the left part can collapse. Its stretch factor of 0 keeps its width on resize, so all
  // extra width goes to the results.
  jvntscpspltrSpliterNextGrid->setCollapsible(1, false);
  jvntscpspltrSpliterNextGrid->setStretchFactor(0, 0);
  jvntscpspltrSpliterNextGrid->setStretchFactor(1, 1);
  jvntscpspltrSpliterNextGrid->setRestoreSize(kSearchPanelWidth);
  page->addWidget(jvntscpspltrSpliterNextGrid);
  fitLeftPart();
  panel_->loadHistories(paths_.ini);
  paintHold_ = new PaintHold(kSearchPaintHoldMs, this);
  connectParts();
}

SearchTab::~SearchTab() {
  // The worker reports to this tab: it must end first. (The window's close
  // stops it earlier, through stopForClose.)
  if (worker_) {
    // The flag in the shared run state and the worker's own stop are both set. joinWorker then
    // waits while serving the worker's hand-overs.
    runState_.SearchStop = true;
    worker_->stop();
  }
  joinWorker();
  // Retired workers were let go without waiting. Each must end here, before the tab it was built
  // with is gone.
  for (auto& w : retired_)
    w->wait();  // stopped when let go
  // The parts go after this tab is half gone, and going they still tell of
  // focus and selection changes: none of that may reach it any more.
  for (QObject* part : findChildren<QObject*>())
    disconnect(part, nullptr, this, nullptr);
}

// The chooser gets stretch 1, so it takes all height below the criteria. The criteria have their
// own holder so that fitLeftPart can give it a minimum height.
QWidget* SearchTab::buildLeftPart() {
  tntpnlPanelSearch = named(new QWidget, "tntpnlPanelSearch");
  tntpnlPanelSearch->setFixedWidth(kSearchPanelWidth);
  auto* left = new QVBoxLayout(tntpnlPanelSearch);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(10);
  tntpnlSearch = named(new QWidget(tntpnlPanelSearch), "tntpnlSearch");
  auto* criteria = new QVBoxLayout(tntpnlSearch);
  criteria->setContentsMargins(0, 0, 0, 0);
  panel_ = new TSearchPanel(tntpnlSearch);
  criteria->addWidget(panel_);
  left->addWidget(tntpnlSearch);
  chooserPanel_ = new ChooserPanel(chooser_, tntpnlPanelSearch);
  left->addWidget(chooserPanel_, 1);
  return tntpnlPanelSearch;
}

// The list takes all spare height; the status line and the buttons keep their natural heights
// below it.
QWidget* SearchTab::buildResultsColumn() {
  tntpnlResults = named(new QWidget, "tntpnlResults");
  auto* column = new QVBoxLayout(tntpnlResults);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  results_ = new ResultList(tntpnlResults);
  results_->setDatabases(&paths_, &catalogue_);
  column->addWidget(results_, 1);
  statusLine_ = new SearchStatusLine(tntpnlResults);
  column->addWidget(statusLine_);
  buttons_ = new ResultButtons(tntpnlResults);
  column->addWidget(buttons_);
  return tntpnlResults;
}

void SearchTab::connectParts() {
  connect(panel_, &TSearchPanel::searchClicked, this, &SearchTab::startOrStop);
  connect(panel_, &TSearchPanel::typedSearch, this, &SearchTab::startTyped);
  connect(panel_, &TSearchPanel::focusUsed, this, &SearchTab::recordFocus);
  connect(panel_, &TSearchPanel::findOptionsChanged, preview_, &PreviewPanel::setFindOptions);
  connect(chooserPanel_, &ChooserPanel::gridPressed, this, [this] { recordFocus(FocusCode::Chooser); });

  connect(results_, &ResultList::focusUsed, this, &SearchTab::recordFocus);
  connect(preview_, &PreviewPanel::viewerPressed, this, [this] { recordFocus(FocusCode::Viewer); });
  connect(results_, &ResultList::selectionChanged, this, &SearchTab::previewSelection);
  connect(results_, &ResultList::sizeValueChanged, statusLine_, &SearchStatusLine::showSize);
  connect(results_, &ResultList::selectedValueChanged, statusLine_, &SearchStatusLine::showSelected);
  // "Found:" follows when the rows are in the grid.
  connect(results_->model(), &ResultTableModel::batchAppended, this, &SearchTab::showFoundCount);
  // This pairs with searchFinished. When the search ends with rows still pending, releaseWithRows_
  // is set, and the hold is released on the first batch after which nothing is pending.
  connect(results_->model(), &ResultTableModel::batchAppended, this, [this] {
    if (releaseWithRows_ && !results_->model()->hasPending()) {
      releaseWithRows_ = false;
      paintHold_->release();
    }
  });
  // "Duplicates" keeps only the rows that have copies.
  connect(results_->model(), &ResultTableModel::rowsReordered, this, &SearchTab::showFoundCount);
  // A file about to be moved or deleted is let go of first.
  connect(results_, &ResultList::filesAboutToChange, this, [this](const std::vector<FileOpItem>& items) {
    // A shown file is cleared when it is an item itself or lies below one. For example, shown
    // "/a/b/c.txt" matches item "/a/b" through "/a/b/", while "/a/bc" does not, because of the
    // slash. An empty shown path never matches.
    const std::string shown = preview_->shownPath().toStdString();
    for (const FileOpItem& item : items)
      if (!shown.empty() && (shown == item.path || shown.starts_with(item.path + "/")))
        preview_->clear();
  });

  connect(buttons_, &ResultButtons::selectAll, results_, &ResultList::btnSelectAllClick);
  connect(buttons_, &ResultButtons::selectNone, results_, &ResultList::btnSelectNoneClick);
  connect(buttons_, &ResultButtons::openFolders, results_, &ResultList::btnOpenFolderClick);
  connect(buttons_, &ResultButtons::copyToClipboard, results_, &ResultList::btnClipboardClick);
  connect(buttons_, &ResultButtons::copyFiles, results_, &ResultList::btnCopyFilesClick);
  connect(buttons_, &ResultButtons::moveFiles, results_, &ResultList::btnMoveFilesClick);
  connect(buttons_, &ResultButtons::deleteFiles, results_, &ResultList::btnDeleteFilesClick);
  connect(buttons_, &ResultButtons::exportFiles, results_, &ResultList::btnExportFilesClick);

  connect(preview_, &PreviewPanel::modeChosen, this, [this](PreviewPanel::Mode mode) {
    // The new mode shows the selection: thumbnails of all of it, or the one
    // row the viewer can show.
    const size_t selected = results_->selectedRows().size();
    // Thumbnails are refreshed when at least one row is selected, and the viewer only when exactly
    // one is. Switching to the viewer with three rows selected shows nothing new.
    if (mode == PreviewPanel::Mode::Thumbnails ? selected > 0 : selected == 1)
      previewSelection();
  });
  connect(preview_, &PreviewPanel::openRequested, this, [this](const FsPath& path) {
    // The callback runs only when no program opens the file, and it reports this on the
    // information line.
    Dialogs::openUrl(fileUrl(path), this, [this, path] { emit infoText(qText(texts::NoProgramOpens).arg(shownPath(path))); });
  });
  connect(preview_, &PreviewPanel::copyPathsRequested, this, &copyPathsToClipboard);
  connect(preview_, &PreviewPanel::changeLayoutRequested, area_, &ResultsArea::changeLayout);
  connect(preview_, &PreviewPanel::trashRequested, this, [this](const FsPaths& paths) {
    const QStringList failures = moveToTrash(paths);
    // One line per failed path in a single error box.
    if (!failures.isEmpty())
      Dialogs::showError(window(), failures.join(u'\n'));
  });
  connect(results_, &ResultList::note, this, &SearchTab::infoText);
  // Maps a row to its database title, then to the plug-in text for that title.
  results_->unplugged = [this](int row) { return unpluggedDiskText(results_->model()->database(row)); };

  // Once the opened preview has its width.
  connect(area_, &ResultsArea::previewOpened, this, &SearchTab::previewSelection, Qt::QueuedConnection);
  // Collapsing or opening the left part changes the area's width, so a preview at the side is
  // fitted again.
  connect(jvntscpspltrSpliterNextGrid, &CollapsibleSplitter::collapsedChanged, this, [this] {
    if (area_->previewAtSide())
      area_->fitPreview();
  });
}

void SearchTab::showFoundCount() {
  // Counts the model's rows, so after a reorder that keeps only duplicates, the count drops to
  // match.
  statusLine_->showFound(qs(countText(results_->model()->rowCount())));
}

void SearchTab::fitLeftPart() {
  // The design width, or what the criteria need in a larger font.
  const int width = std::max(kSearchPanelWidth, panel_->minimumSizeHint().width());
  tntpnlPanelSearch->setFixedWidth(width);
  tntpnlSearch->setMinimumHeight(panel_->minimumSizeHint().height());
  // Reopening a collapsed left part restores this width, not the old 233.
  jvntscpspltrSpliterNextGrid->setRestoreSize(width);
}

void SearchTab::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The children take the new font first; their sizes are known after.
  if (event->type() == QEvent::FontChange && panel_)
    QTimer::singleShot(0, this, &SearchTab::fitLeftPart);
}

// In thumbnail mode, a closed preview gets an empty list, which clears it. Folders are known by
// their extension column equal to the folder label.
void SearchTab::previewSelection() {
  const bool open = area_->previewOpen();
  const ResultTableModel* model = results_->model();
  const Text folderLabel = uiText(texts::FolderLabel);
  if (preview_->mode() == PreviewPanel::Mode::Thumbnails) {
    QList<PreviewItem> items;
    if (open)
      for (int row : results_->selectedRows())
        items.append({fsPath(model->fullPath(row)), model->extension(row) == folderLabel});
    preview_->showThumbnails(items);
    return;
  }
  const int row = results_->focusedRow();
  // The viewer is cleared when no row has focus, the preview is closed, the row is a folder, or
  // saidUnplugged reports the row's disk as absent.
  if (row < 0 || !open || model->extension(row) == folderLabel)
    preview_->clear();
  else if (!results_->saidUnplugged(row))
    preview_->showFile(fsPath(model->fullPath(row)));
  else
    preview_->clear();
}

QString SearchTab::unpluggedDiskText(const Text& title) const {
  // Titles may repeat: the first offline database of that title with a
  // known disk is the one to name.
  const MountTable mounts = MountTable::current();
  for (const DatabaseEntry& e : catalogue_.rows()) {
    if (e.NameDatabase != title)
      continue;
    if (const QString text = plugInText(diskState(paths_, e.RealName, e.Include, mounts)); !text.isEmpty())
      return text;
  }
  return {};
}

void SearchTab::focusLastControl() {
  // The criteria panel takes the codes it owns; the other codes go to the chooser, the result grid
  // or the viewer.
  if (panel_->focusControl(LastFocusCode))
    return;
  if (LastFocusCode == FocusCode::Chooser)
    chooserPanel_->focusGrid();
  else if (LastFocusCode == FocusCode::ResultGrid)
    results_->focusGrid();
  else if (LastFocusCode == FocusCode::Viewer)
    preview_->focusViewer();
}

void SearchTab::setColoredLines(bool on) {
  results_->model()->setColoredLines(on);
  preview_->refreshThumbnails();
}

void SearchTab::setOriginalIcons(bool on) {
  results_->model()->setOriginalIcons(on);
  preview_->setOriginalIcons(on);
}

void SearchTab::clearSearchHistory() { panel_->clearSearchHistory(); }

void SearchTab::clearContentHistory() { panel_->clearContentHistory(); }

void SearchTab::refreshIcons() { results_->model()->refreshIcons(); }

void SearchTab::retranslate() {
  panel_->retranslate();
  chooserPanel_->retranslate();
  results_->retranslate();
  statusLine_->retranslate();
  buttons_->retranslate();
  preview_->retranslate();
}

void SearchTab::setOfflineMarks(const OfflineMarks* marks) { chooserPanel_->setOfflineMarks(marks); }

void SearchTab::readSettings(const AppSettings& st) {
  chooserPanel_->readSettings(st);
  results_->readSettings(st);
  // The same field that writeSettings fills, so the collapsed state survives a restart.
  jvntscpspltrSpliterNextGrid->setCollapsed(st.SearchSplitterCollapsed);
  area_->readSettings(st);
}

void SearchTab::writeSettings(AppSettings& st) const {
  chooserPanel_->writeSettings(st);
  results_->writeSettings(st);
  st.SearchSplitterCollapsed = jvntscpspltrSpliterNextGrid->isCollapsed();
  area_->writeSettings(st);
}

void SearchTab::fitPreview() { area_->fitPreview(); }

void SearchTab::resetResultColumnWidths() { results_->resetColumnWidths(); }

}  // namespace mrv
