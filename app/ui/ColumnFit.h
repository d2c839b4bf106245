#pragma once
// Column widths of a grid that follow its width and font. The spare width of
// the grid goes to its text columns (shared by their weights), which give
// some of it back, down to a smallest readable width, when the grid is too
// narrow, down to the width of their caption. Columns that show numbers
// and dates are never narrower than their caption or a sample of their text
// in the grid's font. A column the
// user resized keeps the width given to it until the widths are reset.
//
// The widths kept in the settings are the widths without the spare share
// (keptWidth), so a grid restored at another size fits that size.
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class QTableView;

namespace mrv {

class ColumnFit : public QObject {
  Q_OBJECT
public:
  // Columns listed in `beyond` are left where they are, after the fitted
  // ones, to be scrolled to (the chooser's date, which has no room).
  ColumnFit(QTableView* grid, QHash<int, int> stretchWeights, QSet<int> beyond = {});

  // The column is never narrower than `sample` and its caption need.
  void setSampleText(int column, const QString& sample);
  // In a grid too narrow for its captions, the text columns give width back
  // beyond them rather than have the numbers scrolled out of view.
  void setFitInView(bool fit) { fitInView_ = fit; }
  // Text columns outside the weights that give their width back first, down
  // to their caption, when the weighted columns (which hold the text that
  // matters most) would have less than twice their own.
  void setYielding(QSet<int> columns);
  // Columns with a sample are as wide as it and no wider, unless the user
  // sized them.
  void setSampleWidthExact(bool exact) { sampleExact_ = exact; }
  // In a grid too narrow for its row, the weighted columns keep half of
  // the grid's width between them and the rest is scrolled to.
  void setWeightedFirst(bool first) { setAside_ = first; }
  // A column's width without its share of the spare width.
  int keptWidth(int column) const;
  // The widths set since are taken as they come (the width reset).
  void forgetUserWidths();
  // Fits the columns now (tests; otherwise it follows the grid's events).
  void fit();

  // The fitter of a grid, if it has one.
  static ColumnFit* of(const QTableView* grid);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void columnResized(int column, int newWidth);
  void scheduleFit();
  int smallest(int column) const;

  QTableView* grid_;
  // The watched objects, kept as they were given: while the grid is being
  // destroyed it is no longer a table view, and nothing may be asked of it.
  QObject* gridObject_;
  QObject* gridViewport_;
  QObject* headerViewport_;
  QHash<int, int> weights_;
  QSet<int> beyond_;
  QSet<int> yielding_;
  QHash<int, QString> samples_;
  QHash<int, int> kept_;
  QSet<int> userSized_;
  bool applying_ = false;
  bool dragging_ = false;
  bool pending_ = false;
  bool fitInView_ = false;
  bool sampleExact_ = false;
  bool setAside_ = false;
};

}  // namespace mrv
