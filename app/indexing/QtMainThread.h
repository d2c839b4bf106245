#pragma once

#include <QObject>

#include "core/MainThread.h"

namespace mrv {

// The hand-over queue of the desktop program: a worker's step wakes the GUI
// thread through a queued signal, and the event loop runs the queued steps.
// While the GUI thread waits for a worker it drains this queue only
// (MainThread::waitUntil), so no user event re-enters meanwhile.
class QtMainThread : public QObject, public MainThread {
  Q_OBJECT
public:
  explicit QtMainThread(QObject* parent = nullptr);

signals:
  void wakeRequested();

protected:
  void wake() override { emit wakeRequested(); }
};

}  // namespace mrv
