#pragma once
// One folder of a catalogue as `ls -l` shows it, from the index alone: what
// the disk held at its last index run, also while it is unplugged.
#include <cstdint>
#include <vector>

#include "analysis/IndexContents.h"

namespace mrv {

struct BrowsedEntry {
    Text name;
    bool isFolder = false;
    int64_t size = 0;  // a folder's: 0, or with `sumFolders` what the index holds below it
    DateTime date = 0;
};

struct BrowsedFolder {
    Text path;  // ending with "/"
    std::vector<BrowsedEntry> entries;  // by name
};

struct BrowseOptions {
    bool recursive = false;   // the folder and every folder below it, each on its own
    bool sumFolders = false;  // folder sizes as the sum of the files below them
};

// The folders of the catalogue at `folder` (a path as stored, "/" at the
// end or not). False when the catalogue holds no such folder.
bool browseFolder(const IndexContents& index, TextView folder, const BrowseOptions& options,
                  std::vector<BrowsedFolder>& out);

}  // namespace mrv
