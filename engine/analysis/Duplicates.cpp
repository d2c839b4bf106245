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
    uint32_t database, order;
};

}  // namespace

std::vector<DuplicateGroup> findDuplicates(const std::vector<const IndexContents*>& databases, DuplicateKey key,
                                           int64_t minSize) {
    std::vector<Candidate> all;
    for (size_t d = 0; d < databases.size(); ++d) {
        databases[d]->forEach([&](const IndexedEntry& e) {
            if (e.isFolder || e.size < minSize) return;
            all.push_back({e.size, e.date, e.name, e.folder, static_cast<uint32_t>(d), static_cast<uint32_t>(all.size())});
        });
    }
    const bool byName = key != DuplicateKey::Size;
    const bool byDate = key == DuplicateKey::NameSizeDate;
    // Dates compare to the second: the index keeps whole seconds.
    const auto second = [](DateTime d) { return std::llround(d * 86400.0); };
    const auto same = [&](const Candidate& a, const Candidate& b) {
        return a.size == b.size && (!byName || a.name == b.name) && (!byDate || second(a.date) == second(b.date));
    };
    std::sort(all.begin(), all.end(), [&](const Candidate& a, const Candidate& b) {
        if (a.size != b.size) return a.size > b.size;
        if (byName && a.name != b.name) return a.name < b.name;
        if (byDate && second(a.date) != second(b.date)) return second(a.date) < second(b.date);
        return a.order < b.order;  // database order, then list order
    });
    std::vector<DuplicateGroup> groups;
    size_t total = 0;  // files in groups, to make room once
    for (size_t i = 0; i < all.size();) {
        size_t j = i + 1;
        while (j < all.size() && same(all[i], all[j])) ++j;
        if (j - i >= 2) total += j - i;
        i = j;
    }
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
    std::stable_sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
        return a.wasted != b.wasted ? a.wasted > b.wasted : a.size > b.size;
    });
    return groups;
}

}  // namespace mrv
