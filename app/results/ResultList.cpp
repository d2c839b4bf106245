#include "results/ResultList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "analysis/DuplicateView.h"
#include "core/Format.h"
#include "results/ResultTableModel.h"
#include "settings/GridColumns.h"
#include "ui/ColumnFit.h"
#include "ui/GridParts.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// The columns MRV.INI keeps: "#", icon, name, folder, extension, size,
// date, database; the filler is not kept.
constexpr std::array<int, 8> kResultColumns = {0, 1, 2, 3, 4, 5, 6, 7};
// Default widths of the columns 0..7 (-1: the grid's default).
constexpr int kColumnWidths[] = {16, 22, 120, 95, -1, 60, 60, 120};
constexpr int kFillerWidth = 8;

// The grid of the rows. A long batch comes in parts, and after each
// insertion the row header places every row anew at the first question
// where a row lies (some 12 ms at ten million rows), which laying out and
// painting the grid ask: while it holds its rows, the grid does neither
// after each part, but both once the last is in, on turns of their own.
class RowGrid : public QTableView {
public:
  using QTableView::QTableView;
  void holdRows(bool hold) {
    if (hold == holding_)
      return;
    holding_ = hold;
    viewport()->setUpdatesEnabled(!hold);  // enabling paints on a later turn
    if (!hold && std::exchange(layoutHeld_, false))
      updateGeometries();
  }

protected:
  void updateGeometries() override {
    if (holding_) {
      layoutHeld_ = true;
      return;
    }
    QTableView::updateGeometries();
  }

private:
  bool holding_ = false;
  bool layoutHeld_ = false;
};

}  // namespace

ResultList::ResultList(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tntpnlResultGrid"));
  buildView();
  buildMenus();
  retranslate();
}

void ResultList::retranslate() {
  for (const auto& [action, caption] : menuCaptions_)
    action->setText(qText(caption));
  model_->retranslate();
}

ResultList::~ResultList() = default;

void ResultList::buildView() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  model_ = new ResultTableModel(this);
  auto* grid = new RowGrid(this);
  nxtgrdResult = grid;
  grid->setObjectName(QStringLiteral("nxtgrdResult"));
  grid->setModel(model_);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->setShowGrid(false);
  grid->setItemDelegate(new RowLineDelegate(grid));
  grid->setWordWrap(false);
  grid->setCornerButtonEnabled(false);
  // The scrollbar's room stays whether rows fill the grid or not: the
  // columns keep their widths when a search clears and fills it, and the
  // grid is laid out and painted once, not again when the bar comes.
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Every row is one line high: the view then never measures rows, which
  // keeps a million of them as cheap as a hundred.
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  fitRowsToFont(grid);
  grid->setIconSize({16, 16});
  QHeaderView* header = grid->horizontalHeader();
  header->setHighlightSections(false);
  header->setSectionsMovable(true);
  header->setStretchLastSection(true);
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  // The icon column is 22 pixels and the filler 8: narrower than the style's
  // default minimum.
  header->setMinimumSectionSize(8);
  for (int column = 0; column < 8; ++column)
    if (kColumnWidths[column] > 0)
      header->resizeSection(column, kColumnWidths[column]);
  header->setSectionResizeMode(ResultTableModel::ColIcon, QHeaderView::Fixed);
  header->resizeSection(ResultTableModel::ColFiller, kFillerWidth);
  // Spare width goes to the name and, more of it, to the folder; sizes and
  // dates always show whole.
  auto* fit = new ColumnFit(grid, {{ResultTableModel::ColName, 2}, {ResultTableModel::ColFolder, 3}});
  fit->setSampleText(ResultTableModel::ColSize, qs(countText(9999999999.0)));
  fit->setSampleText(ResultTableModel::ColDate, sampleDateText());
  // In a narrow grid (the preview open) the extension and the database give
  // their width to the name and the folder first.
  fit->setYielding({ResultTableModel::ColExtension, ResultTableModel::ColDatabase});
  fit->setSampleWidthExact(true);
  fit->setWeightedFirst(true);
  grid->setSortingEnabled(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);
  keepSortArrowOnSortable(header, [](int column) {
    return column >= ResultTableModel::ColName && column <= ResultTableModel::ColDatabase;
  });
  grid->setDragEnabled(true);
  grid->setDragDropMode(QAbstractItemView::DragOnly);
  grid->setDefaultDropAction(Qt::CopyAction);
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  grid->installEventFilter(this);
  gridViewport_ = grid->viewport();
  gridViewport_->installEventFilter(this);
  column->addWidget(grid);

  connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateCounters(); });
  connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ResultList::selectionChanged);
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ResultList::selectionChanged);
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &ResultList::keepSelection);
  connect(model_, &ResultTableModel::rowsReordered, this, &ResultList::restoreSelection);
  // A long sort runs behind the grid, which says so while it lasts.
  connect(model_, &ResultTableModel::sortBusy, grid, [grid](bool busy) {
    if (busy)
      grid->viewport()->setCursor(Qt::BusyCursor);
    else
      grid->viewport()->unsetCursor();
  });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { updateCounters(); });
  connect(model_, &QAbstractItemModel::rowsInserted, this, &ResultList::fitNumberColumn);
  // The grid lays out and paints a long batch once all its parts are in.
  connect(model_, &QAbstractItemModel::rowsInserted, grid, [this, grid] {
    if (model_->showingInParts())
      grid->holdRows(true);
  });
  const auto rowsIn = [this, grid] {
    if (!model_->showingInParts())
      grid->holdRows(false);
  };
  connect(model_, &ResultTableModel::batchAppended, grid, rowsIn);
  connect(model_, &QAbstractItemModel::modelReset, grid, rowsIn);
  // The note column shows only while an analysis has put notes on the rows.
  grid->setColumnHidden(ResultTableModel::ColNote, true);
  connect(model_, &ResultTableModel::notesChanged, this, [this] {
    nxtgrdResult->setColumnHidden(ResultTableModel::ColNote, !model_->hasNotes());
    placeNoteColumn(model_->hasNotes());
    // Once the rows are in their places (a grouping follows the notes).
    if (model_->hasNotes())
      QTimer::singleShot(0, this, [this] { nxtgrdResult->resizeColumnToContents(ResultTableModel::ColNote); });
  });
  connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid())
      openRow(index.row());
  });
  connect(grid, &QWidget::customContextMenuRequested, this, &ResultList::showRowMenu);
  connect(header, &QWidget::customContextMenuRequested, this,
          [this, header](const QPoint& at) { MenuHeaderResults->popup(header->mapToGlobal(at)); });
}

void ResultList::buildMenus() {
  MenuHeaderResults = new QMenu(nxtgrdResult);
  MenuHeaderResults->setObjectName(QStringLiteral("MenuHeaderResults"));
  struct Item {
    const char* name;
    TextId caption;
    int column;
  };
  const Item items[] = {{"Number1", "08000300"_text, 0},   {"Icons1", "08000320"_text, 1},
                        {"Name1", "01000110"_text, 2},     {"Folder1", "01000120"_text, 3},
                        {"Extension1", "01000130"_text, 4}, {"Size1", "03000020"_text, 5},
                        {"Date1", "01000150"_text, 6},     {"Database1", "01000160"_text, 7}};
  for (const Item& item : items) {
    QAction* action = MenuHeaderResults->addAction(qText(item.caption));
    action->setObjectName(QLatin1String(item.name));
    menuCaptions_.emplace_back(action, item.caption);
    action->setCheckable(true);
    action->setChecked(true);
    action->setData(item.column);
    const int column = item.column;
    connect(action, &QAction::toggled, this, [this, column](bool on) { nxtgrdResult->setColumnHidden(column, !on); });
    columnActions_.push_back(action);
    if (column == 1)
      MenuHeaderResults->addSeparator();
  }

  popResults = new QMenu(nxtgrdResult);
  popResults->setObjectName(QStringLiteral("popResults"));
  const auto add = [this](const char* name, TextId caption, void (ResultList::*slot)()) {
    QAction* a = popResults->addAction(qText(caption));
    a->setObjectName(QLatin1String(name));
    menuCaptions_.emplace_back(a, caption);
    connect(a, &QAction::triggered, this, slot);
  };
  add("actOpen", "01000230"_text, &ResultList::openSelected);
  add("actOpenFolder", texts::OpenContainingFolder, &ResultList::openContainingFolder);
  popResults->addSeparator();
  add("actCopy", "01000240"_text, &ResultList::copyFiles);
  add("actCopyPath", texts::CopyPath, &ResultList::copyPaths);
  popResults->addSeparator();
  add("actMoveToTrash", texts::MoveToTrash, &ResultList::moveToTrash);
  popResults->addSeparator();
  add("actDuplicates", "10000000"_text, &ResultList::showDuplicates);
  add("actDuplicatesByContent", "10000050"_text, &ResultList::showDuplicatesByContent);
}

void ResultList::showDuplicates() {
  if (!duplicates_) {
    duplicates_ = new DuplicateView(*model_, this);
    connect(duplicates_, &DuplicateView::note, this, &ResultList::note);
  }
  duplicates_->start();
}

void ResultList::showDuplicatesByContent() {
  if (!paths_ || !catalogue_)
    return;
  if (!duplicates_) {
    duplicates_ = new DuplicateView(*model_, this);
    connect(duplicates_, &DuplicateView::note, this, &ResultList::note);
  }
  duplicates_->startByContent(*paths_, *catalogue_);
}

std::vector<int> ResultList::selectedRows() const {
  std::vector<int> rows;
  const QItemSelection selection = nxtgrdResult->selectionModel()->selection();
  if (selection.isEmpty())
    return rows;
  if (selection.size() == 1) {
    const QItemSelectionRange& r = selection.first();
    rows.reserve(static_cast<size_t>(r.bottom() - r.top() + 1));
    for (int row = r.top(); row <= r.bottom(); ++row)
      rows.push_back(row);
    return rows;
  }
  // Ranges may overlap (a row selected in two ways): mark, then read in order.
  std::vector<bool> marked(static_cast<size_t>(model_->rowCount()));
  for (const QItemSelectionRange& r : selection)
    for (int row = r.top(); row <= r.bottom(); ++row)
      marked[static_cast<size_t>(row)] = true;
  for (size_t row = 0; row < marked.size(); ++row)
    if (marked[row])
      rows.push_back(static_cast<int>(row));
  return rows;
}

int ResultList::showPath(const Text& path) {
  for (int row = 0; row < model_->rowCount(); ++row) {
    if (model_->fullPath(row) != path)
      continue;
    nxtgrdResult->selectRow(row);
    nxtgrdResult->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtCenter);
    return row;
  }
  return -1;
}

void ResultList::updateCounters() {
  const std::vector<int> rows = selectedRows();
  selectedSizeTotal_ = 0;
  if (rows.empty()) {
    emit sizeValueChanged(QString());
    emit selectedValueChanged(QString());
    return;
  }
  for (int row : rows)
    selectedSizeTotal_ += model_->size(row);
  emit sizeValueChanged(qs(sizeText(selectedSizeTotal_)));
  emit selectedValueChanged(qs(countText(static_cast<double>(rows.size()))));
}

void ResultList::keepSelection() {
  keptCurrent_ = nxtgrdResult->currentIndex().row();
  keptSelection_.assign(static_cast<size_t>(model_->rowCount()), false);
  keptNone_ = true;
  for (int row : selectedRows()) {
    keptSelection_[static_cast<size_t>(row)] = true;
    keptNone_ = false;
  }
}

// The rows selected before a sort are selected again where the sort put
// them, in as few ranges as they allow (one for a whole selection).
void ResultList::restoreSelection(const std::vector<uint32_t>& oldRows) {
  std::vector<bool> kept;
  kept.swap(keptSelection_);
  // Nothing to put back: ten million rows are not looked through for it.
  if (keptNone_ && keptCurrent_ < 0) {
    updateCounters();
    emit selectionChanged();
    return;
  }
  // A sort keeps every row; "Duplicates" keeps some of them, and a selected
  // row it dropped leaves the selection, and the preview, empty.
  for (uint32_t old : oldRows)
    if (old >= kept.size())
      return;
  QItemSelection selection;
  int start = -1;
  const int rows = static_cast<int>(oldRows.size());
  const int last = ResultTableModel::ColumnCount - 1;
  int current = -1;
  for (int row = 0; row <= rows; ++row) {
    const bool on = row < rows && kept[oldRows[static_cast<size_t>(row)]];
    if (row < rows && static_cast<int>(oldRows[static_cast<size_t>(row)]) == keptCurrent_)
      current = row;
    if (on && start < 0)
      start = row;
    if (!on && start >= 0) {
      selection.select(model_->index(start, 0), model_->index(row - 1, last));
      start = -1;
    }
  }
  QItemSelectionModel* model = nxtgrdResult->selectionModel();
  if (current >= 0)
    model->setCurrentIndex(model_->index(current, 0), QItemSelectionModel::NoUpdate);
  model->select(selection, QItemSelectionModel::ClearAndSelect);
  // The reset emptied the selection without a word; nothing selected again
  // says so now.
  if (selection.isEmpty()) {
    updateCounters();
    emit selectionChanged();
  }
}

void ResultList::clear() {
  model_->clear();
  nxtgrdResult->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  selectedSizeTotal_ = 0;
  // The reset empties the selection without a signal: whatever showed the
  // old rows (the preview, the thumbnails, the counters) lets them go.
  updateCounters();
  emit selectionChanged();
}

int ResultList::focusedRow() const {
  const QModelIndex current = nxtgrdResult->currentIndex();
  if (current.isValid() && nxtgrdResult->selectionModel()->isRowSelected(current.row()))
    return current.row();
  const std::vector<int> rows = selectedRows();
  return rows.empty() ? -1 : rows.front();
}

void ResultList::focusGrid() { nxtgrdResult->setFocus(Qt::OtherFocusReason); }

void ResultList::btnSelectAllClick() {
  nxtgrdResult->selectAll();
  updateCounters();
  const std::vector<int> rows = selectedRows();
  if (!rows.empty() && selectedSizeTotal_ <= 0)
    emit sizeValueChanged(QStringLiteral("0") + qs(sizeText(selectedSizeTotal_)));
  nxtgrdResult->setFocus();
}

void ResultList::btnSelectNoneClick() {
  const bool hasRows = model_->rowCount() > 0;
  nxtgrdResult->clearSelection();
  selectedSizeTotal_ = 0;
  emit selectedValueChanged(hasRows ? QStringLiteral("0") : QString());
  emit sizeValueChanged(QString());
  nxtgrdResult->setFocus();
}

// The "#" column starts 16 pixels wide, room for one digit: it widens when
// the rows' numbers would no longer fit (a blank "#" from row 10 on), and
// never narrows, so a width the user chose stays.
void ResultList::fitNumberColumn() {
  if (nxtgrdResult->isColumnHidden(ResultTableModel::ColNumber))
    return;
  const QString widest = QString::number(model_->rowCount()).fill(u'8');
  const int margin = 2 * (nxtgrdResult->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, nxtgrdResult) + 1);
  const int need = nxtgrdResult->fontMetrics().horizontalAdvance(widest) + margin + 2;
  if (nxtgrdResult->columnWidth(ResultTableModel::ColNumber) < need)
    nxtgrdResult->setColumnWidth(ResultTableModel::ColNumber, need);
}

void ResultList::readSettings(const AppSettings& st) {
  applyColumns(nxtgrdResult, MenuHeaderResults, st.ResultColumns, kResultColumns);
}

void ResultList::writeSettings(AppSettings& st) const {
  // The column order kept is the one without the note column in front.
  const bool inFront = model_->hasNotes();
  placeNoteColumn(false);
  readColumns(nxtgrdResult, st.ResultColumns, kResultColumns);
  placeNoteColumn(inFront);
}

// Notes stand in front of the name, where even a narrow grid shows them;
// without notes the column goes back before the filler.
void ResultList::placeNoteColumn(bool inFront) const {
  QHeaderView* header = nxtgrdResult->horizontalHeader();
  const int from = header->visualIndex(ResultTableModel::ColNote);
  const int name = header->visualIndex(ResultTableModel::ColName);
  const int filler = header->visualIndex(ResultTableModel::ColFiller);
  if (inFront && from > name)
    header->moveSection(from, name);
  else if (!inFront && from < filler - 1)
    header->moveSection(from, filler - 1);
}

void ResultList::resetColumnWidths() {
  QHeaderView* header = nxtgrdResult->horizontalHeader();
  ColumnFit::of(nxtgrdResult)->forgetUserWidths();
  header->resizeSection(ResultTableModel::ColNumber, 50);
  header->resizeSection(ResultTableModel::ColName, 200);
  header->resizeSection(ResultTableModel::ColFolder, 300);
  header->resizeSection(ResultTableModel::ColSize, 100);
  header->resizeSection(ResultTableModel::ColDate, 150);
  header->resizeSection(ResultTableModel::ColDatabase, 100);
}

void ResultList::showRowMenu(const QPoint& at) {
  if (selectedRows().empty())
    return;
  popResults->popup(nxtgrdResult->viewport()->mapToGlobal(at));
}

bool ResultList::eventFilter(QObject* watched, QEvent* event) {
  // Compared with the widgets kept at installation: events still come while
  // the window is being destroyed, when its members must not be read.
  if (watched == gridViewport_ && event->type() == QEvent::MouseButtonPress) {
    emit focusUsed(FocusCode::ResultGrid);
    return false;
  }
  if (watched == nxtgrdResult && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter opens the rows; it reaches no other control either way.
      const QModelIndex current = nxtgrdResult->currentIndex();
      if (current.isValid() && nxtgrdResult->selectionModel()->isRowSelected(current.row(), {}))
        openRow(current.row());
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace mrv
