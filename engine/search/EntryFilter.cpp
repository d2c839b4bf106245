/*
 * Decides whether one index line matches a search. The constructor orders any reversed bounds,
 * sets the every-name shortcut and collects one required run per group. test() splits the line
 * into number and name, prepares the name once, and tries the groups in order. Ranges are checked
 * only after a group's name patterns match. The folder is looked up at most once per line, and
 * folder paths are made comparable once per folder in the caller's Scratch.
 */
#include "search/EntryFilter.h"

#include <algorithm>
#include <cmath>

namespace mrv {

EntryFilter::EntryFilter(const SearchRequest& request, EntryDateLayout layout)
    : query_(NameQuery::parse(request.QueryText, request.CaseSensitive)), caseSensitive_(request.CaseSensitive),
      dateFilter_(request.DateFilter), sizeFilter_(request.SizeFilter), dateFrom_(request.DateFrom),
      dateTo_(request.DateTo), sizeMin_(request.SizeMin), sizeMax_(request.SizeMax), layout_(layout) {
    // Bounds given backwards still filter: from 200 to 100 becomes 100 to 200.
    if (dateFrom_ > dateTo_) std::swap(dateFrom_, dateTo_);
    if (sizeMin_ > sizeMax_) std::swap(sizeMin_, sizeMax_);
    // If any group takes every name and has no path words, that group accepts whatever passes the
    // ranges and the folder check. So test() can skip preparing the name.
    for (size_t g = 0; g < query_.groupCount(); ++g)
        everyName_ = everyName_ || (query_.takesEveryName(g) && !query_.groupHasPathWords(g));
    for (size_t g = 0; g < query_.groupCount(); ++g) {
        const Text run = query_.longestPlainRun(g);
        // One group without a plain run means no text is common to every accepted line. The list
        // is emptied so that requiredRuns() asks for every line to be tested.
        if (run.empty()) {
            requiredRuns_.clear();
            return;
        }
        requiredRuns_.push_back(run);
    }
}

bool EntryFilter::rangesHold(IndexLineView line) const {
    if (!dateFilter_ && !sizeFilter_) return true;
    IndexLineFields f;
    if (!line.fields(f)) return false;
    if (sizeFilter_) {
        int64_t size = 0;
        if (!parseInt64(f.sizeText, size) || size < sizeMin_ || size > sizeMax_) return false;
    }
    if (dateFilter_) {
        int64_t field = 0;
        DateTime value = 0;
        if (!parseInt64(f.dateText, field) || !dateTimeOfIndexDate(field, layout_, value)) return false;
        // The fraction is dropped, so a value of 45000.75 is compared as 45000 against both
        // inclusive bounds.
        const double day = std::floor(value);
        if (day < dateFrom_ || day > dateTo_) return false;
    }
    return true;
}

const Text* EntryFilter::comparablePath(size_t folder, const FolderTable& folders, Scratch& scratch) const {
    // The cache is sized to the folder table. A table of another size resets it, so no stale path
    // from a different table is ever used.
    if (scratch.paths.size() != folders.size()) {
        scratch.paths.assign(folders.size(), Text());
        scratch.pathReady.assign(folders.size(), 0);
    }
    if (!scratch.pathReady[folder]) {
        scratch.paths[folder] = Text(folders.pathAt(folder));
        if (!caseSensitive_) lowerInPlace(scratch.paths[folder]);
        scratch.pathReady[folder] = 1;
    }
    return &scratch.paths[folder];
}

EntryFilter::Verdict EntryFilter::test(TextView line, const FolderTable& folders, Scratch& scratch) const {
    const IndexLineView view(line);
    TextView number, name;
    if (!view.numberAndName(number, name)) return Verdict::Rejected;  // damaged: no entry
    if (everyName_) {
        // No name to prepare: only the ranges and the folder decide.
        if (!rangesHold(view)) return Verdict::Rejected;
        return folders.contains(number) ? Verdict::Accepted : Verdict::WithoutFolder;
    }
    prepareEntryName(name, caseSensitive_, scratch.prepared);
    size_t folder = FolderTable::npos;
    bool folderLooked = false;
    for (size_t g = 0; g < query_.groupCount(); ++g) {
        if (!query_.patternsMatch(g, scratch.prepared)) continue;
        // Ranges do not depend on the group, so the first group whose name matches decides them
        // for all groups.
        if (!rangesHold(view)) return Verdict::Rejected;  // the same for every group
        if (!query_.groupHasPathWords(g))
            return folders.contains(number) ? Verdict::Accepted : Verdict::WithoutFolder;
        // Path words need the folder's line (its path, made comparable once).
        if (!folderLooked) {
            // The lookup is done lazily and only once, however many groups have path words.
            folder = folders.indexOf(number);
            folderLooked = true;
        }
        if (folder != FolderTable::npos && query_.pathWordsMatch(g, *comparablePath(folder, folders, scratch)))
            return Verdict::Accepted;
    }
    return Verdict::Rejected;
}

}  // namespace mrv
