#pragma once
// Scheduled re-indexing: the due time of a database, its advance after an
// index run, and the timer tick that marks due databases.
#include <cstdint>
#include <vector>

#include "catalogue/Catalogue.h"
#include "core/DateTime.h"
#include "core/RunState.h"

namespace mrv {

// The due time: the date part of StartDate plus the time-of-day part of
// StartTime, local time.
DateTime scheduleDueTime(DateTime startDate, DateTime startTime);

// The due time after an index run that ended at `now`: when `due` is in the
// past, the first point at or after now that lies a whole number (1 or more)
// of intervals after it; otherwise `due` itself. One interval is `every`
// minutes, hours, days or calendar months (`timeEvery` 0 to 3); months add to
// the previous step's date and clamp the day to the month's length (Jan 31,
// Feb 29, Mar 29, ...). An interval of 0 or less, or an unknown unit, leaves
// the due time as it is: it must never loop.
DateTime advanceSchedule(DateTime due, int32_t every, int32_t timeEvery, DateTime now);

// The date with `months` calendar months added, the day clamped.
DateTime addCalendarMonths(DateTime value, int32_t months);

// The schedule tick (every 5 s, main thread): while no search and no index run
// is in progress, marks CheckDBIndexNow on exactly the scheduled databases
// whose due time has passed (now strictly later) and clears it on the rest.
// Returns the number marked; when it is not 0, ScheduledRun is set and the
// caller starts the index run (IndexBuilder::tmrScheduledTimer does both).
int markDueDatabases(Catalogue& catalogue, RunState& run, DateTime now);
// The same for the named databases (a disk plugged in): marks those of the
// catalogue, clears the rest; 0 while a search or an index run is in progress.
int markDatabases(Catalogue& catalogue, RunState& run, const std::vector<Text>& realNames);

}  // namespace mrv
