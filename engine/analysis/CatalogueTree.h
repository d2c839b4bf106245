#pragma once
// The folders of one database's catalogue as a tree to open one folder at a
// time (a folder view of a disk that is on the shelf): made in one pass over
// the index, after which opening a folder costs only its own entries.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/IndexContents.h"

namespace mrv {

class CatalogueTree {
public:
    // The index must stay open while the tree is used (its entries are views
    // into it). `locale`: the ICU locale id folders are ordered by; empty
    // means the user's.
    explicit CatalogueTree(const IndexContents& index, const std::string& locale = {});

    // The folders the catalogue starts from: those with entries whose parent
    // has none (the included folders, as a rule), in folder order (below).
    const std::vector<Text>& roots() const { return roots_; }
    // The entries of a folder (path ending with "/"), in list order; empty
    // for a folder the catalogue holds nothing of.
    std::vector<IndexedEntry> entries(TextView folder) const;
    // Its subfolders' paths in the order a file manager shows them: the
    // locale's, case ignored, runs of digits as numbers ("disk 9" before
    // "disk 10"); names that order alike ("Patch", "patch") by their units.
    std::vector<Text> subfolders(TextView folder) const;
    // Whether it has any (no sorting).
    bool hasSubfolders(TextView folder) const;
    bool holds(TextView folder) const { return byFolder_.count(Text(folder)) != 0; }
    // The bytes of the files below a folder, at any depth (0 for a folder
    // the catalogue holds nothing of).
    int64_t totalBytes(TextView folder) const;

private:
    using Run = std::pair<uint32_t, uint32_t>;  // entries [first, second) of all_
    struct FolderEntries {
        std::vector<Run> runs;  // in list order; one, as a rule
        int64_t total = 0;      // bytes of the files below, at any depth
    };
    std::vector<IndexedEntry> all_;                       // in list order
    std::unordered_map<Text, FolderEntries> byFolder_;  // folder path -> its entries
    std::vector<Text> roots_;
    std::string locale_;
};

}  // namespace mrv
