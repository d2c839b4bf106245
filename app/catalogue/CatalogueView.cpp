// The two database grids of the main window: models, column layout, header
// menus, mouse actions and the width reset.
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

#include "catalogue/CatalogueTableModel.h"
#include "catalogue/GridSortModel.h"
#include "catalogue/RowNumberDelegate.h"
#include "ui/MainForm.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

void setWidths(QTableView* grid, const std::initializer_list<std::pair<int, int>>& widths) {
  // Only the listed columns are set; the others keep their width.
  for (const auto& [column, width] : widths)
    grid->setColumnWidth(column, width);
}

}  // namespace

void TMainForm::buildGrids() {
  using C = CatalogueTableModel;
  catalogueModel = new CatalogueTableModel(catalogue, this);
  // The proxy sorts by SortRole, and ColNumber and ColFiller are handed to it apart from the other
  // columns.
  catalogueSorted = new GridSortModel(C::SortRole, {C::ColNumber, C::ColFiller}, this);
  catalogueSorted->setSourceModel(catalogueModel);
  NextGrid3->setModel(catalogueSorted);
  // The number column is drawn by its delegate, not from model data.
  NextGrid3->setItemDelegateForColumn(C::ColNumber, new RowNumberDelegate(NextGrid3));
  // A minimum of 8 lets the filler column be as narrow as the width it is given below.
  NextGrid3->horizontalHeader()->setMinimumSectionSize(8);
  for (int c = 0; c < C::ColumnCount; ++c)
    NextGrid3->setColumnHidden(c, C::isHiddenColumn(c));
  setWidths(NextGrid3, {{C::ColNumber, 30}, {C::ColCheck, 22}, {C::ColDatabase, 120}, {C::ColInclude, 120},
                        {C::ColExclude, 120}, {C::ColItems, 120}, {C::ColSize, 120}, {C::ColTimeIndex, 120},
                        {C::ColLastUpdate, 120}, {C::ColFiller, 8}});
  // The check box column keeps its width when the user drags.
  NextGrid3->horizontalHeader()->setSectionResizeMode(C::ColCheck, QHeaderView::Fixed);
  NextGrid3->horizontalHeader()->setSortIndicatorShown(true);
  // Column -1 means no sort at start, so rows appear in catalogue order.
  NextGrid3->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  connect(NextGrid3, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid())
      btnEditClick();
  });
  // The menu offers the first nine columns; the names are set as the items' object names.
  MenuHeaderIndex = buildHeaderMenu(NextGrid3, "MenuHeaderIndex", {0, 1, 2, 3, 4, 5, 6, 7, 8},
                                    {"ColumnIndexCount", "ColumnIndexCheck", "Database2", "IncludedFolders1",
                                     "ExcludedFolders1", "Items1", "DabaseSize1", "imeLastIndex1", "LastUpdate1"});

  // The chooser's view, its model and its header menu belong to the Search
  // tab; the window holds the engine chooser they show.
}

QMenu* TMainForm::buildHeaderMenu(QTableView* grid, const char* name, const QList<int>& columns,
                                  const QStringList& itemNames) {
  auto* menu = new QMenu(this);
  menu->setObjectName(QLatin1String(name));
  for (int i = 0; i < columns.size(); ++i) {
    // A separator follows the first two items.
    if (i == 2)
      menu->addSeparator();
    auto* item = menu->addAction(QString());
    item->setCheckable(true);
    // Items start checked; toggling one hides or shows its column. A missing name gives an empty
    // object name.
    item->setChecked(true);
    const int column = columns[i];
    item->setData(column);
    item->setObjectName(itemNames.value(i));
    connect(item, &QAction::toggled, grid, [grid, column](bool on) { grid->setColumnHidden(column, !on); });
  }
  // A right press in the header row (not on a data row) opens the menu.
  grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu opens at the press point, mapped from header to screen coordinates.
  connect(grid->horizontalHeader(), &QHeaderView::customContextMenuRequested, menu,
          [grid, menu](const QPoint& pos) { menu->popup(grid->horizontalHeader()->mapToGlobal(pos)); });
  return menu;
}

void TMainForm::resetCatalogueWidths() {
  using C = CatalogueTableModel;
  // The check box column is not reset and keeps its fixed width.
  setWidths(NextGrid3, {{C::ColNumber, 50}, {C::ColDatabase, 200}, {C::ColInclude, 200}, {C::ColExclude, 200},
                        {C::ColItems, 100}, {C::ColSize, 200}, {C::ColTimeIndex, 200}, {C::ColLastUpdate, 200}});
}

Text TMainForm::selectedRealName() const {
  // The hidden RealName column is read through the sort proxy, so the answer does not depend on
  // the current order; only the first selected row counts.
  const QModelIndexList rows = NextGrid3->selectionModel()->selectedRows(CatalogueTableModel::ColRealName);
  if (rows.isEmpty())
    return {};
  return fromQs(rows.first().data().toString());
}

}  // namespace mrv
