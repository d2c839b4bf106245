#include "settings/GridColumns.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <algorithm>
#include <climits>
#include <numeric>

#include "ui/ColumnFit.h"

namespace mrv {

void applyColumns(QTableView* grid, QMenu* menu, std::span<const ColumnSettings> stored, std::span<const int> columns) {
  QHeaderView* header = grid->horizontalHeader();
  // Moved in the order of their kept places, so each lands where it was.
  std::vector<size_t> byPosition(stored.size());
  std::iota(byPosition.begin(), byPosition.end(), size_t(0));
  std::stable_sort(byPosition.begin(), byPosition.end(), [&stored](size_t a, size_t b) {
    return stored[a].position.value_or(INT32_MAX) < stored[b].position.value_or(INT32_MAX);
  });
  for (size_t i : byPosition) {
    const ColumnSettings& c = stored[i];
    const int column = columns[i];
    // A width of 0 is that of a column hidden since its start, not one the
    // user made: showing the column again must not bring it back at 0.
    if (c.width && *c.width > 0)
      grid->setColumnWidth(column, *c.width);
    if (c.position && *c.position >= 0 && *c.position < header->count())
      header->moveSection(header->visualIndex(column), *c.position);
  }
  for (size_t i = 0; i < stored.size(); ++i) {
    // The menu item's check mark mirrors the column, both ways: a column
    // that starts hidden is shown again when it was shown at the last exit.
    QAction* item = nullptr;
    for (QAction* a : menu ? menu->actions() : QList<QAction*>())
      if (!a->isSeparator() && a->data().isValid() && a->data().toInt() == columns[i])
        item = a;
    if (item)
      item->setChecked(stored[i].visible);
    grid->setColumnHidden(columns[i], !stored[i].visible);
  }
}

void readColumns(const QTableView* grid, std::span<ColumnSettings> stored, std::span<const int> columns) {
  const QHeaderView* header = grid->horizontalHeader();
  const ColumnFit* fit = ColumnFit::of(grid);
  for (size_t i = 0; i < stored.size(); ++i) {
    const int column = columns[i];
    // A fitted grid keeps its widths without the spare share, so the next
    // start fits them to its own size.
    const int width = fit ? fit->keptWidth(column) : header->sectionSize(column);
    stored[i].width = width > 0 ? width : stored[i].width.value_or(0);
    stored[i].position = header->visualIndex(column);
    stored[i].visible = !grid->isColumnHidden(column);
  }
}

std::vector<bool> shownChecks(const QTableView* grid) {
  std::vector<bool> ticked;
  const QAbstractItemModel* m = grid->model();
  for (int r = 0; m && r < m->rowCount(); ++r)
    ticked.push_back(m->index(r, 1).data(Qt::CheckStateRole).toInt() == Qt::Checked);
  return ticked;
}

}  // namespace mrv
