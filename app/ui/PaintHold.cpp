#include "ui/PaintHold.h"

#include <QWidget>

namespace mrv {

PaintHold::PaintHold(int longestMs, QObject* parent) : QObject(parent) {
  deadline_.setSingleShot(true);
  deadline_.setInterval(longestMs);
  connect(&deadline_, &QTimer::timeout, this, &PaintHold::release);
}

PaintHold::~PaintHold() {
  // Going with the widget it holds (as its child), it leaves that widget
  // alone: nothing of it is left to paint.
  if (widget_ && widget_.data() != parent())
    release();
}

void PaintHold::hold(QWidget* widget) {
  // A widget that holds its own painting already is left to its owner.
  if (held() || !widget->updatesEnabled())
    return;
  widget_ = widget;
  widget->setUpdatesEnabled(false);
  deadline_.start();
}

void PaintHold::release() {
  deadline_.stop();
  if (QWidget* widget = widget_.data()) {
    widget_.clear();
    // Enabling updates repaints the whole widget once.
    widget->setUpdatesEnabled(true);
  }
}

}  // namespace mrv
