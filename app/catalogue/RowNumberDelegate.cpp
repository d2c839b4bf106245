/*
 * After the base delegate has styled the cell, replaces its text with the view row plus one, shown
 * and right-aligned.
 */
#include "catalogue/RowNumberDelegate.h"

namespace mrv {

void RowNumberDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  RowLineDelegate::initStyleOption(option, index);
  option->text = QString::number(index.row() + 1);
  option->features |= QStyleOptionViewItem::HasDisplay;
  option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

}  // namespace mrv
