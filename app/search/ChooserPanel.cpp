#include "search/ChooserPanel.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>
#include <array>

#include "catalogue/DatabaseChooser.h"
#include "catalogue/GridSortModel.h"
#include "catalogue/RowNumberDelegate.h"
#include "search/ChooserTableModel.h"
#include "search/SearchRequest.h"
#include "settings/GridColumns.h"
#include "core/Format.h"
#include "ui/ColumnFit.h"
#include "ui/GridParts.h"
#include "ui/UiText.h"

namespace mrv {

namespace {
// The grid's columns as MRV.INI keeps them: "#", check box, "Database",
// "Items", "Last Update".
constexpr std::array<int, 5> kChooserColumns = {0, 1, 2, 3, 5};
}  // namespace

ChooserPanel::ChooserPanel(DatabaseChooser& chooser, QWidget* parent) : QWidget(parent), chooser_(chooser) {
  setObjectName(QStringLiteral("tntpnlSelectDB"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tntpnl24 = statusPanel(this, "tntpnl24");
  tntpnl24->setAlignment(Qt::AlignCenter);
  heightFollowsFont(tntpnl24, 20);
  column->addWidget(tntpnl24);
  nxtgrdSelectDBSearch = gridView(this, "nxtgrdSelectDBSearch");
  nxtgrdSelectDBSearch->setSelectionMode(QAbstractItemView::ExtendedSelection);
  column->addWidget(nxtgrdSelectDBSearch);
  buildGrid();
  buildColumnMenu();
  retranslate();
}

void ChooserPanel::buildGrid() {
  using K = ChooserTableModel;
  QTableView* grid = nxtgrdSelectDBSearch;
  chooserModel_ = new ChooserTableModel(chooser_, this);
  chooserSorted_ = new GridSortModel(K::SortRole, {K::ColNumber, K::ColFiller}, this);
  chooserSorted_->setSourceModel(chooserModel_);
  grid->setModel(chooserSorted_);
  grid->setItemDelegateForColumn(K::ColNumber, new RowNumberDelegate(grid));
  grid->setSortingEnabled(true);
  QHeaderView* header = grid->horizontalHeader();
  header->setSortIndicatorShown(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);
  keepSortArrowOnSortable(header, [](int column) { return column != K::ColNumber && column != K::ColFiller; });
  header->setMinimumSectionSize(8);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setColumnHidden(K::ColRealName, true);
  const std::pair<int, int> widths[] = {{K::ColNumber, 30}, {K::ColCheck, 22}, {K::ColDatabase, 120},
                                        {K::ColItems, 78}, {K::ColFiller, 8}};
  for (const auto& [column, width] : widths)
    header->resizeSection(column, width);
  header->setSectionResizeMode(K::ColCheck, QHeaderView::Fixed);
  // The title and the item count share the panel's width; the date lies
  // beyond, to be scrolled to.
  auto* fit = new ColumnFit(grid, {{K::ColDatabase, 3}, {K::ColItems, 1}}, {K::ColLastUpdate});
  fit->setSampleText(K::ColItems, qs(countText(99999999)));
  fit->setFitInView(true);

  connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    // The check box cell flips by its own click; elsewhere the double-click does.
    if (index.isValid() && index.column() != ChooserTableModel::ColCheck)
      chooserModel_->toggle(chooserSorted_->mapToSource(index).row());
  });
  gridViewport_ = grid->viewport();
  gridViewport_->installEventFilter(this);
}

void ChooserPanel::buildColumnMenu() {
  using K = ChooserTableModel;
  QTableView* grid = nxtgrdSelectDBSearch;
  popSelectDB = new QMenu(grid);
  popSelectDB->setObjectName(QStringLiteral("popSelectDB"));
  struct Item {
    const char* name;
    TextId caption;
    int column;
  };
  const Item items[] = {{"Number2", "08000300"_text, K::ColNumber},
                        {"Checkbox1", "08000310"_text, K::ColCheck},
                        {"Database1", "02000110"_text, K::ColDatabase},
                        {"Items2", "02000120"_text, K::ColItems},
                        {"Date1", "01000150"_text, K::ColLastUpdate}};
  for (const Item& item : items) {
    QAction* a = popSelectDB->addAction(qText(item.caption));
    a->setObjectName(QLatin1String(item.name));
    a->setCheckable(true);
    a->setChecked(true);
    a->setData(item.column);
    a->setProperty("textId", item.caption.value);
    const int column = item.column;
    connect(a, &QAction::toggled, grid, [grid, column](bool on) { grid->setColumnHidden(column, !on); });
    if (item.column == K::ColCheck)
      popSelectDB->addSeparator();
  }
  QHeaderView* header = grid->horizontalHeader();
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header, &QWidget::customContextMenuRequested, this,
          [this, header](const QPoint& at) { popSelectDB->popup(header->mapToGlobal(at)); });
}

std::vector<SearchDatabase> ChooserPanel::checkedDatabases() const {
  std::vector<SearchDatabase> dbs;
  const int rows = chooserSorted_->rowCount();
  for (int row = 0; row < rows; ++row) {
    const int source = chooserSorted_->mapToSource(chooserSorted_->index(row, 0)).row();
    if (source < 0 || source >= chooser_.size())
      continue;
    const ChooserRow& r = chooser_.at(source);
    if (r.Checked)
      dbs.push_back({r.NameDatabase, r.RealName});
  }
  return dbs;
}

void ChooserPanel::setOfflineMarks(const OfflineMarks* marks) { chooserModel_->setOfflineMarks(marks); }

void ChooserPanel::focusGrid() { nxtgrdSelectDBSearch->setFocus(Qt::OtherFocusReason); }

void ChooserPanel::retranslate() {
  tntpnl24->setText(qText("01000280"_text));
  chooserModel_->retranslate();
  for (QAction* a : popSelectDB->actions())
    if (const QVariant id = a->property("textId"); id.isValid())
      a->setText(qText(TextId{id.toInt()}));
}

void ChooserPanel::readSettings(const AppSettings& st) {
  applyColumns(nxtgrdSelectDBSearch, popSelectDB, st.ChooserColumns, kChooserColumns);
  // The first start (no window state kept yet) shows the list without its
  // date: in the panel's 233 pixels the date stood beyond the item counts,
  // which it pressed against the edge, behind a scroll bar. Its menu item
  // brings it back, and the settings keep the choice.
  if (st.ExitState.empty()) {
    for (QAction* a : popSelectDB->actions())
      if (a->objectName() == QLatin1String("Date1"))
        a->setChecked(false);
    nxtgrdSelectDBSearch->setColumnHidden(ChooserTableModel::ColLastUpdate, true);
  }
  // Check marks by row position, in the order the grid was filled.
  if (!st.ChooserChecks)
    return;
  std::vector<bool> ticked;
  for (const ChooserRow& r : chooser_.rows())
    ticked.push_back(r.Checked);
  applyCheckString(*st.ChooserChecks, ticked);
  for (size_t i = 0; i < ticked.size(); ++i)
    chooser_.setChecked(static_cast<int>(i), ticked[i]);
}

void ChooserPanel::writeSettings(AppSettings& st) const {
  readColumns(nxtgrdSelectDBSearch, st.ChooserColumns, kChooserColumns);
  // The check string follows the rows as the grid shows them now.
  st.ChooserChecks = checkString(shownChecks(nxtgrdSelectDBSearch));
}

bool ChooserPanel::eventFilter(QObject* watched, QEvent* event) {
  // Compared with the viewport kept at installation: events still come while
  // the panel is being destroyed.
  if (watched == gridViewport_ && event->type() == QEvent::MouseButtonPress)
    emit gridPressed();
  return QWidget::eventFilter(watched, event);
}

}  // namespace mrv
