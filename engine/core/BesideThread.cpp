#include "core/BesideThread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>

namespace mrv {

std::thread startBeside(std::function<void()> work) {
    cpu_set_t all;
    CPU_ZERO(&all);
    if (::sched_getaffinity(0, sizeof all, &all) != 0 || CPU_COUNT(&all) < 2) return std::thread(std::move(work));
    cpu_set_t others = all;
    const int here = ::sched_getcpu();
    if (here >= 0 && here < CPU_SETSIZE) CPU_CLR(here, &others);
    // The thread lets go of the narrower set only once it was set, or it
    // would stay bound to it.
    auto placed = std::make_shared<std::atomic<bool>>(false);
    std::thread t([work = std::move(work), all, placed] {
        placed->wait(false, std::memory_order_acquire);
        ::pthread_setaffinity_np(::pthread_self(), sizeof all, &all);
        work();
    });
    if (CPU_COUNT(&others) > 0) ::pthread_setaffinity_np(t.native_handle(), sizeof others, &others);
    placed->store(true, std::memory_order_release);
    placed->notify_one();
    return t;
}

void yieldToInteractive() {
    // Five steps: a third of the weight of the window's thread, so it gets
    // three quarters of a shared core when it wants one, while the search
    // still has both cores whenever the window is idle.
    constexpr int kSteps = 5;
    const id_t self = static_cast<id_t>(::gettid());
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, self);
    if (errno != 0) return;
    (void)::setpriority(PRIO_PROCESS, self, std::min(now + kSteps, 19));
}

HelperThread& HelperThread::operator=(HelperThread&& other) noexcept {
    if (thread_.joinable()) thread_.join();
    thread_ = std::move(other.thread_);
    failure_ = std::move(other.failure_);
    return *this;
}

HelperThread::~HelperThread() {
    if (thread_.joinable()) thread_.join();
}

void HelperThread::join() {
    thread_.join();
    if (failure_ && *failure_) {
        const std::exception_ptr failure = *failure_;
        failure_.reset();
        std::rethrow_exception(failure);
    }
}

bool noThreadCouldStart(const std::system_error& e) {
    return e.code() == std::errc::resource_unavailable_try_again || e.code() == std::errc::not_enough_memory;
}

HelperThread startHelper(std::function<void()> work) {
    HelperThread helper;
    // Shared: a thread that cannot start leaves the work with us.
    auto shared = std::make_shared<std::function<void()>>(std::move(work));
    auto failure = std::make_shared<std::exception_ptr>();
    try {
        helper.thread_ = startBeside([shared, failure] {
            try {
                (*shared)();
            } catch (...) {
                *failure = std::current_exception();
            }
        });
        helper.failure_ = std::move(failure);
    } catch (const std::system_error&) {
        (*shared)();  // what it throws goes to the caller, as from join()
    }
    return helper;
}

}  // namespace mrv
