#pragma once
// Parts the tabs are built of: the sunken caption panels of status lines and
// grid titles, and the grids of rows with their horizontal lines.
#include <QStyledItemDelegate>
#include <functional>

class QHeaderView;
class QLabel;
class QTableView;
class QWidget;

namespace mrv {

// A sunken panel showing a caption.
QLabel* statusPanel(QWidget* parent, const char* name);
// A grid of whole rows, one line of its font high (18 pixels at the design
// font), without row numbers, whose columns may be moved; the last column
// fills the rest. Rows are parted by horizontal lines only.
QTableView* gridView(QWidget* parent, const char* name);
// The row height and the header height of a grid follow its font, now and
// whenever the font changes (gridView does this itself).
void fitRowsToFont(QTableView* grid);

// A widget of one line of text: its design height, or the font's line and
// a little room when that is taller; kept so at every change of font.
void heightFollowsFont(QWidget* widget, int designHeight);

// Clicks on the header of a column that sorts nothing ("#", the icons, the
// filler) leave the sort arrow on the column the rows are sorted by.
void keepSortArrowOnSortable(QHeaderView* header, std::function<bool(int column)> sortable);

// Paints a cell as usual and a line under it: the grids show horizontal
// lines only.
class RowLineDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace mrv
