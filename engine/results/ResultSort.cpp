/*
 * Turns duration texts into milliseconds and compares two result rows by one column. Text columns
 * go through the collator, Size through compareByteCounts and Date by plain numeric order.
 */
#include "results/ResultSort.h"

namespace mrv {

namespace {

// The number written in the `count` characters before `at`; characters that
// are not digits count as nothing (a blank pad reads as 0).
int64_t digitsBefore(TextView text, size_t at, size_t count) {
    // The count is clamped so a marker near the start reads only what lies before it: "5ms" has
    // its marker at 1, so one digit is read.
    if (at < count) count = at;
    int64_t value = 0;
    for (size_t k = at - count; k < at; ++k) {
        const char16_t c = text[k];
        if (c >= u'0' && c <= u'9') value = value * 10 + (c - u'0');
    }
    return value;
}

// Only the first occurrence of a marker counts. For "01m 05s 020ms": "m " gives 1*60000, "s "
// gives 5*1000 and "ms" gives 20, which sum to 65020.
int64_t markerValue(TextView text, TextView marker, size_t count, int64_t factor) {
    const size_t at = text.find(marker);
    return at == TextView::npos ? 0 : digitsBefore(text, at, count) * factor;
}

}  // namespace

int64_t durationTextMilliseconds(TextView text) {
    return markerValue(text, u"ms", 3, 1) + markerValue(text, u"s ", 2, 1000) +
           markerValue(text, u"m ", 2, 60000) + markerValue(text, u"h ", 2, 3600000) +
           markerValue(text, u"d ", 2, 86400000);
}

int compareResultRows(const ResultRow& a, const ResultRow& b, ResultColumn column, const LineCollator& collator) {
    switch (column) {
    case ResultColumn::Name: return collator.compare(a.Name, b.Name);
    case ResultColumn::Folder: return collator.compare(a.Folder, b.Folder);
    case ResultColumn::Extension: return collator.compare(a.Extension, b.Extension);
    case ResultColumn::Size: return compareByteCounts(a.Size, b.Size);
    case ResultColumn::Date: return a.Date < b.Date ? -1 : (a.Date > b.Date ? 1 : 0);
    case ResultColumn::Database: return collator.compare(a.Database, b.Database);
    }
    // This is reached only for a column value outside the enumerators, which sorts as equal.
    return 0;
}

}  // namespace mrv
