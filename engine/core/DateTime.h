#pragma once
// Date-time values as the system holds them in memory: days since
// 1899-12-30 00:00 as a double, local time (whole part: date, fraction: time
// of day). Conversions to and from Unix times use the process's time zone.
#include <cstdint>
#include <string>

namespace mrv {

using DateTime = double;

DateTime nowDateTime();
// Local wall-clock date-time of a Unix time, and back (seconds, rounded to the
// nearest second).
DateTime dateTimeFromUnix(int64_t unixSeconds);
int64_t unixFromDateTime(DateTime value);

// The local wall clock read as if it were UTC: seconds since 1970-01-01 of the
// local date and time. Index entries store dates this way.
int64_t wallClockSeconds(DateTime value);
DateTime dateTimeFromWallClockSeconds(int64_t seconds);

struct CivilTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
CivilTime civilFromDateTime(DateTime value);
DateTime dateTimeFromCivil(const CivilTime& c);
DateTime datePart(DateTime value);  // midnight of the same day
DateTime timePart(DateTime value);  // fraction of the day
// ISO 8601 without a zone, for local times: "2010-04-22T15:04:05".
std::string isoDateTimeText(DateTime value);

// DOS date-time: bits 25-31 year-1980, 21-24 month, 16-20 day, 11-15 hour,
// 5-10 minute, 0-4 seconds/2. Dates before 1980 or after 2107 pack to 0.
// Written to files as a signed decimal, so the packed value is an int32.
int32_t packDosDateTime(DateTime value);
DateTime unpackDosDateTime(int32_t packed);
// False when the number holds no valid date (0, month 0, day 0, ...).
bool isValidDosDateTime(int32_t packed);

}  // namespace mrv
