/*
 * Builds the program's grids and caption panels and keeps their heights in step with the font.
 * Small filter objects, parented to the widget they watch and so deleted with it, apply the
 * heights again on each FontChange. gridView puts the row-line delegate and the font follower on
 * every grid it makes. The sort-arrow guard keeps the last sortable column in state shared with
 * its connection, and puts the arrow back there when a click lands elsewhere.
 */
#include "ui/GridParts.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QTableView>
#include <algorithm>
#include <memory>

#include "ui/Named.h"

namespace mrv {

namespace {

// Design heights at the design font: a row 18 pixels, the header 21.
constexpr int kRowHeight = 18;
constexpr int kHeaderHeight = 21;
const QColor kRowLine(0xE2, 0xE2, 0xE2);

void applyFontHeights(QTableView* grid) {
  const int line = grid->fontMetrics().height();
  // Rows are 18 pixels or four more than the font's line, whichever is larger: a 13-pixel line
  // keeps 18, and a 20-pixel line gives 24.
  grid->verticalHeader()->setDefaultSectionSize(std::max(kRowHeight, line + 4));
  QHeaderView* header = grid->horizontalHeader();
  // The header takes the grid's font, which its own style may not give it.
  header->setFont(grid->font());
  // The height is measured after the font is set, so it follows the grid's font: a 17-pixel line
  // gives 25 pixels, over the design's 21.
  header->setFixedHeight(std::max(kHeaderHeight, header->fontMetrics().height() + 8));
}

class RowsFollowFont : public QObject {
public:
  explicit RowsFollowFont(QTableView* grid) : QObject(grid), grid_(grid) { grid->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == grid_ && event->type() == QEvent::FontChange)
      applyFontHeights(grid_);
    return false;
  }

private:
  QTableView* grid_;
};

class HeightFollowsFont : public QObject {
public:
  HeightFollowsFont(QWidget* widget, int design) : QObject(widget), widget_(widget), design_(design) {
    widget->installEventFilter(this);
    apply();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::FontChange)
      apply();
    return false;
  }

private:
  void apply() { widget_->setFixedHeight(std::max(design_, widget_->fontMetrics().height() + 6)); }
  QWidget* widget_;
  int design_;
};

}  // namespace

// The follower is parented to the widget, so it is deleted with it and needs no other owner.
void heightFollowsFont(QWidget* widget, int designHeight) { new HeightFollowsFont(widget, designHeight); }

QLabel* statusPanel(QWidget* parent, const char* name) {
  auto* label = named(new QLabel(parent), name);
  label->setFrameShape(QFrame::StyledPanel);
  label->setFrameShadow(QFrame::Sunken);
  label->setContentsMargins(4, 0, 4, 0);
  return label;
}

QTableView* gridView(QWidget* parent, const char* name) {
  auto* grid = named(new QTableView(parent), name);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setShowGrid(false);
  grid->setItemDelegate(new RowLineDelegate(grid));
  grid->setWordWrap(false);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setHighlightSections(false);
  grid->horizontalHeader()->setSectionsMovable(true);
  grid->horizontalHeader()->setStretchLastSection(true);
  fitRowsToFont(grid);
  return grid;
}

void fitRowsToFont(QTableView* grid) {
  applyFontHeights(grid);
  new RowsFollowFont(grid);
}

void keepSortArrowOnSortable(QHeaderView* header, std::function<bool(int column)> sortable) {
  struct Sorted {
    int column = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
  };
  auto sorted = std::make_shared<Sorted>();
  QObject::connect(header, &QHeaderView::sortIndicatorChanged, header,
                   [header, sorted, sortable = std::move(sortable)](int column, Qt::SortOrder order) {
                     // A negative column (no sort) or a sortable one is accepted and remembered;
                     // any other click puts back the arrow last remembered, which starts as column
                     // -1.
                     if (column < 0 || sortable(column)) {
                       *sorted = {column, order};
                       return;
                     }
                     // Signals are blocked while the arrow is put back, so the restore reaches
                     // neither this handler nor any other listener of sortIndicatorChanged.
                     const QSignalBlocker quiet(header);
                     header->setSortIndicator(sorted->column, sorted->order);
                   });
}

void RowLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  painter->save();
  painter->setPen(kRowLine);
  painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  painter->restore();
}

}  // namespace mrv
