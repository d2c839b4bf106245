/*
 * Turns DateTime day counts into locale text through two ICU formats, opened together on first use
 * and closed by the destructor. A value is split into a day number and a millisecond within that
 * day, and each formatted part is cached in a map under that number, so repeated days or times
 * skip ICU. append writes the date, then a blank and the time unless isMidnight holds.
 */
#include "results/DateText.h"

#include <unicode/udat.h>

#include <algorithm>
#include <cmath>

namespace mrv {

namespace {

// Subtracting this and multiplying by 86 400 000 gives ICU's millisecond count: 25569.5 becomes 43
// 200 000.
constexpr double kUnixEpochDays = 25569.0;

UDateFormat* openFormat(UDateFormatStyle timeStyle, UDateFormatStyle dateStyle, const char* locale) {
    UErrorCode status = U_ZERO_ERROR;
    // The value is a local wall-clock time: format it as UTC so no zone
    // or daylight-saving shift applies a second time.
    static const UChar utc[] = {u'U', u'T', u'C', 0};
    UDateFormat* f = udat_open(timeStyle, dateStyle, locale, utc, 3, nullptr, 0, &status);
    if (U_FAILURE(status)) {
        // A failed open yields null, and format then returns empty text.
        if (f) udat_close(f);
        return nullptr;
    }
    return f;
}

Text format(void* f, DateTime value) {
    if (f == nullptr) return Text();
    const UDate ms = std::round((value - kUnixEpochDays) * 86400000.0);
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = udat_format(static_cast<UDateFormat*>(f), ms, buffer, 128, nullptr, &status);
    if (U_FAILURE(status) || n <= 0) return Text();
    return Text(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(std::min<int32_t>(n, 128)));
}

}  // namespace

DateTextFormatter::DateTextFormatter(const std::string& locale) : locale_(locale) {}

void* DateTextFormatter::dateFormat() const {
    if (!opened_) {
        opened_ = true;
        // A null locale id makes ICU use its default locale.
        const char* id = locale_.empty() ? nullptr : locale_.c_str();
        date_ = openFormat(UDAT_NONE, UDAT_SHORT, id);
        time_ = openFormat(UDAT_MEDIUM, UDAT_NONE, id);
    }
    return date_;
}

void* DateTextFormatter::timeFormat() const {
    // Called only so that both formats are opened.
    dateFormat();
    return time_;
}

DateTextFormatter::~DateTextFormatter() {
    if (date_) udat_close(static_cast<UDateFormat*>(date_));
    if (time_) udat_close(static_cast<UDateFormat*>(time_));
}

namespace {

// Caches stay small: past this many texts they start again.
constexpr size_t kCachedTexts = 100000;

template <typename OpenFormat>
const Text& cached(std::unordered_map<int64_t, Text>& cache, int64_t key, OpenFormat f, DateTime value) {
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
    // Clearing wholesale invalidates earlier references, so callers copy or append the result at
    // once.
    if (cache.size() >= kCachedTexts) cache.clear();
    return cache.emplace(key, format(f(), value)).first->second;
}

int64_t millisOf(DateTime value) { return static_cast<int64_t>(std::llround((value - kUnixEpochDays) * 86400000.0)); }

// Rounds toward minus infinity: floorDiv(-1, 86400000) is -1, so a time before day zero gets the
// previous day and a positive millisecond of day.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

Text DateTextFormatter::dateOnly(DateTime value) const {
    return cached(days_, floorDiv(millisOf(value), 86400000), [this] { return dateFormat(); }, value);
}

Text DateTextFormatter::timeOnly(DateTime value) const {
    const int64_t ms = millisOf(value);
    // Always in [0, 86 400 000).
    return cached(times_, ms - floorDiv(ms, 86400000) * 86400000, [this] { return timeFormat(); }, value);
}

Text DateTextFormatter::operator()(DateTime value) const {
    Text out;
    append(out, value);
    return out;
}

void DateTextFormatter::append(Text& out, DateTime value) const {
    const int64_t ms = millisOf(value);
    const int64_t day = floorDiv(ms, 86400000);
    out += cached(days_, day, [this] { return dateFormat(); }, value);
    if (!isMidnight(value)) {
        out += u' ';
        out += cached(times_, ms - day * 86400000, [this] { return timeFormat(); }, value);
    }
}

bool isMidnight(DateTime value) {
    // A fraction such as .9999999999 rounds to 86 400 000 and counts as midnight too.
    const double ms = std::round((value - std::floor(value)) * 86400000.0);
    return ms == 0.0 || ms == 86400000.0;
}

}  // namespace mrv
