#include "AskerProcessor.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mrv::cli {
namespace {

// How long the processors stay awake after an answer: a walk asks again
// within microseconds.
constexpr auto kAwakeFor = std::chrono::milliseconds(1);
// Beyond this many processors, keeping them all awake costs more than the
// wake-ups it saves.
constexpr int kMaxAwake = 8;
// The asker's processor is looked up every this many requests (a read of
// /proc, some 20 microseconds): often enough to follow it when the
// scheduler moves it.
constexpr unsigned kLookEvery = 128;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// The processor a thread last ran on, or -1.
int processorOf(uint32_t tid) {
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%u/stat", tid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[1024];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return -1;
    text[got] = 0;
    // The fields after the name, which may hold anything up to its ")";
    // the processor is the 39th field, the state (after the name) the 3rd.
    const char* at = std::strrchr(text, ')');
    if (!at) return -1;
    int field = 2;
    for (; *at && field < 39; ++at)
        if (*at == ' ') ++field;
    return field == 39 && *at ? std::atoi(at) : -1;
}

}  // namespace

AskerProcessor::AskerProcessor() {
    CPU_ZERO(&usable_);
    const int count = sched_getaffinity(0, sizeof usable_, &usable_) == 0 ? CPU_COUNT(&usable_) : 1;
    canFollow_ = count > 1;
    if (count > 1)
        for (int i = 0; i < std::min(count, kMaxAwake); ++i) awake_.emplace_back([this] { keepAwake(); });
}

AskerProcessor::~AskerProcessor() {
    stop_ = true;
    awakeUntil_.fetch_add(1);  // any change ends a wait
    awakeUntil_.notify_all();
    for (std::thread& t : awake_) t.join();
}

void AskerProcessor::asked(uint32_t tid) {
    if (!canFollow_ || sinceLook_++ % kLookEvery != 0) return;
    const int cpu = processorOf(tid);
    if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &usable_) || cpu == sched_getcpu()) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0) following_ = true;
}

void AskerProcessor::answered() {
    if (awake_.empty()) return;
    awakeUntil_.store(nowNs() + std::chrono::duration_cast<std::chrono::nanoseconds>(kAwakeFor).count());
    if (sleeping_.load() > 0) awakeUntil_.notify_all();
}

void AskerProcessor::rested() {
    if (following_) sched_setaffinity(0, sizeof usable_, &usable_);
    following_ = false;
    sinceLook_ = 0;
}

void AskerProcessor::keepAwake() {
    // Where the priority cannot be lowered (a sandbox that forbids it), a
    // spinning thread would take time from others: then it does not run.
    sched_param param{};
    if (pthread_setschedparam(pthread_self(), SCHED_BATCH, &param) != 0) return;
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19) != 0) return;
    while (!stop_.load(std::memory_order_relaxed)) {
        const int64_t until = awakeUntil_.load();
        if (nowNs() < until) {
            for (int i = 0; i < 64; ++i) relax();
            continue;
        }
        // A store between the load and the wait changes the value: the
        // wait then returns at once, so no burst is missed.
        sleeping_.fetch_add(1);
        awakeUntil_.wait(until);
        sleeping_.fetch_sub(1);
    }
}

}  // namespace mrv::cli
