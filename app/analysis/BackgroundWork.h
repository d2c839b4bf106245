#pragma once
// Work that would freeze the window (reading the million lines of an index)
// runs on a thread of its own; what it made is taken over on the main
// thread. One piece of work at a time per owner.
#include <QList>
#include <QObject>
#include <functional>

class QThread;

namespace mrv {

class BackgroundWork : public QObject {
  Q_OBJECT
public:
  explicit BackgroundWork(QObject* parent = nullptr);
  // Waits for work still running; its `done` is not called.
  ~BackgroundWork() override;

  // `work` runs on the helper thread and touches no widget; `done` runs on
  // the main thread after it. Work still running is let go (waited for only
  // when this goes) and its `done` dropped: the newer request wins.
  void run(std::function<void()> work, std::function<void()> done);
  bool busy() const { return thread_ != nullptr; }
  // Waits for every piece of work still running, the current one's `done`
  // left for the event loop (the window's close: nothing may go on reading
  // index files once they are removed).
  void waitForAll();

signals:
  void busyChanged(bool busy);

private:
  void takeOver(quint64 serial);
  void dropRunning();

  QThread* thread_ = nullptr;
  QList<QThread*> retired_;  // replaced while running; deleted when they end
  std::function<void()> done_;
  quint64 serial_ = 0;  // tells a finished thread's late signal from the current one's
};

}  // namespace mrv
