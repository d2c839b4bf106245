#include "ui/ColumnFit.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace mrv {

namespace {
// A text column given back spare width keeps at least this much.
constexpr int kSmallestTextColumn = 48;
// The filler column after the last one keeps its design width.
constexpr int kFillerWidth = 8;
// Room around a cell's text (the style's margins and the focus frame).
constexpr int kCellPadding = 14;
}  // namespace

ColumnFit::ColumnFit(QTableView* grid, QHash<int, int> stretchWeights, QSet<int> beyond)
    : QObject(grid),
      grid_(grid),
      gridObject_(grid),
      gridViewport_(grid->viewport()),
      headerViewport_(grid->horizontalHeader()->viewport()),
      weights_(std::move(stretchWeights)),
      beyond_(std::move(beyond)) {
  setObjectName(QStringLiteral("columnFit"));
  QHeaderView* header = grid->horizontalHeader();
  for (int column = 0; column < header->count(); ++column)
    kept_[column] = header->sectionSize(column);
  connect(header, &QHeaderView::sectionResized, this,
          [this](int column, int, int newWidth) { columnResized(column, newWidth); });
  connect(header, &QHeaderView::sectionCountChanged, this, &ColumnFit::scheduleFit);
  // New captions (a language change) may need other widths.
  if (grid->model())
    connect(grid->model(), &QAbstractItemModel::headerDataChanged, this, &ColumnFit::scheduleFit);
  grid->installEventFilter(this);
  grid->viewport()->installEventFilter(this);
  header->viewport()->installEventFilter(this);
}

ColumnFit* ColumnFit::of(const QTableView* grid) {
  return grid->findChild<ColumnFit*>(QString(), Qt::FindDirectChildrenOnly);
}

void ColumnFit::setSampleText(int column, const QString& sample) {
  samples_[column] = sample;
  scheduleFit();
}

void ColumnFit::setYielding(QSet<int> columns) {
  yielding_ = std::move(columns);
  scheduleFit();
}

int ColumnFit::keptWidth(int column) const { return kept_.value(column, grid_->columnWidth(column)); }

void ColumnFit::forgetUserWidths() {
  userSized_.clear();
  scheduleFit();
}

void ColumnFit::columnResized(int column, int newWidth) {
  if (applying_)
    return;
  // Hiding a column gives it no width; the others share what it leaves.
  if (newWidth > 0 && !grid_->isColumnHidden(column)) {
    kept_[column] = newWidth;
    if (dragging_)
      userSized_.insert(column);
  }
  // While the user drags a border the others stay put; they follow when the
  // mouse is let go.
  if (!dragging_)
    scheduleFit();
}

void ColumnFit::scheduleFit() {
  if (pending_)
    return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    pending_ = false;
    fit();
  });
}

int ColumnFit::smallest(int column) const {
  // Captions show whole (a header that does not fit would show only its
  // middle), and numbers and dates too.
  const int caption = grid_->horizontalHeader()->sectionSizeHint(column);
  const auto sample = samples_.constFind(column);
  if (sample != samples_.constEnd())
    return std::max(grid_->fontMetrics().horizontalAdvance(*sample) + kCellPadding, caption);
  if (weights_.contains(column))
    return std::max(kSmallestTextColumn, caption);
  // Any other column shows its caption whole too, in every language: a width
  // kept from a language of shorter words must not cut a longer one to its
  // picture. A column of a fixed width keeps it.
  return grid_->horizontalHeader()->sectionResizeMode(column) == QHeaderView::Fixed ? 0 : caption;
}

void ColumnFit::fit() {
  if (!grid_->isVisible() || dragging_)
    return;
  QHeaderView* header = grid_->horizontalHeader();
  // The last column shown is the filler, which takes what is left.
  int filler = -1;
  for (int visual = header->count() - 1; visual >= 0 && filler < 0; --visual)
    if (!header->isSectionHidden(header->logicalIndex(visual)))
      filler = header->logicalIndex(visual);
  struct Part {
    int column, base, least, weight;
  };
  std::vector<Part> parts, yields;
  std::vector<std::pair<int, int>> fixed;  // column, width
  int fixedWidth = 0;
  for (int column = 0; column < header->count(); ++column) {
    if (column == filler || header->isSectionHidden(column) || beyond_.contains(column))
      continue;
    const bool user = userSized_.contains(column);
    const int least = user ? 0 : smallest(column);
    const bool exact = sampleExact_ && !user && samples_.contains(column) && !weights_.contains(column);
    const int base = exact ? least : std::max(keptWidth(column), least);
    if (weights_.contains(column) && !user) {
      parts.push_back({column, base, least, weights_.value(column)});
    } else if (yielding_.contains(column) && !user) {
      const int caption = grid_->horizontalHeader()->sectionSizeHint(column);
      yields.push_back({column, base, std::min(base, std::max(kSmallestTextColumn, caption)), 0});
    } else {
      fixed.emplace_back(column, base);
      fixedWidth += base;
    }
  }
  int available = grid_->viewport()->width() - fixedWidth - kFillerWidth;
  int sumBase = 0, sumWeight = 0;
  for (const Part& p : parts) {
    sumBase += p.base;
    sumWeight += p.weight;
  }
  std::vector<std::pair<int, int>> widths = fixed;
  // Yielding columns keep their width while the weighted ones have twice
  // theirs, and give it back first, each in proportion to what it can give:
  // a name or a folder cut short matters more than an extension's or a
  // database's blank room.
  {
    int yieldBase = 0, yieldLeast = 0;
    for (const Part& p : yields) {
      yieldBase += p.base;
      yieldLeast += p.least;
    }
    const int forYields = std::clamp(available - 2 * sumBase, yieldLeast, yieldBase);
    for (const Part& p : yields) {
      const int give = yieldBase > yieldLeast ? (p.base - p.least) * (yieldBase - forYields) / (yieldBase - yieldLeast) : 0;
      widths.emplace_back(p.column, p.base - give);
      available -= p.base - give;
    }
  }
  if (available >= sumBase) {
    int extra = available - sumBase;
    for (size_t i = 0; i < parts.size(); ++i) {
      const int share = i + 1 == parts.size() ? extra : (available - sumBase) * parts[i].weight / std::max(1, sumWeight);
      widths.emplace_back(parts[i].column, parts[i].base + share);
      extra -= share;
    }
  } else {
    // Too narrow: the text columns give width back down to their captions
    // (the rest is scrolled to); in a grid that must fit, further.
    int least = 0;
    for (const Part& p : parts)
      least += p.least;
    if (least > available && fitInView_)
      for (Part& p : parts)
        if (!samples_.contains(p.column))
          p.least = kSmallestTextColumn;
    // A grid that may scroll keeps its weighted columns readable: together
    // at least half of what it shows, the rest of the row scrolled to.
    if (!fitInView_ && setAside_)
      for (Part& p : parts)
        p.least = std::max(p.least, grid_->viewport()->width() / 2 * p.weight / std::max(1, sumWeight));
    // Shares in proportion to their widths, but none below its least: a
    // column held at its least leaves the others the rest, so the row is no
    // wider than the grid while the leasts allow it.
    std::vector<bool> atLeast(parts.size(), false);
    std::vector<int> share(parts.size(), 0);
    for (bool again = true; again;) {
      again = false;
      int rest = std::max(0, available), flexibleBase = 0;
      for (size_t i = 0; i < parts.size(); ++i)
        if (atLeast[i])
          rest -= parts[i].least;
        else
          flexibleBase += parts[i].base;
      for (size_t i = 0; i < parts.size(); ++i) {
        if (atLeast[i])
          continue;
        share[i] = flexibleBase > 0 ? parts[i].base * std::max(0, rest) / flexibleBase : parts[i].base;
        if (share[i] < parts[i].least) {
          atLeast[i] = true;
          again = true;
        }
      }
    }
    for (size_t i = 0; i < parts.size(); ++i)
      widths.emplace_back(parts[i].column, atLeast[i] ? parts[i].least : std::max(parts[i].least, share[i]));
  }
  applying_ = true;
  for (const auto& [column, width] : widths)
    if (header->sectionSize(column) != width)
      header->resizeSection(column, width);
  applying_ = false;
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == headerViewport_) {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      dragging_ = true;
    else if (event->type() == QEvent::MouseButtonRelease && dragging_) {
      dragging_ = false;
      scheduleFit();
    }
  } else if (watched == gridViewport_ && event->type() == QEvent::Resize) {
    fit();
  } else if (watched == gridObject_ && (event->type() == QEvent::FontChange || event->type() == QEvent::Show)) {
    scheduleFit();
  }
  return false;
}

}  // namespace mrv
