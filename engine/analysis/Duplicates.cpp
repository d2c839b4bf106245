/*
 * Finds groups of files that are equal by a key: size, name and size, name, size and date, or size
 * and fingerprint. Each entry point sorts its files so that equal ones lie side by side, then
 * takes every run of two or more as a group. findDuplicates and findContentDuplicates read the
 * entries of index files across databases and build DuplicateGroup lists through groupsOfRuns.
 * groupDuplicateRows and groupContentRows work on a search's rows and give a group number per row
 * through groupRuns. KeyOrder gives both the sort order and the equality test, which must agree
 * for runs to hold all equal files.
 */
#include "analysis/Duplicates.h"

#include <algorithm>
#include <cmath>

namespace mrv {

namespace {

// One file as the sort sees it: 48 bytes, views into the databases' index
// files (which stay open meanwhile), so a million files cost 48 MB.
struct Candidate {
    int64_t size;
    DateTime date;
    TextView name, folder;
    // `order` is the file's place in the combined list as it was built, running on across
    // databases. It breaks ties in the sort.
    uint32_t database, order;
};

}  // namespace

namespace {

// Whether two files are the same by the key, and an order that keeps such
// files together.
struct KeyOrder {
    DuplicateKey key;
    // Scales by 86400, as from days to seconds, and rounds to whole seconds, so 0.5 gives 43200.
    // Two dates are equal when they round to the same second.
    static int64_t second(DateTime d) { return std::llround(d * 86400.0); }
    bool byName() const { return key != DuplicateKey::Size; }
    bool byDate() const { return key == DuplicateKey::NameSizeDate; }
    bool same(int64_t sa, TextView na, DateTime da, int64_t sb, TextView nb, DateTime db) const {
        return sa == sb && (!byName() || na == nb) && (!byDate() || second(da) == second(db));
    }
    // Larger files first; then by name and date.
    bool before(int64_t sa, TextView na, DateTime da, int64_t sb, TextView nb, DateTime db) const {
        // before() is false both ways exactly when same() is true, so a sort by before() puts
        // every file that same() joins next to each other.
        if (sa != sb) return sa > sb;
        if (byName() && na != nb) return na < nb;
        if (byDate() && second(da) != second(db)) return second(da) < second(db);
        return false;
    }
};

// Rows in `order` that `same` joins, side by side, as groups of two or
// more, the largest waste first.
template <typename Same>
RowGroups groupRuns(const std::vector<uint32_t>& order, const std::vector<DuplicateRow>& rows, Same same) {
    struct Found {
        size_t from, to;
        int64_t wasted;
    };
    std::vector<Found> found;
    // Each file is compared with the first of its run. For example, three 100-byte copies make a
    // run of j - i = 3 and waste 2 × 100 = 200.
    for (size_t i = 0; i < order.size();) {
        size_t j = i + 1;
        while (j < order.size() && same(order[i], order[j])) ++j;
        if (j - i >= 2) found.push_back({i, j, static_cast<int64_t>(j - i - 1) * rows[order[i]].size});
        i = j;
    }
    // The sort is stable, so groups that waste the same keep the sort's order, larger files first.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.wasted > b.wasted; });
    RowGroups out;
    // Rows in no group keep -1, including folders and files below minSize.
    out.groupOf.assign(rows.size(), -1);
    for (size_t g = 0; g < found.size(); ++g) {
        out.wasted.push_back(found[g].wasted);
        for (size_t i = found[g].from; i < found[g].to; ++i) out.groupOf[order[i]] = static_cast<int64_t>(g);
    }
    return out;
}

// The files of sorted `all` that `same` joins, side by side, as groups of
// two or more, the largest waste first.
template <typename Entry, typename Same>
std::vector<DuplicateGroup> groupsOfRuns(const std::vector<Entry>& all, Same same) {
    std::vector<DuplicateGroup> groups;
    size_t total = 0;  // files in groups, to make room once
    for (size_t i = 0; i < all.size();) {
        size_t j = i + 1;
        while (j < all.size() && same(all[i], all[j])) ++j;
        if (j - i >= 2) total += j - i;
        i = j;
    }
    // Each group has at least two files, so there are at most total / 2 groups.
    groups.reserve(total / 2);
    for (size_t i = 0; i < all.size();) {
        size_t j = i + 1;
        while (j < all.size() && same(all[i], all[j])) ++j;
        if (j - i >= 2) {
            DuplicateGroup g;
            g.size = all[i].size;
            g.wasted = static_cast<int64_t>(j - i - 1) * g.size;
            for (size_t k = i; k < j; ++k)
                g.files.push_back({all[k].database, all[k].folder, all[k].name, all[k].date});
            groups.push_back(std::move(g));
        }
        i = j;
    }
    // Ties are broken by size: two 200-byte copies (waste 200) come before three 100-byte copies
    // (also 200).
    std::stable_sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
        return a.wasted != b.wasted ? a.wasted > b.wasted : a.size > b.size;
    });
    return groups;
}

}  // namespace

RowGroups groupDuplicateRows(const std::vector<DuplicateRow>& rows, DuplicateKey key, int64_t minSize) {
    const KeyOrder k{key};
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < rows.size(); ++i)
        if (!rows[i].isFolder && rows[i].size >= minSize) order.push_back(i);
    // The sort is stable, so rows that the key makes equal keep their row order within a group.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return k.before(rows[a].size, rows[a].name, rows[a].date, rows[b].size, rows[b].name, rows[b].date);
    });
    return groupRuns(order, rows, [&](uint32_t a, uint32_t b) {
        return k.same(rows[a].size, rows[a].name, rows[a].date, rows[b].size, rows[b].name, rows[b].date);
    });
}

RowGroups groupContentRows(const std::vector<DuplicateRow>& rows, const std::vector<const Fingerprint*>& prints,
                           int64_t minSize) {
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < rows.size(); ++i)
        if (!rows[i].isFolder && rows[i].size >= minSize && i < prints.size() && prints[i]) order.push_back(i);
    const auto same = [&](uint32_t a, uint32_t b) { return rows[a].size == rows[b].size && *prints[a] == *prints[b]; };
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (rows[a].size != rows[b].size) return rows[a].size > rows[b].size;
        // Sorting by size and then by print keeps equal sizes with equal prints side by side, as
        // `same` needs.
        return *prints[a] < *prints[b];
    });
    return groupRuns(order, rows, same);
}

std::vector<DuplicateGroup> findDuplicates(const std::vector<const IndexContents*>& databases, DuplicateKey key,
                                           int64_t minSize) {
    std::vector<Candidate> all;
    for (size_t d = 0; d < databases.size(); ++d) {
        databases[d]->forEach([&](const IndexedEntry& e) {
            if (e.isFolder || e.size < minSize) return;
            // all.size() is read before push_back, so each file gets its place in `all`.
            all.push_back({e.size, e.date, e.name, e.folder, static_cast<uint32_t>(d), static_cast<uint32_t>(all.size())});
        });
    }
    const KeyOrder k{key};
    const auto same = [&](const Candidate& a, const Candidate& b) {
        return k.same(a.size, a.name, a.date, b.size, b.name, b.date);
    };
    // std::sort is not stable; the `order` tie-break gives the same result on every run.
    std::sort(all.begin(), all.end(), [&](const Candidate& a, const Candidate& b) {
        if (k.before(a.size, a.name, a.date, b.size, b.name, b.date)) return true;
        if (k.before(b.size, b.name, b.date, a.size, a.name, a.date)) return false;
        return a.order < b.order;  // database order, then list order
    });
    return groupsOfRuns(all, same);
}

std::vector<DuplicateGroup> findContentDuplicates(const std::vector<const IndexContents*>& databases,
                                                  const std::vector<const IndexFingerprints*>& fingerprints,
                                                  int64_t minSize, int64_t& withoutFingerprint) {
    struct Content {
        int64_t size;
        Fingerprint print;
        DateTime date;
        TextView name, folder;
        uint32_t database, order;
    };
    std::vector<Content> all;
    // Reset first. Only files of at least minSize that lack a fingerprint are counted.
    withoutFingerprint = 0;
    for (size_t d = 0; d < databases.size(); ++d) {
        size_t position = 0;
        databases[d]->forEach([&](const IndexedEntry& e) {
            const size_t at = position++;
            if (e.isFolder || e.size < minSize) return;
            // `at` counts folders as well, because fingerprints are matched to entries by their
            // place in the list.
            if (!fingerprints[d]->at(at)) {
                ++withoutFingerprint;
                return;
            }
            all.push_back({e.size, fingerprints[d]->prints[at], e.date, e.name, e.folder, static_cast<uint32_t>(d),
                           static_cast<uint32_t>(all.size())});
        });
    }
    // The size takes part in the key: equal fingerprints of different
    // lengths are never one content.
    const auto same = [](const Content& a, const Content& b) { return a.size == b.size && a.print == b.print; };
    std::sort(all.begin(), all.end(), [](const Content& a, const Content& b) {
        if (a.size != b.size) return a.size > b.size;
        if (a.print != b.print) return a.print < b.print;
        return a.order < b.order;
    });
    return groupsOfRuns(all, same);
}

}  // namespace mrv
