/*
 * A two-pane splitter whose handle carries a tool button that shuts one pane (collapsing_) and
 * reopens it to a remembered size. The state lives in collapsed_, restoreSize_ and wantedSize_;
 * applyState turns it into setSizes and, while the splitter has no room yet, sets pending_ so the
 * next resize applies it. A drag that leaves the pane at one pixel or less also counts as
 * collapsed through splitterMoved. When not draggable, the handle ignores mouse drags and every
 * resize puts the open pane back to restoreSize_.
 */
#include "ui/CollapsibleSplitter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSplitterHandle>
#include <QToolButton>

namespace mrv {

namespace {

// The handle for every splitter bar; the button fills its thickness, so a drag started on the
// button moves the bar through the event filter below.
class Handle : public QSplitterHandle {
public:
  Handle(Qt::Orientation o, CollapsibleSplitter* parent) : QSplitterHandle(o, parent), owner_(parent) {
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("collapseButton"));
    button_->setAutoRaise(true);
    // aboutToResize goes out before the toggle, so listeners see the sizes as they were.
    connect(button_, &QToolButton::clicked, owner_, [this] {
      emit owner_->aboutToResize();
      owner_->toggleCollapsed();
    });
    // The button covers most of the bar: dragging it moves the bar, a
    // click without a drag collapses or opens.
    button_->installEventFilter(this);
  }
  QToolButton* button() const { return button_; }

  // Presses pass through so the button still looks pressed; moves shorter than the drag distance
  // are swallowed; a longer move releases the button and moves the bar instead.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != button_ || !owner_->draggable())
      return false;
    const auto pick = [this](const QPoint& p) { return orientation() == Qt::Horizontal ? p.x() : p.y(); };
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
          pressAt_ = e->globalPosition().toPoint();
          // Where on the handle the press landed, so the bar keeps that point under the pointer: a
          // press 5 pixels into the handle with the pointer at 300 in the splitter puts the bar at
          // 295.
          offset_ = pick(button_->mapTo(this, e->position().toPoint()));
          pressed_ = true;
          dragging_ = false;
        }
        return false;
      }
      case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!pressed_ || !(e->buttons() & Qt::LeftButton))
          return false;
        const QPoint global = e->globalPosition().toPoint();
        if (!dragging_ && (global - pressAt_).manhattanLength() < QApplication::startDragDistance())
          return true;
        if (!dragging_) {
          dragging_ = true;
          button_->setDown(false);
          emit owner_->aboutToResize();
        }
        moveSplitter(closestLegalPosition(pick(owner_->mapFromGlobal(global)) - offset_));
        return true;
      }
      case QEvent::MouseButtonRelease: {
        const bool dragged = dragging_;
        pressed_ = dragging_ = false;
        if (dragged) {
          button_->setDown(false);
          return true;  // a drag is no click
        }
        // A release without a drag reaches the button, which then emits clicked and toggles.
        return false;
      }
      default:
        return false;
    }
  }

protected:
  // The button is centred along the bar and at most buttonLength long; the arrow depends only on
  // the orientation, not on whether the pane is shut.
  void resizeEvent(QResizeEvent* e) override {
    QSplitterHandle::resizeEvent(e);
    const int len = owner_->buttonLength();
    if (orientation() == Qt::Horizontal) {
      const int h = qMin(len, height());
      button_->setGeometry(0, (height() - h) / 2, width(), h);
      button_->setArrowType(Qt::LeftArrow);
    } else {
      const int w = qMin(len, width());
      button_->setGeometry((width() - w) / 2, 0, w, height());
      button_->setArrowType(Qt::DownArrow);
    }
  }
  // With dragging off, presses never reach QSplitterHandle, so the bar cannot be moved directly.
  void mousePressEvent(QMouseEvent* e) override {
    if (!owner_->draggable())
      return;
    emit owner_->aboutToResize();
    QSplitterHandle::mousePressEvent(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (owner_->draggable())
      QSplitterHandle::mouseMoveEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (owner_->draggable())
      QSplitterHandle::mouseReleaseEvent(e);
  }

private:
  CollapsibleSplitter* owner_;
  QToolButton* button_;
  QPoint pressAt_;
  int offset_ = 0;
  bool pressed_ = false;
  bool dragging_ = false;
};

}  // namespace

CollapsibleSplitter::CollapsibleSplitter(Qt::Orientation orientation, int collapsing, QWidget* parent)
    : QSplitter(orientation, parent), collapsing_(collapsing) {
  setHandleWidth(14);
  setChildrenCollapsible(true);
  // A drag to the edge shuts the side like the button does.
  connect(this, &QSplitter::splitterMoved, this, [this] {
    const QList<int> s = sizes();
    // One pixel or less counts as shut, the same threshold setCollapsingSize uses.
    const bool shut = s.size() == 2 && s[collapsing_] <= 1;
    if (shut != collapsed_) {
      collapsed_ = shut;
      emit collapsedChanged(shut);
    }
  });
}

QSplitterHandle* CollapsibleSplitter::createHandle() { return new Handle(orientation(), this); }

QToolButton* CollapsibleSplitter::button() const {
  auto* h = dynamic_cast<Handle*>(handle(1));
  return h ? h->button() : nullptr;
}

int CollapsibleSplitter::length() const { return orientation() == Qt::Horizontal ? width() : height(); }

// While shut this is 0; a size still waiting for applyState wins over the current layout.
int CollapsibleSplitter::collapsingSize() const {
  if (collapsed_)
    return 0;
  if (wantedSize_ >= 0)
    return wantedSize_;
  const QList<int> s = sizes();
  return s.size() > collapsing_ ? s[collapsing_] : 0;
}

void CollapsibleSplitter::setCollapsingSize(int size) {
  size = qMax(0, size);
  // 0 or 1 shuts the pane; restoreSize_ is raised to at least 2 so reopening gives a visible pane.
  if (size <= 1) {
    if (!collapsed_) {
      restoreSize_ = qMax(restoreSize_, 2);
      collapsed_ = true;
      applyState();
      emit collapsedChanged(true);
    }
    return;
  }
  const bool opened = collapsed_;
  collapsed_ = false;
  wantedSize_ = size;
  applyState();
  if (opened)
    emit collapsedChanged(false);
}

void CollapsibleSplitter::setCollapsed(bool collapsed) {
  if (collapsed == collapsed_)
    return;
  if (collapsed) {
    const int now = collapsingSize();
    if (now > 1)
      restoreSize_ = now;
    collapsed_ = true;
  } else {
    collapsed_ = false;
    // Without a usable restore size the pane reopens at 173 pixels, the same as the default
    // restoreSize_.
    wantedSize_ = restoreSize_ > 1 ? restoreSize_ : 173;
  }
  applyState();
  emit collapsedChanged(collapsed);
}

void CollapsibleSplitter::applyState() {
  if (count() != 2)
    return;
  // Example: width 600 with the 14-pixel handle leaves 586; a wanted 200 for pane 0 gives sizes
  // {200, 386}, and a wanted 900 is clamped to 586.
  const int total = length() - handleWidth();
  if (total <= 0) {
    pending_ = true;
    return;
  }
  pending_ = false;
  const int side = collapsed_ ? 0 : qBound(0, wantedSize_ >= 0 ? wantedSize_ : collapsingSize(), total);
  QList<int> s{0, 0};
  s[collapsing_] = side;
  s[1 - collapsing_] = total - side;
  setSizes(s);
  // The wanted size is used once; later calls fall back to the laid-out size.
  wantedSize_ = -1;
}

void CollapsibleSplitter::setRestoreSize(int size) {
  restoreSize_ = size;
  // A side that cannot be dragged has no other size than this.
  if (!draggable_ && !collapsed_) {
    wantedSize_ = size;
    applyState();
  }
}

void CollapsibleSplitter::resizeEvent(QResizeEvent* event) {
  QSplitter::resizeEvent(event);
  // A pane that cannot be dragged is forced back to restoreSize_ on every resize; a draggable one
  // is reapplied only when a layout is pending.
  if (!draggable_ && !collapsed_)
    wantedSize_ = restoreSize_;
  if (pending_ || !draggable_)
    applyState();
}

}  // namespace mrv
