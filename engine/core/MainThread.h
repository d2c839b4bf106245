#pragma once
// Hand-over of steps from a worker thread to the main thread. A worker never
// touches the catalogue or a window itself: it queues a step and waits until
// the main thread ran it. Whenever the main thread waits for a worker, it
// drains this queue only (never a general event loop), so the two can never
// block each other and no user event re-enters while it waits.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace mrv {

class MainThread {
    struct Pending;

public:
    MainThread();  // the constructing thread is the main thread
    virtual ~MainThread() = default;

    // Runs the step on the main thread and returns when it ran. Called on the
    // main thread itself, it runs the step at once.
    void call(std::function<void()> step);
    // Queues the step and returns at once: for a notice the worker need not
    // wait for ("the search started"), so it does not wait for a main
    // thread that is still busy with the click that started it. Steps run
    // in the order they were queued: a later call() finds this one done.
    void post(std::function<void()> step);

    // A step made ahead, while memory is there, for a worker's last call
    // (its run ended, perhaps because memory ran out): calling it allocates
    // nothing. Called once.
    class Prepared {
        friend class MainThread;
        std::shared_ptr<Pending> pending_;
    };
    Prepared prepare(std::function<void()> step);
    void call(Prepared& prepared);

    // Main thread: runs every queued step; returns how many ran.
    int drain();
    // Main thread: drains until done() is true. Used to wait for a worker.
    void waitUntil(const std::function<bool()>& done);

    bool isMainThread() const { return std::this_thread::get_id() == mainId_; }

protected:
    // Called (on the worker) after a step was queued: the app posts a queued
    // signal here so its event loop drains; the default does nothing.
    virtual void wake() {}

private:
    // Queues a step and wakes the main thread; allocates nothing.
    void enqueue(const std::shared_ptr<Pending>& pending);
    static std::shared_ptr<Pending> made(std::function<void()> step);
    void waitFor(const Pending& pending);

    std::thread::id mainId_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Queued steps, oldest first, linked through the steps themselves so
    // that queueing one allocates nothing.
    std::shared_ptr<Pending> first_;
    Pending* last_ = nullptr;
};

struct MainThread::Pending {
    std::function<void()> step;
    bool done = false;
    std::shared_ptr<Pending> next;
};

}  // namespace mrv
