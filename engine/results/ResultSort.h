#pragma once
// Sort orders of the result list and of the catalogue grid's custom columns.
#include <cstdint>

#include "core/Text.h"
#include "results/ResultRow.h"
#include "search/MatchList.h"

namespace mrv {

// Sortable columns of the result list.
enum class ResultColumn { Name, Folder, Extension, Size, Date, Database };

// <0, 0, >0. Text columns ignore case in the collator's locale order; Size
// compares byte counts, Date date values.
int compareResultRows(const ResultRow& a, const ResultRow& b, ResultColumn column, const LineCollator& collator);

// The milliseconds a duration text stands for ("01m 05s 020ms" -> 65020):
// the 3 characters before "ms", and the 2 before "s ", "m ", "h " and "d "
// (only two also for three-digit days); a missing marker counts 0. The
// catalogue's "Time - Last Index" column sorts by this value; an empty text
// (never indexed) is 0 and sorts first.
int64_t durationTextMilliseconds(TextView text);

// The catalogue's "Dabase Size" column sorts by the hidden byte count, not by
// its text ("900 KB" before "1.2 MB").
inline int compareByteCounts(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace mrv
