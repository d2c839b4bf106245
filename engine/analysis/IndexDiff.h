#pragma once
// What changed between two indexes: of one database, the run before the last
// against the last; or of two databases, by the paths of their entries
// relative to their included folders (a disk and its backup).
//
// An entry is added or removed by its path; a file whose size or date
// differs is changed (a folder's date changes with its content, so folders
// are only added or removed). Changes come in path order.
#include <cstdint>
#include <vector>

#include "analysis/IndexContents.h"

namespace mrv {

struct EntryChange {
    enum Kind { Added, Removed, Changed } kind = Added;
    Text path;  // relative to its included folder when roots were given, else as stored
    bool isFolder = false;
    int64_t oldSize = 0, newSize = 0;
    DateTime oldDate = 0, newDate = 0;
};

struct IndexDiff {
    std::vector<EntryChange> changes;
    int64_t added = 0, removed = 0, changed = 0;
};

// `beforeRoots` and `afterRoots`: the included folders (ending with "/")
// the paths are taken relative to; empty to compare whole paths.
IndexDiff diffIndexes(const IndexContents& before, const IndexContents& after, const std::vector<Text>& beforeRoots,
                      const std::vector<Text>& afterRoots);

}  // namespace mrv
