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
    // The index must stay open, where it is, while the tree is used: the
    // tree keeps where each folder's lines lie and reads them again when the
    // folder is opened. `locale`: the ICU locale id folders are ordered by;
    // empty means the user's.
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
    bool holds(TextView folder) const { return held(folder) != nullptr; }
    // The bytes of the files below a folder, at any depth (0 for a folder
    // the catalogue holds nothing of).
    int64_t totalBytes(TextView folder) const;

private:
    struct Run {
        size_t begin, end;  // units of the list: consecutive lines of one folder
    };
    struct Folder {
        uint32_t firstRun = 0, runCount = 0;  // in runs_; one run, as a rule
        bool hasSubfolders = false;
        int64_t total = 0;  // bytes of the files below, at any depth
    };
    const Folder* held(TextView folder) const;

    const IndexContents* index_;
    std::vector<Folder> folders_;                      // by the folder table's line
    std::vector<Run> runs_;                            // by folder, in list order within one
    std::unordered_map<TextView, uint32_t> byPath_;  // folder path (a view into the table) -> its line
    std::vector<Text> roots_;
    std::string locale_;
};

}  // namespace mrv
