#pragma once
// One piece of work on a thread of its own, stopped and waited for when its
// owner lets it go: the work gets a stop token, and the owner asks for a stop
// and joins in one place (here) instead of a flag and a join of its own. An
// owner keeps its BackgroundThread below whatever the work reads, so the
// thread ends before those members go.
#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>
#include <utility>

namespace mrv {

class BackgroundThread {
public:
    BackgroundThread() = default;
    BackgroundThread(const BackgroundThread&) = delete;
    BackgroundThread& operator=(const BackgroundThread&) = delete;
    ~BackgroundThread() = default;  // std::jthread: asks for a stop, then joins

    // `work(std::stop_token)` may be move-only. `afterwards` runs on the
    // thread once the work has returned and running() says so (a host hands
    // the end over to its own thread there). One work per BackgroundThread.
    // Throws std::system_error, as std::thread does, when no thread can start.
    template <class Work>
    void start(Work work, std::function<void()> afterwards = {}) {
        // Marked before the thread exists: its work (or whatever `afterwards`
        // wakes) may ask running() while `thread_` is still being assigned.
        started_.store(true, std::memory_order_release);
        try {
            thread_ = std::jthread([this, work = std::move(work), afterwards = std::move(afterwards)](
                                       std::stop_token stop) mutable {
                work(std::move(stop));
                returned_.store(true, std::memory_order_release);
                if (afterwards) afterwards();
            });
        } catch (...) {
            started_.store(false, std::memory_order_release);
            throw;
        }
    }
    void requestStop() { thread_.request_stop(); }
    // Started and its work not yet returned; from any thread. What the
    // work wrote may be read once this is false and the thread was joined.
    bool running() const {
        return started_.load(std::memory_order_acquire) && !returned_.load(std::memory_order_acquire);
    }
    // These two on the owner's thread only.
    bool joinable() const { return thread_.joinable(); }
    void join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::atomic<bool> started_{false}, returned_{false};
    std::jthread thread_;  // last: it ends before `returned_` goes
};

}  // namespace mrv
