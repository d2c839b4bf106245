#pragma once
// A lock of the databases folder (flock on the folder itself) that keeps the
// readers of a database's unpacked pair and the writers that replace it apart
// across processes: `morvane` and `mrv` share the folder, and their run
// states do not see each other. An index run holds it exclusively while it
// renames the new pair into place and packs it; a search holds it shared
// while it checks the pair against its pack and opens both files; so no
// reader ever opens an entry list with the folder table of another run.
// Held for milliseconds only, never during a walk or a whole search.
#include <functional>
#include <string>

namespace mrv {

class IndexFolderLock {
public:
    enum Mode { Shared, Exclusive };
    // Waits for the lock, calling `beforeWaiting` first when it is held by
    // another. A folder that cannot be opened gives no lock (and no error):
    // the file operations that follow report the real problem.
    IndexFolderLock(const std::string& databasesFolder, Mode mode, const std::function<void()>& beforeWaiting = {});
    ~IndexFolderLock();
    IndexFolderLock(const IndexFolderLock&) = delete;
    IndexFolderLock& operator=(const IndexFolderLock&) = delete;

    // Shared -> exclusive (or back), waiting as needed. Like every flock
    // conversion it is not atomic: re-check what the shared lock protected.
    void change(Mode mode);

private:
    int fd_ = -1;
};

}  // namespace mrv
