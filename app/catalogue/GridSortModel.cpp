/*
 * A proxy model for the catalogue grids. It shades alternate rows, draws text in the palette's
 * window-text colour, and sorts by comparing the source's sort-role values. Sort requests for
 * columns in the unsortable set are ignored.
 */
#include "catalogue/GridSortModel.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace mrv {

GridSortModel::GridSortModel(int sortRole, QSet<int> unsortable, QObject* parent)
    : QSortFilterProxyModel(parent), unsortable_(std::move(unsortable)) {
  setSortRole(sortRole);
  // Without dynamic sorting, rows keep their order when the source changes until sort is called
  // again.
  setDynamicSortFilter(false);
}

QVariant GridSortModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid())
    return {};
  if (role == Qt::BackgroundRole)
    return index.row() % 2 == 0 ? QVariant(QColor(0xF8, 0xF8, 0xF8)) : QVariant(QColor(Qt::white));
  if (role == Qt::ForegroundRole)
    return QApplication::palette().color(QPalette::WindowText);
  return QSortFilterProxyModel::data(index, role);
}

void GridSortModel::sort(int column, Qt::SortOrder order) {
  if (unsortable_.contains(column))
    return;
  QSortFilterProxyModel::sort(column, order);
}

bool GridSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const QVariant a = left.data(sortRole());
  const QVariant b = right.data(sortRole());
  // Equal values, and values that cannot be ordered, both give false.
  return QVariant::compare(a, b) == QPartialOrdering::Less;
}

}  // namespace mrv
