#include "indexing/QtMainThread.h"

namespace mrv {

QtMainThread::QtMainThread(QObject* parent) : QObject(parent) {
  // Queued: the signal comes from the worker; drain() must run on this thread.
  connect(this, &QtMainThread::wakeRequested, this, [this] { drain(); }, Qt::QueuedConnection);
}

}  // namespace mrv
