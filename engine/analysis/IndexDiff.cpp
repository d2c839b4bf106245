/*
 * Turns each index into a path-sorted list of items, with paths cut to the longest root that holds
 * them, and walks the two lists together as a merge. A path only in the first list is removed and
 * a path only in the second is added. A path in both is changed when its kind differs, or, for two
 * files, when the size or the rounded second of the date differs. Changes come out in path order
 * because both lists are sorted.
 */
#include "analysis/IndexDiff.h"

#include <algorithm>
#include <cmath>

namespace mrv {

namespace {

struct Item {
    Text path;
    bool isFolder;
    int64_t size;
    DateTime date;
};

// The entries with their paths, relative to the longest root that holds
// them (whole where none does), in path order.
std::vector<Item> items(const IndexContents& index, const std::vector<Text>& roots) {
    std::vector<Item> out;
    index.forEach([&](const IndexedEntry& e) {
        TextView folder = e.folder;
        size_t cut = 0;
        for (const Text& r : roots)
            if (r.size() > cut && folder.starts_with(r)) cut = r.size();
        Text path(folder.substr(cut));
        path += e.name;
        out.push_back({std::move(path), e.isFolder, e.size, e.date});
    });
    // A stable sort keeps list order among equal paths, so unique below keeps the first-listed
    // item of each path.
    std::stable_sort(out.begin(), out.end(), [](const Item& a, const Item& b) { return a.path < b.path; });
    // A path listed twice (a folder included twice) counts once.
    out.erase(std::unique(out.begin(), out.end(), [](const Item& a, const Item& b) { return a.path == b.path; }),
              out.end());
    return out;
}

// Scales the date by 86400 and rounds to whole seconds, so dates less than half a second apart
// compare equal; 0.5 gives 43200.
int64_t second(DateTime d) { return std::llround(d * 86400.0); }

}  // namespace

IndexDiff diffIndexes(const IndexContents& before, const IndexContents& after, const std::vector<Text>& beforeRoots,
                      const std::vector<Text>& afterRoots) {
    const std::vector<Item> a = items(before, beforeRoots), b = items(after, afterRoots);
    IndexDiff diff;
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        // Once one side is used up, the sign forces the other side's rest: 1 makes each remaining
        // item of b an addition, and -1 makes each remaining item of a a removal.
        const int c = i == a.size() ? 1 : j == b.size() ? -1 : a[i].path.compare(b[j].path);
        if (c < 0) {
            diff.changes.push_back({EntryChange::Removed, a[i].path, a[i].isFolder, a[i].size, 0, a[i].date, 0});
            ++diff.removed;
            ++i;
        } else if (c > 0) {
            diff.changes.push_back({EntryChange::Added, b[j].path, b[j].isFolder, 0, b[j].size, 0, b[j].date});
            ++diff.added;
            ++j;
        } else {
            const bool files = !a[i].isFolder && !b[j].isFolder;
            // Two folders, or a file and a folder of the same path, differ only by kind. The
            // change reports the after path with both sizes and dates.
            if (a[i].isFolder != b[j].isFolder ||
                (files && (a[i].size != b[j].size || second(a[i].date) != second(b[j].date)))) {
                diff.changes.push_back(
                    {EntryChange::Changed, b[j].path, b[j].isFolder, a[i].size, b[j].size, a[i].date, b[j].date});
                ++diff.changed;
            }
            ++i;
            ++j;
        }
    }
    return diff;
}

}  // namespace mrv
