/*
 * Builds and drives the catalogue tab. It has a button bar, the sortable catalogue grid with
 * header and row menus, and a status line. It also owns the Add, Edit, Delete and stop dialogs,
 * the offline marks, a disk watcher and the schedule timer. The grid shows CatalogueTableModel
 * through GridSortModel, and the selection is read back through the RealName column. Row-menu
 * choices and grid presses leave the tab as signals for the owning window. retranslate must renew
 * every caption after a language change.
 */
#include "catalogue/IndexTab.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

#include "catalogue/CatalogueTableModel.h"
#include "catalogue/DeleteForm.h"
#include "catalogue/EditForm.h"
#include "catalogue/GridSortModel.h"
#include "catalogue/NewForm.h"
#include "catalogue/OfflineMarks.h"
#include "catalogue/RowNumberDelegate.h"
#include "core/RunState.h"
#include "indexing/DiskWatcher.h"
#include "indexing/IndexRun.h"
#include "indexing/StopIndexForm.h"
#include "settings/GridColumns.h"
#include "core/Format.h"
#include "ui/ColumnFit.h"
#include "ui/GridParts.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// Both timers of the program tick every 5 s: often enough that a due
// database starts within seconds, rare enough to cost nothing while the
// program sits idle.
constexpr int kScheduleMs = 5000;

// The grid's columns as MRV.INI keeps them: the nine shown ones, then the
// disk's size and free space, which start hidden.
constexpr std::array<int, 11> kCatalogueColumns = {0, 1, 2, 3, 4, 5, 6, 7, 8, CatalogueTableModel::ColDiskTotal,
                                                   CatalogueTableModel::ColDiskFree};

// Sets the given columns' widths; columns not listed keep theirs.
void setWidths(QTableView* grid, const std::initializer_list<std::pair<int, int>>& widths) {
  for (const auto& [column, width] : widths)
    grid->setColumnWidth(column, width);
}

}  // namespace

IndexTab::IndexTab(const AppPaths& paths, RunState& runState, Catalogue& catalogue, DatabaseChooser& chooser,
                   MainThread& handOver, QWidget* parent)
    : QWidget(parent), paths_(paths), runState_(runState), catalogue_(catalogue), chooser_(chooser),
      handOver_(handOver) {
  setObjectName(QStringLiteral("tntpnlPanelIndex"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(4);
  // Top to bottom: buttons, the grid with stretch 1 so it takes all spare height, then the status
  // line.
  buildButtons();
  page->addWidget(tntpnlButtonIndex);
  buildGrid();
  page->addWidget(NextGrid3, 1);
  buildStatusLine();
  page->addWidget(tntpnlStatusIndex);

  // The dialogs are children of the tab and share its catalogue and chooser, so their changes show
  // in the same model.
  NewForm = new TNewForm(paths_, catalogue_, chooser_, this);
  EditForm = new TEditForm(paths_, catalogue_, chooser_, this);
  DeleteForm = new TDeleteForm(paths_, catalogue_, chooser_, this);
  StopIndexForm = new TStopIndexForm(runState_, this);
  offlineMarks_ = new OfflineMarks(paths_, catalogue_, this);
  // buildGrid has already made the model, so it can be given the marks made just above.
  catalogueModel->setOfflineMarks(offlineMarks_);
  buildIndexRun();
  auto* disks = new DiskWatcher(paths_, catalogue_, this);
  // A change in the mounts refreshes the offline marks; a plugged-in disk goes to indexPlugged.
  connect(disks, &DiskWatcher::mountsChanged, offlineMarks_, &OfflineMarks::refresh);
  connect(disks, &DiskWatcher::pluggedIn, this, &IndexTab::indexPlugged);

  tmrScheduled = new QTimer(this);
  tmrScheduled->setObjectName(QStringLiteral("tmrScheduled"));
  tmrScheduled->setInterval(kScheduleMs);
  connect(tmrScheduled, &QTimer::timeout, this, &IndexTab::tmrScheduledTimer);
  // The timer runs from construction on; stopForClose is where it is stopped.
  tmrScheduled->start();
}

IndexTab::~IndexTab() {
  // The run goes while the panels it reports to still exist.
  delete indexRun_;
  // Null afterwards, so indexRun() returns nothing for the rest of the destruction.
  indexRun_ = nullptr;
}

void IndexTab::buildButtons() {
  tntpnlButtonIndex = named(new QWidget(this), "tntpnlButtonIndex");

  auto* bar = new QHBoxLayout(tntpnlButtonIndex);
  bar->setContentsMargins(2, 4, 2, 4);
  bar->setSpacing(2);
  // Each button gets a Latin-1 placeholder caption here; retranslate later replaces it with the
  // interface text.
  const auto button = [this, bar](const char* name, const char* text, QStyle::StandardPixmap icon) {
    auto* b = named(new QToolButton(tntpnlButtonIndex), name);
    b->setText(QString::fromLatin1(text));
    b->setIcon(style()->standardIcon(icon));
    b->setIconSize({24, 24});
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addWidget(b);
    return b;
  };
  const auto separator = [this, bar] {
    auto* line = new QFrame(tntpnlButtonIndex);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    bar->addWidget(line);
  };
  btnAdd = button("btnAdd", "Add", QStyle::SP_FileDialogNewFolder);
  btnEdit = button("btnEdit", "Edit", QStyle::SP_FileDialogContentsView);
  btnDelete = button("btnDelete", "Delete", QStyle::SP_TrashIcon);
  separator();
  btnImport = button("btnImport", "Import", QStyle::SP_ArrowDown);
  btnExport = button("btnExport", "Export", QStyle::SP_ArrowUp);
  separator();
  btnIndex = button("btnIndex", "Index", QStyle::SP_BrowserReload);
  bar->addStretch();
  connect(btnAdd, &QToolButton::clicked, this, &IndexTab::btnNewClick);
  connect(btnEdit, &QToolButton::clicked, this, &IndexTab::btnEditClick);
  connect(btnDelete, &QToolButton::clicked, this, &IndexTab::btnDeleteClick);
  connect(btnImport, &QToolButton::clicked, this, &IndexTab::btnImportClick);
  connect(btnExport, &QToolButton::clicked, this, &IndexTab::btnExportClick);
  connect(btnIndex, &QToolButton::clicked, this, &IndexTab::btnIndexClick);
  // Sized once the captions exist, since the size comes from their size hints.
  fitButtons();
}

void IndexTab::fitButtons() {
  // 110 by 50 pixels, or what a caption needs in a larger font; the bar
  // 4 pixels above and below them.
  QSize size(110, 50);
  // Example: if the widest caption needs 130 by 48, every button becomes 130 by 50 and the bar 58
  // high.
  for (const QToolButton* b : {btnAdd, btnEdit, btnDelete, btnImport, btnExport, btnIndex})
    size = size.expandedTo(b->sizeHint());
  for (QToolButton* b : {btnAdd, btnEdit, btnDelete, btnImport, btnExport, btnIndex})
    b->setFixedSize(size);
  // The 8 is the bar's top and bottom margins of 4 each.
  tntpnlButtonIndex->setFixedHeight(size.height() + 8);
}

void IndexTab::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange && btnIndex)
    QTimer::singleShot(0, this, &IndexTab::fitButtons);
}

void IndexTab::buildGrid() {
  using C = CatalogueTableModel;
  NextGrid3 = gridView(this, "NextGrid3");
  // Single selection means selectedRealName sees at most one row.
  NextGrid3->setSelectionMode(QAbstractItemView::SingleSelection);
  NextGrid3->setSortingEnabled(true);
  catalogueModel = new CatalogueTableModel(catalogue_, this);
  // The number and filler columns are marked unsortable, so clicking them keeps the current order.
  catalogueSorted = new GridSortModel(C::SortRole, {C::ColNumber, C::ColFiller}, this);
  catalogueSorted->setSourceModel(catalogueModel);
  NextGrid3->setModel(catalogueSorted);
  NextGrid3->setItemDelegateForColumn(C::ColNumber, new RowNumberDelegate(NextGrid3));
  QHeaderView* header = NextGrid3->horizontalHeader();
  header->setMinimumSectionSize(8);
  for (int c = 0; c < C::ColumnCount; ++c)
    NextGrid3->setColumnHidden(c, C::isHiddenColumn(c) || C::startsHidden(c));
  setWidths(NextGrid3, {{C::ColNumber, 30}, {C::ColCheck, 22}, {C::ColDatabase, 120}, {C::ColInclude, 120},
                        {C::ColExclude, 120}, {C::ColItems, 120}, {C::ColSize, 120}, {C::ColTimeIndex, 120},
                        {C::ColLastUpdate, 120}, {C::ColDiskTotal, 90}, {C::ColDiskFree, 90}, {C::ColFiller, 8}});
  // The check column keeps its 22 pixels.
  header->setSectionResizeMode(C::ColCheck, QHeaderView::Fixed);
  // Spare width goes to the title and the folders; numbers, sizes, times
  // and dates always show whole.
  auto* fit = new ColumnFit(NextGrid3, {{C::ColDatabase, 1}, {C::ColInclude, 1}, {C::ColExclude, 1}});
  // Each sample is the widest text its column is sized for, so the fit never cuts these values.
  fit->setSampleText(C::ColItems, qs(countText(99999999)));
  fit->setSampleText(C::ColSize, QStringLiteral("999.99 MB"));
  fit->setSampleText(C::ColTimeIndex, qs(durationText(3599999)));
  fit->setSampleText(C::ColLastUpdate, sampleDateText());
  fit->setSampleText(C::ColDiskTotal, QStringLiteral("999.99 GB"));
  fit->setSampleText(C::ColDiskFree, QStringLiteral("999.99 GB"));
  header->setSortIndicatorShown(true);
  // Section -1 marks no column as sorted, so the grid starts in the model's order.
  header->setSortIndicator(-1, Qt::AscendingOrder);
  keepSortArrowOnSortable(header, [](int column) { return column != C::ColNumber && column != C::ColFiller; });
  connect(NextGrid3, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    // A double-click on a row opens Edit; on empty space the index is invalid and nothing happens.
    if (index.isValid())
      btnEditClick();
  });
  gridViewport_ = NextGrid3->viewport();
  gridViewport_->installEventFilter(this);

  // The column menu: a right press in the header row (not on a data row).
  MenuHeaderIndex = named(new QMenu(this), "MenuHeaderIndex");
  // One object name per entry of kCatalogueColumns, in the same order (eleven of each).
  const char* itemNames[] = {"ColumnIndexCount", "ColumnIndexCheck", "Database2",   "IncludedFolders1", "ExcludedFolders1",
                             "Items1",           "DabaseSize1",      "imeLastIndex1", "LastUpdate1",
                             "DiskSize1",        "DiskFree1"};
  for (size_t i = 0; i < kCatalogueColumns.size(); ++i) {
    // Separators go before the title column (i = 2) and before the disk size (i = 9). They split
    // the number and check columns, the data columns and the disk columns.
    if (i == 2)
      MenuHeaderIndex->addSeparator();
    const int column = kCatalogueColumns[i];
    if (i == 9)
      MenuHeaderIndex->addSeparator();
    QAction* item = MenuHeaderIndex->addAction(QString());
    item->setCheckable(true);
    // The menu starts in step with the grid: hidden columns are unticked.
    item->setChecked(!C::startsHidden(column));
    item->setData(column);
    item->setObjectName(QLatin1String(itemNames[i]));
    // The grid is the receiver, so this connection ends with the grid.
    connect(item, &QAction::toggled, NextGrid3, [this, column](bool on) { NextGrid3->setColumnHidden(column, !on); });
  }
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header, &QHeaderView::customContextMenuRequested, MenuHeaderIndex,
          [this, header](const QPoint& pos) { MenuHeaderIndex->popup(header->mapToGlobal(pos)); });
  buildRowMenu();
}

// The rows' menu: views of the selected database's index, which need no
// disk, and the check of a plugged-in disk against its fingerprints (the
// window that owns this tab shows them).
void IndexTab::buildRowMenu() {
  popIndexRows = named(new QMenu(this), "popIndexRows");
  // Each entry keeps its caption id for retranslate. When triggered, it emits its signal only if a
  // row is selected.
  const auto add = [this](const char* name, TextId caption, void (IndexTab::*request)(const QString&)) {
    QAction* a = popIndexRows->addAction(qText(caption));
    a->setObjectName(QLatin1String(name));
    rowMenuCaptions_.emplace_back(a, caption);
    connect(a, &QAction::triggered, this, [this, request] {
      const Text realName = selectedRealName();
      if (!realName.empty())
        emit(this->*request)(qs(realName));
    });
  };
  add("actIndexChanges", "10000100"_text, &IndexTab::changesRequested);
  add("actBrowseOffline", "10000200"_text, &IndexTab::browseRequested);
  add("actDiskOverview", "10000300"_text, &IndexTab::overviewRequested);
  add("actOpenAsFolder", texts::OpenAsFolder, &IndexTab::folderRequested);
  // The one entry that reads the disk: it must be plugged in.
  add("actVerifyDisk", "10000400"_text, &IndexTab::verifyRequested);
  NextGrid3->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu opens only while a row is selected. The position is in viewport coordinates, so it is
  // mapped from the viewport.
  connect(NextGrid3, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    if (!selectedRealName().empty())
      popIndexRows->popup(NextGrid3->viewport()->mapToGlobal(pos));
  });
}

void IndexTab::buildStatusLine() {
  tntpnlStatusIndex = named(new QWidget(this), "tntpnlStatusIndex");
  heightFollowsFont(tntpnlStatusIndex, 22);
  auto* status = new QHBoxLayout(tntpnlStatusIndex);
  status->setContentsMargins(0, 0, 0, 0);
  status->setSpacing(2);
  tntpnlDatabaseIndex = statusPanel(tntpnlStatusIndex, "tntpnlDatabaseIndex");
  tntpnlFoundIndex = statusPanel(tntpnlStatusIndex, "tntpnlFoundIndex");
  tntpnlTimeIndex = statusPanel(tntpnlStatusIndex, "tntpnlTimeIndex");
  tntpnlSizeIndex = statusPanel(tntpnlStatusIndex, "tntpnlSizeIndex");
  // Placeholder texts; retranslate replaces them whenever no run is in progress.
  tntpnlDatabaseIndex->setText(QStringLiteral("Database:"));
  tntpnlFoundIndex->setText(QStringLiteral("Indexed:"));
  tntpnlTimeIndex->setText(QStringLiteral("Time:"));
  tntpnlSizeIndex->setText(QStringLiteral("Size:"));
  // The database panel gets two fifths of the width, and each other panel one fifth.
  status->addWidget(tntpnlDatabaseIndex, 2);
  status->addWidget(tntpnlFoundIndex, 1);
  status->addWidget(tntpnlTimeIndex, 1);
  status->addWidget(tntpnlSizeIndex, 1);
}

void IndexTab::retranslate() {
  btnAdd->setText(qText(texts::AddCaption));
  btnEdit->setText(qText(texts::EditCaption));
  btnDelete->setText(qText(texts::DeleteCaption));
  btnImport->setText(qText(texts::ImportCaption));
  btnExport->setText(qText(texts::ExportCaption));
  // The same button starts a run or, during one, stops it, so its caption follows the run state.
  btnIndex->setText(qText(runState_.IndexRunning ? texts::StopIndexCaption : texts::IndexCaption));
  // During a run the panels show its progress.
  if (!runState_.IndexRunning) {
    tntpnlDatabaseIndex->setText(qText(texts::IndexDatabaseWord));
    tntpnlFoundIndex->setText(qText(texts::IndexFoundPanel));
    tntpnlTimeIndex->setText(qText(texts::IndexTimeWord));
    tntpnlSizeIndex->setText(qText(texts::IndexSizeWord));
  }
  // Captions for the column menu, in the order of kCatalogueColumns, one for each of its eleven
  // items.
  const TextId captions[] = {"08000300"_text, "08000310"_text, "02000110"_text, "02000112"_text, "02000114"_text,
                             "02000120"_text, "02000130"_text, "02000140"_text, "02000150"_text,
                             "02000160"_text, "02000170"_text};
  int i = 0;
  // Separators are skipped, so i counts only the eleven column items.
  for (QAction* a : MenuHeaderIndex->actions())
    if (!a->isSeparator())
      a->setText(qText(captions[i++]));
  for (const auto& [action, caption] : rowMenuCaptions_)
    action->setText(qText(caption));
  catalogueModel->retranslate();
  // New captions may need larger buttons.
  fitButtons();
  NewForm->retranslate();
  EditForm->retranslate();
  DeleteForm->retranslate();
  StopIndexForm->retranslate();
}

void IndexTab::readSettings(const AppSettings& st) {
  // Applies the stored column layout to both the grid and its column menu.
  applyColumns(NextGrid3, MenuHeaderIndex, st.CatalogueColumns, kCatalogueColumns);
  // Check marks by row position, in the order the grid was filled.
  if (!st.CatalogueChecks)
    return;
  std::vector<bool> ticked;
  for (const DatabaseEntry& e : catalogue_.rows())
    ticked.push_back(e.Active);
  applyCheckString(*st.CatalogueChecks, ticked);
  const std::vector<Text> names = catalogue_.realNames();
  // The same i indexes ticked, realNames() and at(i), so all three must follow one row order.
  for (size_t i = 0; i < names.size(); ++i) {
    const bool on = ticked[i];
    // Only rows whose flag differs are updated, so unchanged rows are not written.
    if (catalogue_.at(static_cast<int>(i)).Active != on)
      catalogue_.update(names[i], [on](DatabaseEntry& e) { e.Active = on; });
  }
}

void IndexTab::writeSettings(AppSettings& st) const {
  readColumns(NextGrid3, st.CatalogueColumns, kCatalogueColumns);
  // The check string follows the rows as the grid shows them now.
  st.CatalogueChecks = checkString(shownChecks(NextGrid3));
}

void IndexTab::resetCatalogueWidths() {
  using C = CatalogueTableModel;
  // Widths the user set are dropped before the fixed widths below are applied.
  ColumnFit::of(NextGrid3)->forgetUserWidths();
  // The check, disk and filler columns keep their current widths.
  setWidths(NextGrid3, {{C::ColNumber, 50}, {C::ColDatabase, 200}, {C::ColInclude, 200}, {C::ColExclude, 200},
                        {C::ColItems, 100}, {C::ColSize, 200}, {C::ColTimeIndex, 200}, {C::ColLastUpdate, 200}});
}

Text IndexTab::selectedRealName() const {
  // Reads the ColRealName cell of the selected row through the proxy, so the sort order does not
  // matter.
  const QModelIndexList rows = NextGrid3->selectionModel()->selectedRows(CatalogueTableModel::ColRealName);
  if (rows.isEmpty())
    return {};
  // The first of the selected rows, which under single selection is the only one.
  return fromQs(rows.first().data().toString());
}

bool IndexTab::eventFilter(QObject* watched, QEvent* event) {
  // Compared with the viewport kept at installation: events still come while
  // the tab is being destroyed.
  if (watched == gridViewport_ && event->type() == QEvent::MouseButtonPress)
    emit catalogueGridPressed();
  // The event is never consumed; the grid still handles the press.
  return QWidget::eventFilter(watched, event);
}

}  // namespace mrv
