#pragma once
// Starting a thread that is to work beside its creator at once. Some
// kernels (the 2-core virtual machines this program is measured on among
// them) put a new thread on its creator's core, where it waits for a
// scheduler tick, some 2 ms, while the creator goes on working and the other
// core idles: half of a 5 ms search. A thread started here begins on
// another core the process may use, then goes wherever the scheduler likes.
#include <exception>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

namespace mrv {

// Throws std::system_error, as std::thread does, when no thread can start.
std::thread startBeside(std::function<void()> work);

// Lowers the calling thread's priority (its nice value) by some steps; the
// threads it starts afterwards inherit it. For the work a window does
// beside its own thread: with both cores busy searching, a window's thread
// of equal priority gets a core for a share of each scheduler period only,
// and its paint at a keystroke stretches from some 6 ms to 30 or more.
// Never raised again: an unprivileged thread cannot. Fails quietly (the
// work is the same, only less polite).
void yieldToInteractive();

// Whether `e` is that failure: no memory (or no room for a stack) for a new
// thread, which the caller reports as a lack of memory.
bool noThreadCouldStart(const std::system_error& e);

// A helper's thread (startHelper). join() hands on what the work threw, so
// a helper that runs out of memory fails its creator's work as the
// creator's own share would, instead of ending the process. Joined at the
// latest when it goes (what it threw is then dropped: that happens only
// while its creator unwinds from a failure of its own).
class HelperThread {
public:
    HelperThread() = default;
    HelperThread(HelperThread&&) = default;
    HelperThread& operator=(HelperThread&& other) noexcept;
    ~HelperThread();

    bool joinable() const { return thread_.joinable(); }
    void join();

private:
    friend HelperThread startHelper(std::function<void()> work);
    std::thread thread_;
    std::shared_ptr<std::exception_ptr> failure_;
};

// For a helper that takes a share of its creator's work: as startBeside, but
// when no thread can start (no memory for its stack under a tight limit) the
// work runs here and now, and the helper returned is not joinable. Slower,
// never wrong.
HelperThread startHelper(std::function<void()> work);

}  // namespace mrv
