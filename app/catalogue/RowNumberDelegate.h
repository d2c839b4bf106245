#pragma once

#include "ui/GridParts.h"

namespace mrv {

// Draws a grid's "#" column: the row's 1-based position in the view as it
// is sorted now. The number belongs to the view, not to the data.
class RowNumberDelegate : public RowLineDelegate {
  Q_OBJECT
public:
  using RowLineDelegate::RowLineDelegate;

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace mrv
