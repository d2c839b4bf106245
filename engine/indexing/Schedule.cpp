/*
 * Works out a database's due time from its start date and start time, moves it past the end of an
 * index run in steps of minutes, hours, days or calendar months, and marks due rows in the
 * catalogue. Whole-interval steps are counted in integer milliseconds, so the step count comes
 * from one exact division. Both marking entry points share markRows, which sets ScheduledRun, so
 * the index run then picks rows by CheckDBIndexNow instead of Active.
 */
#include "indexing/Schedule.h"

#include <algorithm>
#include <cmath>

#include "catalogue/DatabaseEntry.h"

namespace mrv {
namespace {

constexpr int64_t kMsPerDay = 86400000;

int64_t toMillis(DateTime value) { return std::llround(value * static_cast<double>(kMsPerDay)); }
DateTime fromMillis(int64_t ms) { return static_cast<double>(ms) / static_cast<double>(kMsPerDay); }

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

DateTime scheduleDueTime(DateTime startDate, DateTime startTime) {
    return datePart(startDate) + timePart(startTime);
}

DateTime addCalendarMonths(DateTime value, int32_t months) {
    CivilTime c = civilFromDateTime(value);
    int64_t index = static_cast<int64_t>(c.year) * 12 + (c.month - 1) + months;
    // Floor division, so negative month indexes work: index -1 gives year -1 and month 12.
    int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
    c.year = static_cast<int>(year);
    c.month = static_cast<int>(index - year * 12) + 1;
    // Clamps the day: Jan 31 plus one month gives Feb 28, or Feb 29 in a leap year.
    c.day = std::min(c.day, daysInMonth(c.year, c.month));
    return dateTimeFromCivil(c);
}

DateTime advanceSchedule(DateTime due, int32_t every, int32_t timeEvery, DateTime now) {
    if (every <= 0 || timeEvery < EveryMinute || timeEvery > EveryMonth) return due;
    if (!(now > due)) return due;
    if (timeEvery == EveryMonth) {
        // Each step starts from the previous step's (clamped) date. Bounded:
        // one step per month between the old due time and now.
        DateTime next = due;
        do {
            next = addCalendarMonths(next, every);
        } while (now > next);
        return next;
    }
    // Indexed by timeEvery 0 to 2; months were handled above.
    static const int64_t unitMs[] = {60000, 3600000, kMsPerDay};
    const int64_t interval = every * unitMs[timeEvery];
    const int64_t start = toMillis(due), until = toMillis(now);
    // The smallest k >= 1 with start + k * interval >= now.
    int64_t k = (until - start + interval - 1) / interval;
    // Rounding to milliseconds can make until equal start, which would give k = 0.
    if (k < 1) k = 1;
    return fromMillis(start + k * interval);
}

namespace {

template <typename Due>
int markRows(Catalogue& catalogue, RunState& run, Due isDue) {
    // Leaves every row untouched while a search or index run is going.
    if (run.SearchRunning.load() || run.IndexRunning.load()) return 0;
    int marked = 0;
    for (int i = 0; i < catalogue.size(); ++i) {
        const DatabaseEntry& row = catalogue.at(i);
        const bool due = isDue(row);
        if (due) ++marked;
        if (row.CheckDBIndexNow != due)
            catalogue.update(row.RealName, [due](DatabaseEntry& e) { e.CheckDBIndexNow = due; });
    }
    if (marked > 0) run.ScheduledRun.store(true);
    return marked;
}

}  // namespace

int markDueDatabases(Catalogue& catalogue, RunState& run, DateTime now) {
    return markRows(catalogue, run, [now](const DatabaseEntry& row) {
        return row.ScheduledDB && now > scheduleDueTime(row.StartDate, row.StartTime);
    });
}

int markDatabases(Catalogue& catalogue, RunState& run, const std::vector<Text>& realNames) {
    return markRows(catalogue, run, [&](const DatabaseEntry& row) {
        return std::find(realNames.begin(), realNames.end(), row.RealName) != realNames.end();
    });
}

}  // namespace mrv
