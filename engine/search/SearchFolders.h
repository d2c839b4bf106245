#pragma once
// The folder table of one database as the search holds it: the `FolderTable`
// read from <RealName>.prt and, for path words without case mode, each path
// lower-cased once (not once per entry).
#include <string>
#include <vector>

#include "core/Status.h"
#include "core/Text.h"
#include "indexing/FolderTable.h"

namespace mrv {

class SearchFolders {
public:
    // Reads the table; with `lowerCopies` also keeps each path lower-cased.
    // A missing or unreadable file leaves the table empty and returns the
    // reason.
    Status load(const std::string& path, bool lowerCopies);
    void clear();

    const FolderTable& table() const { return table_; }
    // The path stored for the number text; nullptr when the table has none.
    const Text* path(TextView number) const { return table_.find(number); }
    // The path as the path words are compared: lower-cased when loaded with
    // lowerCopies, else as stored.
    const Text* comparablePath(TextView number) const;

private:
    FolderTable table_;
    std::vector<Text> lowered_;
};

}  // namespace mrv
