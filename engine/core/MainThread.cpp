/*
 * Workers queue steps in a singly linked list of Pending records under one mutex, and the main
 * thread drains them in order. It marks each one done and notifies the condition variable that
 * blocking callers and waitUntil share. A blocking call queues its record and sleeps until it is
 * done, while post queues and returns. On the main thread itself, every entry point runs the step
 * directly and never waits on its own queue.
 */
#include "core/MainThread.h"

namespace mrv {

MainThread::MainThread() : mainId_(std::this_thread::get_id()) {}

std::shared_ptr<MainThread::Pending> MainThread::made(std::function<void()> step) {
    auto pending = std::make_shared<Pending>();
    pending->step = std::move(step);
    return pending;
}

void MainThread::enqueue(const std::shared_ptr<Pending>& pending) {
    {
        std::lock_guard<std::mutex> g(mutex_);
        // last_ is a plain pointer into the chain that first_ owns through the next links.
        if (last_) last_->next = pending;
        else first_ = pending;
        last_ = pending.get();
    }
    changed_.notify_all();
    wake();
}

void MainThread::waitFor(const Pending& pending) {
    std::unique_lock<std::mutex> lk(mutex_);
    changed_.wait(lk, [&] { return pending.done; });
}

void MainThread::call(std::function<void()> step) {
    if (isMainThread()) {
        step();
        return;
    }
    // The caller's shared_ptr keeps the record alive for waitFor after drain lets go of it.
    const std::shared_ptr<Pending> pending = made(std::move(step));
    enqueue(pending);
    waitFor(*pending);
}

MainThread::Prepared MainThread::prepare(std::function<void()> step) {
    Prepared prepared;
    prepared.pending_ = made(std::move(step));
    return prepared;
}

void MainThread::call(Prepared& prepared) {
    const std::shared_ptr<Pending> pending = std::move(prepared.pending_);
    if (isMainThread()) {
        pending->step();
        return;
    }
    enqueue(pending);
    waitFor(*pending);
}

void MainThread::post(std::function<void()> step) {
    if (isMainThread()) step();
    else enqueue(made(std::move(step)));
}

int MainThread::drain() {
    int ran = 0;
    for (;;) {
        std::shared_ptr<Pending> next;
        {
            std::lock_guard<std::mutex> g(mutex_);
            if (!first_) break;
            // The step is unlinked and the lock released before it runs, so a step may queue
            // further steps, which this same loop then runs.
            next = std::move(first_);
            first_ = std::move(next->next);
            if (!first_) last_ = nullptr;
        }
        next->step();
        ++ran;
        {
            std::lock_guard<std::mutex> g(mutex_);
            // done is set under the mutex, so a waiter cannot miss it between testing its
            // predicate and going to sleep.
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
            // The second drain runs steps that were queued just before done() turned true.
            drain();
            return;
        }
        std::unique_lock<std::mutex> lk(mutex_);
        // Wake for a new step, or re-check the condition every 10 ms: the
        // worker may end without queueing anything.
        changed_.wait_for(lk, std::chrono::milliseconds(10), [&] { return first_ != nullptr; });
    }
}

}  // namespace mrv
