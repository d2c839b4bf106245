// A background thread's work is asked to stop and waited for when its owner
// lets it go, and its end is told only once the work has returned.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "core/BackgroundThread.h"

namespace mrv {
namespace {

TEST(BackgroundThread, GoingStopsTheWorkAndWaitsForIt) {
    std::atomic<bool> started{false}, sawStop{false};
    {
        BackgroundThread t;
        t.start([&](std::stop_token stop) {
            started = true;
            while (!stop.stop_requested()) std::this_thread::yield();
            sawStop = true;
        });
        while (!started) std::this_thread::yield();
        EXPECT_TRUE(t.running());
    }
    EXPECT_TRUE(sawStop) << "the work ended before its thread went";
}

TEST(BackgroundThread, AfterwardsFindsTheWorkEnded) {
    BackgroundThread t;
    EXPECT_FALSE(t.running()) << "never started";
    auto value = std::make_unique<int>(7);  // the work may be move-only
    int seen = 0;
    std::atomic<bool> runningAfterwards{true}, told{false};
    t.start([&seen, value = std::move(value)](std::stop_token) { seen = *value; },
            [&] {
                runningAfterwards = t.running();
                told = true;
            });
    t.join();
    EXPECT_TRUE(told);
    EXPECT_FALSE(runningAfterwards);
    EXPECT_FALSE(t.running());
    EXPECT_EQ(seen, 7);
}

}  // namespace
}  // namespace mrv
