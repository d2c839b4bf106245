#include "indexing/WallClock.h"

#include <ctime>

namespace mrv {
namespace {

constexpr int64_t kQuarter = 900;

int32_t localOffset(int64_t unixSeconds) {
    time_t t = static_cast<time_t>(unixSeconds);
    struct tm local {};
    // A time the C library cannot turn into a calendar date is taken as UTC.
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int32_t>(local.tm_gmtoff);
}

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

int32_t WallClock::offsetAt(int64_t unixSeconds) {
    int64_t quarter = floorDiv(unixSeconds, kQuarter);
    Slot& slot = cache_[static_cast<uint64_t>(quarter) % cache_.size()];
    if (slot.quarter != quarter) {
        slot.quarter = quarter;
        slot.offset = localOffset(quarter * kQuarter);
        slot.uniform = localOffset(quarter * kQuarter + kQuarter - 1) == slot.offset;
    }
    return slot.uniform ? slot.offset : localOffset(unixSeconds);
}

int64_t WallClock::wallMillis(int64_t unixSeconds, int64_t nanoseconds) {
    return (unixSeconds + offsetAt(unixSeconds)) * 1000 + floorDiv(nanoseconds, 1000000);
}

int64_t WallClock::unixOfWallSeconds(int64_t wallSeconds) {
    // Two steps: the offset of the wall time read as UTC is at most one
    // change away from the right one, which the second step finds.
    const int64_t guess = wallSeconds - offsetAt(wallSeconds);
    return wallSeconds - offsetAt(guess);
}

}  // namespace mrv
