#pragma once
// A widget's painting held back for a moment while its contents change.
// A search clears the grid, turns the button into "Stop" and fills the grid
// again; one that ends within the moment reaches the screen as one picture
// (the old rows, then the new), with no flash of an empty grid and no
// repaint taking a core from the search. A longer change shows as it goes
// once the moment has passed.
//
// Hold a widget inside the window, not the window itself: under X11 a
// top-level window whose updates came back on did not paint again until
// something else asked it to.
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace mrv {

class PaintHold : public QObject {
public:
  PaintHold(int longestMs, QObject* parent);
  ~PaintHold() override;
  // Holds `widget`'s painting until release() or until the moment has
  // passed; holding again while held only keeps the first deadline.
  void hold(QWidget* widget);
  // Paints what changed meanwhile; nothing when nothing is held.
  void release();
  bool held() const { return !widget_.isNull(); }
  // How long a hold may last at most (tests lengthen it so that every
  // release they see is the one they look for).
  void setLongest(int ms) { deadline_.setInterval(ms); }

private:
  QTimer deadline_;
  QPointer<QWidget> widget_;
};

}  // namespace mrv
