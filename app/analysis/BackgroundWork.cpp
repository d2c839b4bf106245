#include "analysis/BackgroundWork.h"

#include <QThread>

namespace mrv {

BackgroundWork::BackgroundWork(QObject* parent) : QObject(parent) {}

BackgroundWork::~BackgroundWork() { dropRunning(); }

void BackgroundWork::dropRunning() {
  if (!thread_)
    return;
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
  done_ = nullptr;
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
