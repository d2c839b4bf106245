#pragma once
// One database: one row of the catalogue and one 16-line block of
// Databases.ini. The field names are the keys of the catalogue file.
#include <cstdint>

#include "core/DateTime.h"
#include "core/Text.h"

namespace mrv {

struct DatabaseEntry {
    bool Active = false;       // selected for the next manual index run
    Text NameDatabase;         // the title, trimmed
    Text Include;              // folders to index, each followed by ";"
    Text Exclude;              // folders to leave out, each followed by ";"; may be empty
    int32_t TotalItems = 0;    // files and folders found by the last index run
    Text SizeText = u"0";      // shown size: "0" until the first index run, then the size text
    Text TimeIndex;            // duration text of the last index run, empty before it
    DateTime LastUpdate = 0;   // when the index was last written (or the entry made)
    bool UpdateDB = false;     // stored and carried along; nothing acts on it
    bool ScheduledDB = false;  // re-index on a schedule
    int32_t Every = 0;         // schedule interval length, in the unit of TimeEvery
    int32_t TimeEvery = 0;     // 0 minutes, 1 hours, 2 days, 3 months
    DateTime StartDate = 0;    // its date part: date of the next scheduled run
    DateTime StartTime = 0;    // its time-of-day part: time of the next scheduled run
    Text RealName;             // 13 letters a-y: identity and stem of the index files
    int64_t SizeDatabase = 0;  // bytes of the packed index file after the last run
    bool CheckDBIndexNow = false;  // due for its scheduled run now; not stored

    bool operator==(const DatabaseEntry&) const = default;
};

// Units of TimeEvery, in the order of the editor's drop-down list.
enum TimeEveryUnit : int32_t { EveryMinute = 0, EveryHour = 1, EveryDay = 2, EveryMonth = 3 };

}  // namespace mrv
