#pragma once
// Parts the tabs are built of: the sunken caption panels of status lines and
// grid titles, and the grids of rows.

class QLabel;
class QTableView;
class QWidget;

namespace mrv {

// A sunken panel showing a caption.
QLabel* statusPanel(QWidget* parent, const char* name);
// A grid of whole rows, 18 pixels high, without row numbers, whose columns
// may be moved; the last column fills the rest.
QTableView* gridView(QWidget* parent, const char* name);

}  // namespace mrv
