#pragma once
// Dates of result rows as text: the locale's short date, then — unless the
// time of day is exactly 00:00:00 — a blank and the locale's time with
// seconds (ICU's medium time, which is what the desktop calls the long time:
// hours, minutes and seconds, no zone). The host may use its own formatter
// instead (the export functions take any DateTime -> Text function).
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "core/DateTime.h"
#include "core/Text.h"

namespace mrv {

using DateTextFn = std::function<Text(DateTime)>;

// One thread at a time (ICU's formats are not shared between threads).
class DateTextFormatter {
public:
    // `locale`: an ICU locale id; empty means the user's locale.
    explicit DateTextFormatter(const std::string& locale = {});
    ~DateTextFormatter();
    DateTextFormatter(const DateTextFormatter&) = delete;
    DateTextFormatter& operator=(const DateTextFormatter&) = delete;

    Text operator()(DateTime value) const;
    // The same text appended to `out`, without copies of the cached parts.
    void append(Text& out, DateTime value) const;
    Text dateOnly(DateTime value) const;
    Text timeOnly(DateTime value) const;

private:
    // Opened on first use: a search printing only paths never formats a
    // date, and opening the two formats costs half a millisecond.
    void* dateFormat() const;
    void* timeFormat() const;
    std::string locale_;
    mutable bool opened_ = false;
    mutable void* date_ = nullptr;  // ICU UDateFormat handles
    mutable void* time_ = nullptr;
    // Texts made already, by day and by millisecond of the day: a list of a
    // million rows has far fewer distinct days and times, and formatting
    // through ICU costs a microsecond or two each time.
    mutable std::unordered_map<int64_t, Text> days_, times_;
};

// True when the time of day rounds to 00:00:00.000.
bool isMidnight(DateTime value);

}  // namespace mrv
