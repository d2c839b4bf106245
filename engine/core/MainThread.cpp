#include "core/MainThread.h"

namespace mrv {

MainThread::MainThread() : mainId_(std::this_thread::get_id()) {}

std::shared_ptr<MainThread::Pending> MainThread::enqueue(std::function<void()> step) {
    auto pending = std::make_shared<Pending>();
    pending->step = std::move(step);
    {
        std::lock_guard<std::mutex> g(mutex_);
        queue_.push_back(pending);
    }
    changed_.notify_all();
    wake();
    return pending;
}

void MainThread::call(std::function<void()> step) {
    if (isMainThread()) {
        step();
        return;
    }
    const std::shared_ptr<Pending> pending = enqueue(std::move(step));
    std::unique_lock<std::mutex> lk(mutex_);
    changed_.wait(lk, [&] { return pending->done; });
}

void MainThread::post(std::function<void()> step) {
    if (isMainThread()) step();
    else enqueue(std::move(step));
}

int MainThread::drain() {
    int ran = 0;
    for (;;) {
        std::shared_ptr<Pending> next;
        {
            std::lock_guard<std::mutex> g(mutex_);
            if (queue_.empty()) break;
            next = queue_.front();
            queue_.pop_front();
        }
        next->step();
        ++ran;
        {
            std::lock_guard<std::mutex> g(mutex_);
            next->done = true;
        }
        changed_.notify_all();
    }
    return ran;
}

void MainThread::waitUntil(const std::function<bool()>& done) {
    for (;;) {
        drain();
        if (done()) {
            drain();
            return;
        }
        std::unique_lock<std::mutex> lk(mutex_);
        // Wake for a new step, or re-check the condition every 10 ms: the
        // worker may end without queueing anything.
        changed_.wait_for(lk, std::chrono::milliseconds(10), [&] { return !queue_.empty(); });
    }
}

}  // namespace mrv
