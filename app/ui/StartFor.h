#pragma once
// Work on a thread of its own for an object of the main thread: when the
// work has returned, `done` runs on the object's thread through its event
// queue (dropped if the object went first). An owner whose `done` names
// itself ends its jobs in its destructor, before any member goes.
#include <QMetaObject>
#include <QObject>
#include <functional>
#include <utility>

#include "core/BackgroundThread.h"

namespace mrv {

template <class Work>
void startFor(BackgroundThread& thread, QObject* receiver, Work work, std::function<void()> done) {
  thread.start(std::move(work), [receiver, done = std::move(done)] {
    QMetaObject::invokeMethod(receiver, done, Qt::QueuedConnection);
  });
}

}  // namespace mrv
