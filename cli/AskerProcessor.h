#pragma once
// Answers a burst of requests on the processor of the program asking, and
// keeps the machine's processors from going to sleep meanwhile.
//
// Why: the mount answers a walk (find, du, a file manager) one question at a
// time, two per folder, and the asker's next question comes microseconds
// after an answer. Left alone, the scheduler wakes the server and the asker
// on different processors, each time one that has gone to sleep: waking a
// sleeping processor, above all a virtual one, costs tens of microseconds,
// most of a round trip. A first `find` of a million entries in 57 000
// folders took 4-7 s so, against 0.7-1.4 s over the tree itself.
//
// So, during a burst: one thread per processor, at the lowest priority of
// the normal class (batch, nice 19), spins until a deadline each answer
// moves on, so no processor looks idle; and every so often the server moves
// to the processor its asker last ran on. The asker and the server then hand
// over to each other on one processor, without waking anything (1.7-2.2 s
// for that walk). The idle class would not do for the spinning threads: the
// scheduler counts a processor that runs only such threads as idle, and
// sends the woken asker there. The threads take about 1.5% of a processor
// from any other program of normal priority that wants it meanwhile (a half
// share from work niced as far), and during a walk the mount shows as busy
// on every processor (up to eight): power a laptop spends, for a walk done
// in a third of the time. None are started when the mount itself runs
// niced or under a processor quota, where they would slow it. A few
// milliseconds after the last request the server may run anywhere again and
// the threads sleep: an idle mount costs nothing.
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace mrv::cli {

class AskerProcessor {
public:
    AskerProcessor();
    ~AskerProcessor();
    AskerProcessor(const AskerProcessor&) = delete;
    AskerProcessor& operator=(const AskerProcessor&) = delete;

    // A request of thread `tid` (as the kernel names it) is about to be
    // answered on the calling thread.
    void asked(uint32_t tid);
    // It is answered: the processors stay awake a while longer.
    void answered();
    // How long the caller may wait for the next request before it calls
    // rested(); -1: as long as it likes.
    int restAfterMs() const { return following_ ? 5 : -1; }
    // No request came for that long: the caller may run anywhere again.
    void rested();

private:
    void keepAwake();

    cpu_set_t usable_{};
    bool canFollow_ = false, following_ = false;
    unsigned sinceLook_ = 0;

    std::atomic<int64_t> awakeUntil_{0};  // steady clock, nanoseconds
    std::atomic<bool> stop_{false};
    std::atomic<int> sleeping_{0};
    std::vector<std::thread> awake_;
};

}  // namespace mrv::cli
