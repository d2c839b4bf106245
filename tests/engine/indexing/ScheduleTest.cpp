/*
 * Covers the scheduling helpers with fixed clock values. advanceSchedule moves a due time to the
 * first step, counted from the old due time, that is not before now. It clamps month days and
 * leaves bad periods unchanged. markDueDatabases flags only scheduled rows whose start moment is
 * strictly before now, and only when nothing is running. The stop notice text follows whichever of
 * index and search is running.
 */
#include "indexing/Schedule.h"

#include <gtest/gtest.h>

#include "indexing/StopNotice.h"

namespace mrv {
namespace {

// Builds a DateTime from civil fields, with the time of day defaulting to midnight.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return dateTimeFromCivil(CivilTime{.year = y, .month = mo, .day = d, .hour = h, .minute = mi, .second = s});
}

// Formats as fixed-width text, so a mismatch prints a readable date instead of a raw number.
std::string show(DateTime v) {
    CivilTime c = civilFromDateTime(v);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                  c.second);
    return text;
}

// With due 2024-05-06 08:00, daily, and now 08:00:03, the steps are the 6th and the 7th at 08:00.
// The first one not before now is the 7th. A step equal to now is kept, and a late schedule jumps
// once past all missed steps. A clamped month day, such as Feb 29, then carries on to later
// months.
TEST(ScheduleAdvance, Table) {
    struct Case {
        const char* name;
        DateTime due;
        int32_t every, unit;
        DateTime now;
        const char* next;
    } cases[] = {
        {.name = "a day, indexed 3 s after due", .due = at(2024, 5, 6, 8), .every = 1, .unit = EveryDay,
         .now = at(2024, 5, 6, 8, 0, 3), .next = "2024-05-07 08:00:00"},
        {.name = "three days late: one jump", .due = at(2024, 5, 3, 8), .every = 1, .unit = EveryDay,
         .now = at(2024, 5, 6, 9, 30), .next = "2024-05-07 08:00:00"},
        {.name = "12 hours, a week late", .due = at(2024, 5, 1, 20), .every = 12, .unit = EveryHour,
         .now = at(2024, 5, 8, 10, 15), .next = "2024-05-08 20:00:00"},
        {.name = "30 minutes", .due = at(2024, 5, 6, 8), .every = 30, .unit = EveryMinute,
         .now = at(2024, 5, 6, 9, 10), .next = "2024-05-06 09:30:00"},
        {.name = "exactly on a step", .due = at(2024, 5, 6, 8), .every = 1, .unit = EveryHour,
         .now = at(2024, 5, 6, 10), .next = "2024-05-06 10:00:00"},
        {.name = "Jan 31 monthly to Feb 29", .due = at(2024, 1, 31, 7), .every = 1, .unit = EveryMonth,
         .now = at(2024, 2, 1), .next = "2024-02-29 07:00:00"},
        {.name = "then keeps the 29th", .due = at(2024, 1, 31, 7), .every = 1, .unit = EveryMonth,
         .now = at(2024, 3, 1), .next = "2024-03-29 07:00:00"},
        {.name = "Jan 31 monthly, common year", .due = at(2023, 1, 31, 7), .every = 1, .unit = EveryMonth,
         .now = at(2023, 2, 2), .next = "2023-02-28 07:00:00"},
        {.name = "every 3 months over a new year", .due = at(2023, 11, 30), .every = 3, .unit = EveryMonth,
         .now = at(2023, 12, 1), .next = "2024-02-29 00:00:00"},
        {.name = "not yet due: unchanged", .due = at(2024, 5, 6, 8), .every = 1, .unit = EveryDay,
         .now = at(2024, 5, 6, 7), .next = "2024-05-06 08:00:00"},
        {.name = "every 0: unchanged, no loop", .due = at(2024, 5, 6, 8), .every = 0, .unit = EveryDay,
         .now = at(2024, 6, 6), .next = "2024-05-06 08:00:00"},
        {.name = "negative every", .due = at(2024, 5, 6, 8), .every = -2, .unit = EveryHour,
         .now = at(2024, 6, 6), .next = "2024-05-06 08:00:00"},
        {.name = "unknown unit", .due = at(2024, 5, 6, 8), .every = 1, .unit = 4,
         .now = at(2024, 6, 6), .next = "2024-05-06 08:00:00"},
        {.name = "every minute, decades late", .due = at(1990, 1, 1), .every = 1, .unit = EveryMinute,
         .now = at(2024, 5, 6, 8, 0, 30), .next = "2024-05-06 08:01:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(show(advanceSchedule(c.due, c.every, c.unit, c.now)), c.next) << c.name;
    }
}

// Four rows, all starting with a stale mark, check that only scheduled rows whose start moment is
// strictly earlier than now get marked.
TEST(ScheduleTick, MarksExactlyTheDueScheduledRows) {
    Catalogue catalogue;
    RunState run;
    DateTime now = at(2024, 5, 6, 12);
    auto row = [](const char* rn, bool scheduled, DateTime date, DateTime time) {
        DatabaseEntry e;
        e.RealName = fromUtf8(rn);
        e.ScheduledDB = scheduled;
        e.StartDate = date;
        e.StartTime = time;
        e.CheckDBIndexNow = true;  // stale marks are cleared
        return e;
    };
    // The start moment takes the date from StartDate and the time from StartTime, giving
    // 2024-05-06 11:00, which is before 12:00 and so due.
    catalogue.append(row("due", true, at(2024, 5, 6, 23), at(1999, 1, 1, 11)));  // date of one, time of the other
    catalogue.append(row("future", true, at(2024, 5, 6), at(2024, 5, 6, 13)));
    catalogue.append(row("unscheduled", false, at(2020, 1, 1), at(2020, 1, 1)));
    catalogue.append(row("equal", true, now, now));  // not strictly later
    EXPECT_EQ(markDueDatabases(catalogue, run, now), 1);
    EXPECT_TRUE(run.ScheduledRun.load());
    std::vector<bool> marks;
    for (const DatabaseEntry& e : catalogue.rows()) marks.push_back(e.CheckDBIndexNow);
    EXPECT_EQ(marks, (std::vector<bool>{true, false, false, false}));

    // Nothing happens while a search or an index run is in progress.
    run.ScheduledRun = false;
    run.SearchRunning = true;
    // While a search is running, no row is marked and ScheduledRun stays false, even one second
    // later.
    EXPECT_EQ(markDueDatabases(catalogue, run, now + 1), 0);
    EXPECT_FALSE(run.ScheduledRun.load());
}

// Index running wins over search running. With neither running, the text passed in is returned as
// it is.
TEST(StopNotice, IndexTextWinsOverSearch) {
    RunState run;
    EXPECT_EQ(stopNoticeText(run, kStopNoticeDefault), u"Please, Stop Index");
    run.SearchRunning = true;
    EXPECT_EQ(stopNoticeText(run, u"x"), u"Stop Search, Please");
    run.IndexRunning = true;
    EXPECT_EQ(stopNoticeText(run, u"x"), u"Stop Index, Please");
    run.SearchRunning = false;
    run.IndexRunning = false;
    EXPECT_EQ(stopNoticeText(run, u"Stop Index, Please"), u"Stop Index, Please");  // keeps its last text
}

}  // namespace
}  // namespace mrv
