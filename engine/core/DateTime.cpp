/*
 * Converts a date-time held as a double, whole days plus a fraction of a day, to and from calendar
 * fields, Unix seconds, the packed DOS form and ISO 8601 text. Calendar fields go through the two
 * day-count helpers, offset so that 0.0 lies 25569 days before 1970-01-01. The Unix conversions
 * read the value as local time, the wall-clock ones as seconds without a time zone.
 */
#include "core/DateTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace mrv {
namespace {

// 1970-01-01 as a date-time value.
constexpr double kUnixEpochDays = 25569.0;
constexpr int64_t kMsPerDay = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back
// (H. Hinnant's civil-date algorithms).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Example: 1970-03-01 has m 3, era 4, yoe 370, doy 0 and doe 135139, giving 4 * 146097 +
    // 135139 - 719468 = 59, the days of January and February.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

}  // namespace

CivilTime civilFromDateTime(DateTime value) {
    // Rounded to whole milliseconds first; a negative remainder moves into the day before, so
    // -0.25 gives day -1 at 18:00.
    int64_t totalMs = std::llround(value * static_cast<double>(kMsPerDay));
    int64_t days = totalMs / kMsPerDay;
    int64_t ms = totalMs % kMsPerDay;
    if (ms < 0) { ms += kMsPerDay; --days; }
    CivilTime c;
    civilFromDays(days - static_cast<int64_t>(kUnixEpochDays), c.year, c.month, c.day);
    c.hour = static_cast<int>(ms / 3600000);
    c.minute = static_cast<int>(ms / 60000 % 60);
    c.second = static_cast<int>(ms / 1000 % 60);
    c.millisecond = static_cast<int>(ms % 1000);
    return c;
}

// The fields are not checked; the time of day becomes the fraction, so 12:00 adds 0.5.
DateTime dateTimeFromCivil(const CivilTime& c) {
    int64_t days = daysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day)) +
                   static_cast<int64_t>(kUnixEpochDays);
    double fraction = (c.hour * 3600000.0 + c.minute * 60000.0 + c.second * 1000.0 + c.millisecond) /
                      static_cast<double>(kMsPerDay);
    return static_cast<double>(days) + fraction;
}

// floor, not truncation: for -0.25 the date is -1.0 and the time 0.75.
DateTime datePart(DateTime value) { return std::floor(value); }
DateTime timePart(DateTime value) { return value - std::floor(value); }

DateTime dateTimeFromUnix(int64_t unixSeconds) {
    time_t t = static_cast<time_t>(unixSeconds);
    struct tm tm {};
    // When localtime_r fails, the seconds are converted as UTC.
    if (!localtime_r(&t, &tm)) return kUnixEpochDays + static_cast<double>(unixSeconds) / 86400.0;
    CivilTime c{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
    return dateTimeFromCivil(c);
}

int64_t unixFromDateTime(DateTime value) {
    CivilTime c = civilFromDateTime(value);
    struct tm tm {};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    // Milliseconds of 500 or more round the second up; tm_isdst -1 lets mktime decide daylight
    // saving.
    tm.tm_sec = c.second + (c.millisecond >= 500 ? 1 : 0);
    tm.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&tm));
}

DateTime nowDateTime() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    // The nanoseconds are cut to whole milliseconds.
    return dateTimeFromUnix(ts.tv_sec) + (ts.tv_nsec / 1000000) / static_cast<double>(kMsPerDay);
}

int64_t wallClockSeconds(DateTime value) {
    // nearbyint rounds a tie of exactly half a second to the even number.
    return static_cast<int64_t>(std::nearbyint((value - kUnixEpochDays) * 86400.0));
}

DateTime dateTimeFromWallClockSeconds(int64_t seconds) {
    // The inverse of wallClockSeconds, with no time zone either way.
    return static_cast<double>(seconds) / 86400.0 + kUnixEpochDays;
}

int32_t packDosDateTime(DateTime value) {
    CivilTime c = civilFromDateTime(value);
    // The year takes seven bits, from 1980 (0) to 2107 (127); outside that range the result is 0.
    // Seconds are stored halved, so 45 becomes 22 and unpacks as 44.
    if (c.year < 1980 || c.year > 2107) return 0;
    uint32_t packed = (static_cast<uint32_t>(c.year - 1980) << 25) | (static_cast<uint32_t>(c.month) << 21) |
                      (static_cast<uint32_t>(c.day) << 16) | (static_cast<uint32_t>(c.hour) << 11) |
                      (static_cast<uint32_t>(c.minute) << 5) | static_cast<uint32_t>(c.second / 2);
    return static_cast<int32_t>(packed);
}

bool isValidDosDateTime(int32_t packed) {
    auto p = static_cast<uint32_t>(packed);
    unsigned month = (p >> 21) & 0xF, day = (p >> 16) & 0x1F;
    unsigned hour = (p >> 11) & 0x1F, minute = (p >> 5) & 0x3F, sec2 = p & 0x1F;
    // Only the field ranges are checked: day 31 passes in any month.
    return month >= 1 && month <= 12 && day >= 1 && hour <= 23 && minute <= 59 && sec2 <= 29;
}

DateTime unpackDosDateTime(int32_t packed) {
    // An invalid value gives 0.0, the date-time zero.
    if (!isValidDosDateTime(packed)) return 0.0;
    auto p = static_cast<uint32_t>(packed);
    CivilTime c{static_cast<int>((p >> 25) + 1980), static_cast<int>((p >> 21) & 0xF),
                static_cast<int>((p >> 16) & 0x1F), static_cast<int>((p >> 11) & 0x1F),
                static_cast<int>((p >> 5) & 0x3F), static_cast<int>((p & 0x1F) * 2), 0};
    return dateTimeFromCivil(c);
}

std::string isoDateTimeText(DateTime value) {
    const CivilTime t = civilFromDateTime(value);
    // Negative or five-digit years go through snprintf; the fast path below handles four digits
    // only.
    if (t.year < 0 || t.year > 9999) {
        char text[48];
        const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day,
                                    t.hour, t.minute, t.second);
        return std::string(text, static_cast<size_t>(n > 0 ? n : 0));
    }
    // Written digit by digit: an export of a million rows writes a million.
    std::string text = "0000-00-00T00:00:00";
    const auto two = [&](size_t at, int v) {
        text[at] = static_cast<char>('0' + v / 10 % 10);
        text[at + 1] = static_cast<char>('0' + v % 10);
    };
    // The year is written as two pairs: 1234 writes "12" then "34".
    two(0, t.year / 100);
    two(2, t.year % 100);
    two(5, t.month);
    two(8, t.day);
    two(11, t.hour);
    two(14, t.minute);
    two(17, t.second);
    return text;
}

}  // namespace mrv
