#pragma once

#include <QSet>
#include <QSortFilterProxyModel>

namespace mrv {

// The view side of the catalogue grid and the chooser: sorting by each
// column's own order (the source's sort role) and the light background of
// every even row.
class GridSortModel : public QSortFilterProxyModel {
  Q_OBJECT
public:
  GridSortModel(int sortRole, QSet<int> unsortable, QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
  QSet<int> unsortable_;
};

}  // namespace mrv
