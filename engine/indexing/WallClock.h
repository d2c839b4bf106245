#pragma once
// File times from UTC to the local wall clock, in milliseconds since
// 1970-01-01 00:00:00 local time, with the offset in force for that moment.
//
// The walk converts two times per entry; asking the C library each time takes
// its time-zone lock and rules walk, so offsets are cached per quarter hour
// (no zone changes its offset twice within 15 minutes). A quarter whose two
// ends have different offsets holds a change and is always asked directly.
// One cache per walking thread: not thread-safe.
#include <array>
#include <cstdint>

#include "core/DateTime.h"

namespace mrv {

class WallClock {
public:
    // Nanoseconds below a millisecond are dropped, as file times are taken to
    // millisecond precision.
    int64_t wallMillis(int64_t unixSeconds, int64_t nanoseconds);
    // Back: the Unix time whose local wall clock reads `wallSeconds` (an
    // index date), with the offset in force at that time. A wall time that
    // a change skips or repeats gets the offset in force just after it.
    int64_t unixOfWallSeconds(int64_t wallSeconds);

private:
    int32_t offsetAt(int64_t unixSeconds);
    struct Slot {
        int64_t quarter = INT64_MIN;
        int32_t offset = 0;
        bool uniform = false;
    };
    std::array<Slot, 4096> cache_{};
};

// The date-time value (days since 1899-12-30) of local wall-clock milliseconds.
inline DateTime dateTimeOfWallMillis(int64_t wallMillis) {
    return static_cast<double>(wallMillis) / 86400000.0 + 25569.0;
}

}  // namespace mrv
