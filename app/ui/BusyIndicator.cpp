/*
 * A timer moves step_ one dot on every 120 ms while started and repaints; paintEvent draws the dot
 * at step_ in the highlight colour and the rest lighter, or all five in the mid colour when
 * stopped. stop resets step_, so every start begins at the first dot.
 */
#include "ui/BusyIndicator.h"

#include <QPainter>
#include <QTimer>

namespace mrv {

namespace {
constexpr int kDots = 5;
// Fast enough to look alive, slow enough to cost nothing during a long run.
constexpr int kStepMs = 120;
}  // namespace

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
  timer_->setInterval(kStepMs);
  connect(timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % kDots;
    update();
  });
  setMinimumSize(45, 12);
}

void BusyIndicator::start() {
  running_ = true;
  timer_->start();
  update();
}

void BusyIndicator::stop() {
  running_ = false;
  timer_->stop();
  step_ = 0;
  update();
}

void BusyIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int d = qMin(height() - 4, 6);
  // At the minimum 45×12: d = min(8, 6) = 6, gap = (45 − 30) / 6 = 2 and y = 3, so the five dots
  // are spread evenly in one row.
  const int gap = (width() - kDots * d) / (kDots + 1);
  const int y = (height() - d) / 2;
  for (int i = 0; i < kDots; ++i) {
    QColor c = palette().color(QPalette::Mid);
    if (running_)
      c = (i == step_) ? palette().color(QPalette::Highlight) : palette().color(QPalette::Midlight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c);
    painter.drawEllipse(gap + i * (d + gap), y, d, d);
  }
}

}  // namespace mrv
