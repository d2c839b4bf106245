#pragma once
// Files that are the same by their index entries alone, across any set of
// databases: same size, or same name and size, or same name, size and
// date. Largest wasted space first, where a group of n copies of s bytes
// wastes (n - 1) x s. Folders take no part.
#include <cstdint>
#include <vector>

#include "analysis/IndexContents.h"
#include "analysis/IndexFingerprints.h"

namespace mrv {

enum class DuplicateKey { Size, NameSize, NameSizeDate };

// Views into the databases' index files: the IndexContents given must stay
// open while the groups are used (a million paths are not copied).
struct DuplicateFile {
    size_t database = 0;  // index into the list given
    TextView folder, name;
    DateTime date = 0;
    Text path() const { return Text(folder) + Text(name); }
};

struct DuplicateGroup {
    int64_t size = 0;    // of each copy
    int64_t wasted = 0;  // (copies - 1) x size
    std::vector<DuplicateFile> files;  // in database order, then list order
};

// Files smaller than `minSize` are left out (1 leaves out empty files, the
// most common and least useful duplicates).
std::vector<DuplicateGroup> findDuplicates(const std::vector<const IndexContents*>& databases, DuplicateKey key,
                                           int64_t minSize);

// Files whose contents are the same by their fingerprints (and sizes):
// `fingerprints[d]` belongs to `databases[d]`. Files without a fingerprint
// take no part; how many of them (at least `minSize` bytes) there were goes
// to `withoutFingerprint`. Same order of groups and files as above.
std::vector<DuplicateGroup> findContentDuplicates(const std::vector<const IndexContents*>& databases,
                                                  const std::vector<const IndexFingerprints*>& fingerprints,
                                                  int64_t minSize, int64_t& withoutFingerprint);

// The same grouping of rows a search found (the window's "Duplicates"):
// for each row the number of its group, or -1 when it has no duplicate;
// groups numbered from 0, largest wasted space first.
struct DuplicateRow {
    TextView name;
    int64_t size = 0;
    DateTime date = 0;
    bool isFolder = false;
};
struct RowGroups {
    std::vector<int64_t> groupOf;  // per row
    std::vector<int64_t> wasted;   // per group
};
RowGroups groupDuplicateRows(const std::vector<DuplicateRow>& rows, DuplicateKey key, int64_t minSize);
// The same by content: `prints[i]` is row i's fingerprint, or null when it
// has none (then it has no group). Equal fingerprints of other sizes are
// never one group.
RowGroups groupContentRows(const std::vector<DuplicateRow>& rows, const std::vector<const Fingerprint*>& prints,
                           int64_t minSize);

}  // namespace mrv
