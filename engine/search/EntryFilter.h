#pragma once
// Whether one index line is a match of a search: its name against the name
// query, its date and size against their ranges, its folder's path against
// the path words, and a folder the folder table knows (a row is never listed
// without its folder: every operation would take a bare name relative to the
// working folder). A damaged line (see IndexLineView) is never a match. The
// search's loop over the entry list, the query's tests and its fuzzer all
// call this, so the fast path is the tested path.
#include <cstdint>
#include <vector>

#include "core/Text.h"
#include "indexing/FolderTable.h"
#include "indexing/IndexEntry.h"
#include "search/NameQuery.h"
#include "search/SearchRequest.h"

namespace mrv {

class EntryFilter {
public:
    EntryFilter(const SearchRequest& request, EntryDateLayout layout);

    // What one thread reuses from line to line: the prepared name, and the
    // folder paths as the path words compare them, made once per folder.
    struct Scratch {
        Text prepared;
        std::vector<Text> paths;
        std::vector<uint8_t> pathReady;
    };

    enum class Verdict { Accepted, Rejected, WithoutFolder };
    Verdict test(TextView line, const FolderTable& folders, Scratch& scratch) const;
    bool accepts(TextView line, const FolderTable& folders, Scratch& scratch) const {
        return test(line, folders, scratch) == Verdict::Accepted;
    }

    // For a scan that skips lines: one text per group of the query that
    // every line the group accepts holds (in the case the name is compared
    // in); empty when a group has none, and then every line is to be tested.
    const std::vector<Text>& requiredRuns() const { return requiredRuns_; }
    bool caseSensitive() const { return caseSensitive_; }

private:
    bool rangesHold(IndexLineView line) const;
    const Text* comparablePath(size_t folder, const FolderTable& folders, Scratch& scratch) const;

    CompiledNameQuery query_;
    bool caseSensitive_ = false;
    bool dateFilter_ = false, sizeFilter_ = false;
    DateTime dateFrom_ = 0, dateTo_ = 0;
    int64_t sizeMin_ = 0, sizeMax_ = 0;
    EntryDateLayout layout_;
    std::vector<Text> requiredRuns_;
    bool everyName_ = false;  // some group takes every name ("*", "*.*") and has no path words
};

}  // namespace mrv
