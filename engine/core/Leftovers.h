#pragma once
// Temporary files left behind by a killed process (a crash, a power cut, a
// `kill -9` in the middle of an index run or an import).
#include <string>
#include <string_view>

namespace mrv {

// Removes from `folder` (ending with "/") the temporary files of AtomicFile
// (and libzip's) that no running process writes: AtomicFile's are locked
// while open, and libzip's are only made under the folder's own lock
// (IndexFolderLock.h), which this takes too. With a `prefix`, only names
// that start with it (one database's files). Returns how many were removed.
// Never follows a link and never touches any other file. With `wait` false
// it gives up at once when the folder's lock is held (by a writer that may
// be stopped): leftovers can wait for the next writer, a reader must not.
int removeLeftoverFiles(const std::string& folder, std::string_view prefix = {}, bool wait = true);

}  // namespace mrv
