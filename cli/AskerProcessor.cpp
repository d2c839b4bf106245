#include "AskerProcessor.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <exception>
#include <string>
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

// Whether threads that spin at the lowest priority stay out of the way:
// not when the mount itself runs at a low priority (they would vie with
// it), nor under a processor quota (their time would count against the
// server's).
bool mayKeepAwake() {
    if (sched_getscheduler(0) != SCHED_OTHER) return false;
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (errno != 0 || nice >= 10) return false;
    // The control group's quota: "max 100000" (or, in the former layout,
    // -1) when there is none.
    std::FILE* groups = std::fopen("/proc/self/cgroup", "re");
    if (!groups) return true;
    char line[1024];
    bool quota = false;
    while (!quota && std::fgets(line, sizeof line, groups)) {
        std::string entry(line);
        if (!entry.empty() && entry.back() == '\n') entry.pop_back();
        // "0::/path", or "4:cpu,cpuacct:/path"
        const size_t first = entry.find(':'), second = entry.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = entry.substr(first + 1, second - first - 1), path = entry.substr(second + 1);
        std::string file;
        if (entry.compare(0, 3, "0::") == 0) file = "/sys/fs/cgroup" + path + "/cpu.max";
        else if (("," + controllers + ",").find(",cpu,") != std::string::npos)
            file = "/sys/fs/cgroup/" + controllers + path + "/cpu.cfs_quota_us";
        else continue;
        if (std::FILE* f = std::fopen(file.c_str(), "re")) {
            char value[64] = {};
            if (std::fgets(value, sizeof value, f)) quota = std::strncmp(value, "max", 3) != 0 && std::atol(value) >= 0;
            std::fclose(f);
        }
    }
    std::fclose(groups);
    return !quota;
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
    if (count < 2 || !mayKeepAwake()) return;
    awake_.reserve(static_cast<size_t>(std::min(count, kMaxAwake)));
    try {
        for (int i = 0; i < std::min(count, kMaxAwake); ++i) awake_.emplace_back([this] { keepAwake(); });
    } catch (const std::exception&) {
        // No room for more threads (a limit on tasks): those started serve,
        // or none; the mount works either way.
    }
}

AskerProcessor::~AskerProcessor() {
    stop_ = true;
    awakeUntil_.fetch_add(1);  // any change ends a wait (see keepAwake)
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
    // Signals go to the server, whose wait they must interrupt.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        const int64_t until = awakeUntil_.load();
        // After the load: the change that ends the threads may be the value
        // just loaded, which no later change would end a wait on.
        if (stop_.load()) return;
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
