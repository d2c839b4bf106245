#pragma once

#include <QSplitter>

class QToolButton;

namespace mrv {

// A splitter with a button on its bar that collapses one side and restores it
// to the size it had. The search-panel splitter only collapses (it cannot be
// dragged); the preview splitter also drags.
class CollapsibleSplitter : public QSplitter {
  Q_OBJECT
public:
  // collapsing: index (0 or 1) of the widget that the button collapses.
  CollapsibleSplitter(Qt::Orientation orientation, int collapsing, QWidget* parent = nullptr);

  void setDraggable(bool draggable) { draggable_ = draggable; }
  bool draggable() const { return draggable_; }
  void setButtonLength(int length) { buttonLength_ = length; }
  int buttonLength() const { return buttonLength_; }
  int collapsingIndex() const { return collapsing_; }

  // Collapsed: the collapsing side is shut (0 pixels).
  bool isCollapsed() const { return collapsed_; }
  void setCollapsed(bool collapsed);
  void toggleCollapsed() { setCollapsed(!isCollapsed()); }
  // The size the button restores the collapsing side to; a side that cannot
  // be dragged always has it while open.
  void setRestoreSize(int size);
  int restoreSize() const { return restoreSize_; }

  // Size of the collapsing side along the splitter's orientation.
  int collapsingSize() const;
  void setCollapsingSize(int size);

  QToolButton* button() const;

signals:
  void collapsedChanged(bool collapsed);
  // Before the bar is dragged or the side collapses or opens.
  void aboutToResize();

protected:
  QSplitterHandle* createHandle() override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // Puts the sides to the sizes the state asks for; before the splitter has
  // a size this waits for the first resize.
  void applyState();
  int length() const;

  bool collapsed_ = false;
  bool pending_ = false;
  int wantedSize_ = -1;  // a size set before the splitter was laid out
  int collapsing_;
  bool draggable_ = true;
  int buttonLength_ = 60;
  int restoreSize_ = 173;
};

}  // namespace mrv
