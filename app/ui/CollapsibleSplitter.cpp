#include "ui/CollapsibleSplitter.h"

#include <QMouseEvent>
#include <QSplitterHandle>
#include <QToolButton>

namespace mrv {

namespace {

class Handle : public QSplitterHandle {
public:
  Handle(Qt::Orientation o, CollapsibleSplitter* parent) : QSplitterHandle(o, parent), owner_(parent) {
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("collapseButton"));
    button_->setAutoRaise(true);
    connect(button_, &QToolButton::clicked, owner_, [this] {
      emit owner_->aboutToResize();
      owner_->toggleCollapsed();
    });
  }
  QToolButton* button() const { return button_; }

protected:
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
};

}  // namespace

CollapsibleSplitter::CollapsibleSplitter(Qt::Orientation orientation, int collapsing, QWidget* parent)
    : QSplitter(orientation, parent), collapsing_(collapsing) {
  setHandleWidth(14);
  setChildrenCollapsible(true);
}

QSplitterHandle* CollapsibleSplitter::createHandle() { return new Handle(orientation(), this); }

QToolButton* CollapsibleSplitter::button() const {
  auto* h = dynamic_cast<Handle*>(handle(1));
  return h ? h->button() : nullptr;
}

int CollapsibleSplitter::collapsingSize() const {
  const QList<int> s = sizes();
  return s.size() > collapsing_ ? s[collapsing_] : 0;
}

void CollapsibleSplitter::setCollapsingSize(int size) {
  QList<int> s = sizes();
  if (s.size() != 2)
    return;
  const int total = s[0] + s[1];
  size = qBound(0, size, total);
  s[collapsing_] = size;
  s[1 - collapsing_] = total - size;
  setSizes(s);
}

bool CollapsibleSplitter::isCollapsed() const { return collapsingSize() <= 1; }

void CollapsibleSplitter::setCollapsed(bool collapsed) {
  if (collapsed == isCollapsed())
    return;
  if (collapsed) {
    restoreSize_ = collapsingSize();
    setCollapsingSize(0);
  } else {
    setCollapsingSize(restoreSize_ > 1 ? restoreSize_ : 173);
  }
  emit collapsedChanged(collapsed);
}

}  // namespace mrv
