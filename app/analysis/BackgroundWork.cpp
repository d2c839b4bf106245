#include "analysis/BackgroundWork.h"

#include <QThread>

namespace mrv {

BackgroundWork::BackgroundWork(QObject* parent) : QObject(parent) {}

BackgroundWork::~BackgroundWork() {
  dropRunning();
  for (QThread* thread : retired_) {
    thread->wait();
    delete thread;
  }
}

void BackgroundWork::waitForAll() {
  if (thread_)
    thread_->wait();
  for (QThread* thread : retired_)
    thread->wait();
}

void BackgroundWork::dropRunning() {
  if (!thread_)
    return;
  // Not waited for: a newer request must not freeze the window until the
  // older one ends. The thread goes when it has finished; its result is not
  // taken over (the serial tells).
  QThread* old = thread_;
  thread_ = nullptr;
  done_ = nullptr;
  retired_.push_back(old);
  connect(old, &QThread::finished, old, [this, old] {
    retired_.removeOne(old);
    old->wait();
    old->deleteLater();
  }, Qt::QueuedConnection);
  if (old->isFinished()) {
    // Finished before the connection: its queued signal may be gone.
    retired_.removeOne(old);
    old->wait();
    old->deleteLater();
  }
}

void BackgroundWork::run(std::function<void()> work, std::function<void()> done) {
  const bool wasBusy = busy();
  dropRunning();
  const quint64 serial = ++serial_;
  done_ = std::move(done);
  thread_ = QThread::create(std::move(work));
  connect(thread_, &QThread::finished, this, [this, serial] { takeOver(serial); }, Qt::QueuedConnection);
  thread_->start();
  if (!wasBusy)
    emit busyChanged(true);
}

void BackgroundWork::takeOver(quint64 serial) {
  if (serial != serial_ || !thread_)
    return;
  thread_->wait();
  thread_->deleteLater();
  thread_ = nullptr;
  const std::function<void()> done = std::move(done_);
  done_ = nullptr;
  emit busyChanged(false);
  if (done)
    done();
}

}  // namespace mrv
