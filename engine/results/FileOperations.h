#pragma once
// Copying, moving and deleting found files and folders on the disk; the
// result list itself is never changed by them. A folder is handled as its
// whole tree. Symbolic links are copied and removed as links and never
// followed, so no operation reaches outside the tree it was given.
//
// An entry that cannot be handled is skipped and noted (path and reason);
// the others go on. A move never loses its source: within one file system
// it is a rename, otherwise the source is removed only after all of it was
// copied. Copying or moving a folder into itself or below itself is refused.
#include <string>
#include <vector>

namespace mrv {

struct FileOpItem {
    std::string path;  // full path, file-system bytes, without a final "/"
    bool folder = false;
};

struct FileOpReport {
    int done = 0;                       // items handled completely
    std::vector<std::string> failures;  // "path: reason", UTF-8
};

// Copies each item to `targetFolder` + its last name, replacing a file of
// that name; a folder's tree is merged into a folder of that name.
void copyEntries(const std::vector<FileOpItem>& items, const std::string& targetFolder, FileOpReport& report);
// As copy, then the source is gone.
void moveEntries(const std::vector<FileOpItem>& items, const std::string& targetFolder, FileOpReport& report);
// Deletes files and whole folder trees permanently (not to the trash).
void deleteEntries(const std::vector<FileOpItem>& items, FileOpReport& report);

}  // namespace mrv
