/*
 * Draws a set of blocks as a squarified treemap, each block's area in proportion to its bytes.
 * rects_ is laid out again by setBlocks and on each resize, and always has the same index order as
 * blocks_. Painting, blockAt's hit test, clicks that emit a block's key, tooltips and the mouse
 * cursor all read rects_. Blocks with no bytes, or with negative bytes, take no area.
 */
#include "analysis/DiskChart.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <numeric>

#include "core/Format.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// Calm colours that black text reads well on, repeated after twelve.
const QColor kTints[] = {QColor(0x8E, 0xC5, 0xE8), QColor(0xF4, 0xB9, 0x6B), QColor(0x9F, 0xD8, 0x8F),
                         QColor(0xF2, 0x9C, 0x9C), QColor(0xC3, 0xA6, 0xE0), QColor(0xE8, 0xD4, 0x7A),
                         QColor(0x86, 0xD3, 0xC8), QColor(0xE0, 0xA8, 0xC8), QColor(0xB8, 0xC4, 0xD0),
                         QColor(0xD6, 0xB8, 0x96), QColor(0xA8, 0xD0, 0xA0), QColor(0xC8, 0xC0, 0xE8)};

// The worst ratio of long to short side among blocks of these areas laid in
// a row along a side of length `side`.
double worstRatio(const std::vector<double>& areas, size_t from, size_t to, double side) {
  // The row's thickness is its total area divided by the side it lies along. Each block's length
  // along that side is then its area divided by the thickness.
  const double sum = std::accumulate(areas.begin() + static_cast<ptrdiff_t>(from),
                                     areas.begin() + static_cast<ptrdiff_t>(to), 0.0);
  const double thickness = sum / side;
  double worst = 0;
  for (size_t i = from; i < to; ++i) {
    const double length = areas[i] / thickness;
    worst = std::max(worst, std::max(length / thickness, thickness / length));
  }
  return worst;
}

// Squarified treemap: areas (largest first) laid in rows along the shorter
// side, a row growing while its blocks get closer to squares.
std::vector<QRectF> squarify(const std::vector<double>& areas, QRectF space) {
  std::vector<QRectF> out(areas.size());
  size_t start = 0;
  // Each pass picks the next run of areas, lays them as one strip across the shorter side, and
  // cuts that strip off the space.
  while (start < areas.size()) {
    const bool wide = space.width() >= space.height();
    const double side = wide ? space.height() : space.width();
    size_t end = start + 1;
    // Example: areas 6, 6, 4 in a 6×4 space give side 4. The row [6] has ratio 2.67 and the row
    // [6,6] has ratio 1.5, so it grows; [6,6,4] reaches 4, so it stops. The first strip is two 3×2
    // blocks at the left, leaving a 3×4 space.
    while (end < areas.size() && worstRatio(areas, start, end + 1, side) <= worstRatio(areas, start, end, side))
      ++end;
    const double sum = std::accumulate(areas.begin() + static_cast<ptrdiff_t>(start),
                                       areas.begin() + static_cast<ptrdiff_t>(end), 0.0);
    // The guards keep a space with no width or no height from producing infinite sizes.
    const double thickness = side > 0 ? sum / side : 0;
    double along = 0;
    for (size_t i = start; i < end; ++i) {
      const double length = thickness > 0 ? areas[i] / thickness : 0;
      out[i] = wide ? QRectF(space.left(), space.top() + along, thickness, length)
                    : QRectF(space.left() + along, space.top(), length, thickness);
      along += length;
    }
    space = wide ? space.adjusted(thickness, 0, 0, 0) : space.adjusted(0, thickness, 0, 0);
    start = end;
  }
  return out;
}

}  // namespace

// Mouse tracking makes move events arrive without a pressed button, which the cursor change in
// event() relies on.
DiskChart::DiskChart(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void DiskChart::setBlocks(std::vector<Block> blocks) {
  blocks_ = std::move(blocks);
  layoutBlocks();
  update();
}

// An index past the laid-out blocks gives an empty rectangle.
QRect DiskChart::blockRect(size_t i) const { return i < rects_.size() ? rects_[i].toAlignedRect() : QRect(); }

void DiskChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutBlocks();
}

void DiskChart::layoutBlocks() {
  rects_.clear();
  // Negative byte counts are clamped to 0, both in the total and in each area.
  const double total = std::accumulate(blocks_.begin(), blocks_.end(), 0.0,
                                       [](double sum, const Block& b) { return sum + static_cast<double>(std::max<qint64>(b.bytes, 0)); });
  // One pixel is taken off the right and bottom so the outer edges of the blocks stay inside the
  // widget.
  const QRectF space = QRectF(rect()).adjusted(0, 0, -1, -1);
  if (total <= 0 || space.isEmpty())
    return;
  std::vector<double> areas;
  // Example: 300 and 100 bytes in a 401×201 widget give a 400×200 space, so the areas are 60000
  // and 20000.
  for (const Block& b : blocks_)
    areas.push_back(static_cast<double>(std::max<qint64>(b.bytes, 0)) / total * space.width() * space.height());
  rects_ = squarify(areas, space);
}

int DiskChart::blockAt(const QPoint& at) const {
  for (size_t i = 0; i < rects_.size(); ++i)
    if (rects_[i].contains(at))
      return static_cast<int>(i);
  return -1;
}

void DiskChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().base());
  const QFontMetrics fm = fontMetrics();
  for (size_t i = 0; i < rects_.size(); ++i) {
    const QRectF r = rects_[i];
    // Blocks thinner than a pixel are not drawn, though they still count for hit tests.
    if (r.width() < 1 || r.height() < 1)
      continue;
    p.setPen(palette().base().color());
    p.setBrush(kTints[i % std::size(kTints)]);
    p.drawRect(r);
    // The label and the size, each where it fits whole or shortened.
    const QRectF inner = r.adjusted(3, 2, -3, -2);
    // The label needs one line of height and about three average characters of width. The size is
    // drawn only when there is room for a second line.
    if (inner.height() < fm.height() || inner.width() < fm.averageCharWidth() * 3)
      continue;
    p.setPen(Qt::black);
    const Block& b = blocks_[i];
    const int width = static_cast<int>(inner.width());
    p.drawText(inner, Qt::AlignLeft | Qt::AlignTop, fm.elidedText(b.label, Qt::ElideMiddle, width));
    if (inner.height() >= 2 * fm.height())
      p.drawText(inner.adjusted(0, fm.height(), 0, 0), Qt::AlignLeft | Qt::AlignTop,
                 fm.elidedText(qs(sizeText(b.bytes)), Qt::ElideRight, width));
  }
}

void DiskChart::mouseReleaseEvent(QMouseEvent* event) {
  const int i = blockAt(event->position().toPoint());
  // The block is looked up for every button, but only a left release emits its key.
  if (event->button() == Qt::LeftButton && i >= 0)
    emit blockClicked(blocks_[static_cast<size_t>(i)].key);
  QWidget::mouseReleaseEvent(event);
}

bool DiskChart::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int i = blockAt(help->pos());
    // Returning true with the tooltip hidden keeps the base class from showing a tooltip over a
    // gap between blocks.
    if (i < 0) {
      QToolTip::hideText();
      return true;
    }
    const Block& b = blocks_[static_cast<size_t>(i)];
    QToolTip::showText(help->globalPos(),
                       b.label + QStringLiteral("\n") +
                           qText("10000380"_text).arg(qs(sizeText(b.bytes)), qs(countText(static_cast<double>(b.files)))),
                       this);
    return true;
  }
  if (event->type() == QEvent::MouseMove)
    setCursor(blockAt(static_cast<QMouseEvent*>(event)->position().toPoint()) >= 0 ? Qt::PointingHandCursor
                                                                                   : Qt::ArrowCursor);
  return QWidget::event(event);
}

}  // namespace mrv
