#pragma once
// The content box's phrase syntax: groups separated by "/" (any group may
// accept a file), phrases separated by blanks inside a group (all required).
// No wildcards: "*", "?", "<" and ">" are ordinary characters of a phrase.
//   "pizza cola"    -> one group: pizza AND cola
//   "pizza / cola"  -> two groups: pizza OR cola
//   "/ pizza"       -> an empty group first, which accepts every file
#include <vector>

#include "core/Text.h"

namespace mrv {

struct ContentQuery {
    // OR list of groups; each an AND list of phrases without blanks.
    std::vector<std::vector<Text>> groups;

    bool operator==(const ContentQuery&) const = default;
};

// Parses the content text. The text is trimmed but not lower-cased: case is
// handled by the scans.
ContentQuery parseContentQuery(TextView contentText);

}  // namespace mrv
