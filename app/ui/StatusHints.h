#pragma once
// Status hints: the main window explains its controls in the information
// line at the foot of each tab instead of tool tips. When the mouse moves
// over a control, its hint (an interface text, read at that moment so it
// follows the language) goes into the Search line, the Index line or both,
// and stays until the mouse reaches another control that sets a line;
// background panels empty their line, so a hint does not linger.
//
// One event filter on the application sees the mouse moves; the control is
// the nearest widget, from the one under the mouse outwards, that has an
// entry in the table. Controls that do not exist in this program (yet) are
// left out of the table when it is made.
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include "settings/InterfaceTexts.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace mrv {

class StatusHints : public QObject {
  Q_OBJECT
public:
  // `window` holds the controls (found by object name) and the two lines.
  StatusHints(QWidget* window, QLabel* searchLine, QLabel* indexLine);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Text: sets the lines; Clear: empties them (also over what it holds that
  // has no entry); ClearOwn: empties them over its own area only; TabStrip:
  // the tab strip's text; Gauge: the file pass's percentage before the
  // text while it runs, nothing otherwise; Stop: nothing.
  enum class Kind { Text, Clear, ClearOwn, TabStrip, Gauge, Stop };
  struct Action {
    Kind kind = Kind::Stop;
    TextId text{};
    bool search = false, index = false;
  };
  void add(const char* objectName, Action action);
  void add(QWidget* widget, Action action);
  // The table's entries for the window's controls, which all exist when the
  // hints are made.
  void addControls();
  void apply(QWidget* under, const QPoint& globalPosition);
  QString gaugeText() const;

  QWidget* window_;
  QPointer<QLabel> searchLine_, indexLine_;
  QHash<QWidget*, Action> actions_;
  QPointer<QProgressBar> gauge_;
  // The Search line shows the gauge's text, which follows the gauge.
  bool gaugeShown_ = false;
  // The last move handled: Qt hands an unused move on to the parent
  // widgets, and those deliveries must not count again.
  ulong lastTimestamp_ = 0;
  QPoint lastPosition_;
};

}  // namespace mrv
