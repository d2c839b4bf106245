#pragma once
// The criteria of one search, taken once when it starts; later changes to the
// panel do not reach a running search.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateTime.h"
#include "core/Text.h"
#include "search/ContentCriteria.h"
#include "search/LinePicker.h"

namespace mrv {

// A checked row of the database chooser: its title and its RealName.
struct SearchDatabase {
    Text Title;
    Text RealName;

    bool operator==(const SearchDatabase&) const = default;
};

struct SearchRequest {
    Text QueryText = u"*";       // "*" when the search box was empty
    bool CaseSensitive = false;  // case mode of the name query and its path words

    bool DateFilter = false;
    DateTime DateFrom = 0;  // whole days; both ends included
    DateTime DateTo = 0;

    bool SizeFilter = false;
    int64_t SizeMin = 0;  // bytes; both ends included
    int64_t SizeMax = 0;

    ContentCriteria content;  // content, music and photo tests of the file pass

    std::vector<SearchDatabase> Databases;  // in chooser order

    // ICU locale of the order of the match list; empty: the user's locale.
    std::string CollationLocale;
    // The host puts the matches in an order of its own (the desktop's search
    // keeps the best twenty): each database's list comes in reading order,
    // as the scan found it, without the collator's sort, which takes longer
    // than the scan when a short term matches a twentieth of a million
    // names. Lines the list holds twice come twice.
    bool Unordered = false;
    // With Unordered: a host that keeps only its best few matches picks
    // them as the scan goes (LinePicker.h), one picker per scan thread, and
    // the batch holds only what the pickers kept. None: every match.
    LinePickerMaker PickLines;

    // Swaps reversed ranges so that DateFrom <= DateTo and SizeMin <= SizeMax.
    void putRangesInOrder();
};

// The units beside the size boxes, by item index: "Bytes", "KB", "MB", "GB".
enum SizeUnitIndex : int { SizeBytes = 0, SizeKB = 1, SizeMB = 2, SizeGB = 3 };
int64_t sizeUnitFactor(int unitIndex);  // 1, 1024, 1048576, 1073741824 (unknown: 1)
// number x factor in signed 64-bit arithmetic; a product beyond the range
// stops at the largest (or smallest) value instead of wrapping around.
int64_t sizeInBytes(int64_t number, int unitIndex);

// Reads a size as typed on the command line: a whole number with an optional
// unit B, KB, MB or GB (any case, blanks allowed between). False for anything
// else.
bool parseSizeArgument(std::string_view text, int64_t& bytes);

}  // namespace mrv
