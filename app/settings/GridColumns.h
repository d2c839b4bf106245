#pragma once
// A grid's columns as MRV.INI keeps them: width, place and whether shown,
// for each kept column; and the check marks of its rows.
#include <span>
#include <vector>

#include "settings/AppSettings.h"

class QMenu;
class QTableView;

namespace mrv {

// Applies the kept widths, places and visibility; `columns` names the
// grid's model column of each kept one. A hidden column's item in the
// column menu `menu` (which may be null) loses its check mark.
void applyColumns(QTableView* grid, QMenu* menu, std::span<const ColumnSettings> stored, std::span<const int> columns);
// The grid's columns as they are now; a column of no width keeps its kept
// width.
void readColumns(const QTableView* grid, std::span<ColumnSettings> stored, std::span<const int> columns);
// The check marks of column 1 in the order the grid shows its rows.
std::vector<bool> shownChecks(const QTableView* grid);

}  // namespace mrv
