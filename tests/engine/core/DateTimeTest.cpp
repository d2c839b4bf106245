/*
 * These tests treat a DateTime as a count of days with the time of day as its fraction, and check
 * its conversions to and from civil fields, Unix seconds in the local zone, zone-free wall-clock
 * seconds and packed DOS date-times. Most expectations are built with at() rather than written as
 * raw numbers.
 */
#include <gtest/gtest.h>

#include "core/DateTime.h"

namespace mrv {
namespace {

// Omitted time fields default to midnight, so a three-argument call gives a whole day number.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return dateTimeFromCivil(CivilTime{.year = y, .month = mo, .day = d, .hour = h, .minute = mi, .second = s});
}

// The first case fixes where the count is zero, the Unix epoch falls 25569 whole days later, and
// noon adds 0.5. The civil round trip uses a leap day late in the evening, so a fraction close to
// 1 must not roll into the next day.
TEST(DateTimeTest, DaysSince1899) {
    EXPECT_DOUBLE_EQ(at(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(at(1970, 1, 1), 25569.0);
    EXPECT_DOUBLE_EQ(at(2000, 1, 1, 12), 36526.5);
    CivilTime c = civilFromDateTime(at(2024, 2, 29, 23, 59, 58));
    EXPECT_EQ(c.year, 2024);
    EXPECT_EQ(c.month, 2);
    EXPECT_EQ(c.day, 29);
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.minute, 59);
    EXPECT_EQ(c.second, 58);
}

TEST(DateTimeTest, UnixTimesAreLocal) {
    // The tests run in Europe/Berlin: one hour ahead of UTC in winter, two in summer.
    EXPECT_DOUBLE_EQ(dateTimeFromUnix(0), at(1970, 1, 1, 1));
    // 1720000000 s is 19907 days and 35200 s, that is 09:46:40 UTC; the two-hour summer offset
    // gives 11:46:40, and unixFromDateTime has to take the same offset off again.
    EXPECT_DOUBLE_EQ(dateTimeFromUnix(1720000000), at(2024, 7, 3, 11, 46, 40));
    EXPECT_EQ(unixFromDateTime(at(2024, 7, 3, 11, 46, 40)), 1720000000);
}

// wallClockSeconds counts from day 25569 with no zone shift. It rounds to nearest and keeps the
// rounding symmetric about zero: 0.4 s gives 0, 1.6 s gives 2, and -1.6 s gives -2.
TEST(DateTimeTest, WallClockSecondsRoundToNearest) {
    EXPECT_EQ(wallClockSeconds(at(1970, 1, 1)), 0);
    EXPECT_EQ(wallClockSeconds(at(1970, 1, 2)), 86400);
    EXPECT_EQ(wallClockSeconds(25569.0 + 0.4 / 86400.0), 0);
    EXPECT_EQ(wallClockSeconds(25569.0 + 1.6 / 86400.0), 2);
    EXPECT_EQ(wallClockSeconds(25569.0 - 1.6 / 86400.0), -2);
    EXPECT_DOUBLE_EQ(dateTimeFromWallClockSeconds(86400), 25570.0);
}

TEST(DateTimeTest, DosDateTimePacking) {
    DateTime value = at(2024, 3, 15, 10, 30, 45);
    int32_t packed = packDosDateTime(value);
    // The fields expected here are the year less 1980 (2024 gives 44), then month, day, hour and
    // minute, with the seconds halved in the low five bits (45 gives 22).
    EXPECT_EQ(static_cast<uint32_t>(packed), (44u << 25) | (3u << 21) | (15u << 16) | (10u << 11) | (30u << 5) | 22u);
    // Odd seconds come back even.
    EXPECT_DOUBLE_EQ(unpackDosDateTime(packed), at(2024, 3, 15, 10, 30, 44));
    // Years from 2044 on set the top bit: the number is written negative.
    EXPECT_LT(packDosDateTime(at(2100, 1, 1)), 0);
    // 2100 - 1980 = 120 sets bit 31, so this round trip shows that unpacking reads the value as
    // unsigned.
    EXPECT_DOUBLE_EQ(unpackDosDateTime(packDosDateTime(at(2100, 1, 1))), at(2100, 1, 1));
    EXPECT_DOUBLE_EQ(unpackDosDateTime(packDosDateTime(at(1980, 1, 1))), at(1980, 1, 1));
    EXPECT_DOUBLE_EQ(unpackDosDateTime(packDosDateTime(at(2107, 12, 31, 23, 59, 58))), at(2107, 12, 31, 23, 59, 58));
}

TEST(DateTimeTest, DosDateTimeOutOfRangeAndInvalid) {
    // Times outside the range the format can hold pack to 0. A packed 0 is reported invalid and
    // unpacks to 0.0.
    EXPECT_EQ(packDosDateTime(at(1979, 12, 31, 23, 59, 59)), 0);
    EXPECT_EQ(packDosDateTime(at(2108, 1, 1)), 0);
    EXPECT_FALSE(isValidDosDateTime(0));
    EXPECT_DOUBLE_EQ(unpackDosDateTime(0), 0.0);
    EXPECT_TRUE(isValidDosDateTime(packDosDateTime(at(2000, 6, 1))));
}

}  // namespace
}  // namespace mrv
