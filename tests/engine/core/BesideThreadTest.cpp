// A thread started beside its creator does its work, and then may run on
// every core the process may use: it is not left bound to the core it was
// started on.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>

#include "core/BesideThread.h"

namespace mrv {
namespace {

TEST(BesideThread, RunsTheWorkAndIsLeftFreeToRunAnywhere) {
    cpu_set_t process;
    ASSERT_EQ(::sched_getaffinity(0, sizeof process, &process), 0);
    for (int round = 0; round < 20; ++round) {
        cpu_set_t seen;
        CPU_ZERO(&seen);
        std::atomic<bool> ran{false};
        std::thread t = startBeside([&] {
            ran = true;
            ::pthread_getaffinity_np(::pthread_self(), sizeof seen, &seen);
        });
        t.join();
        EXPECT_TRUE(ran);
        EXPECT_TRUE(CPU_EQUAL(&seen, &process)) << "round " << round;
    }
}

}  // namespace
}  // namespace mrv
