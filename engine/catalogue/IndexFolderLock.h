#pragma once
// A lock of the databases folder (flock on the folder itself) that keeps the
// readers of a database's unpacked pair and the writers that replace it apart
// across processes: `morvane` and `mrv` share the folder, and their run
// states do not see each other. An index run holds it exclusively while it
// renames the new pair into place and packs it; a search holds it shared
// while it checks the pair against its pack and opens both files; so no
// reader ever opens an entry list with the folder table of another run.
// Held for milliseconds only, never during a walk or a whole search - but a
// holder can be stopped (SIGSTOP, a debugger, a frozen network file system),
// so a reader waits for it only so long (kReaderWait) and then gives up.
#include <chrono>
#include <functional>
#include <string>

namespace mrv {

class IndexFolderLock {
public:
    enum Mode { Shared, Exclusive };
    // How long a reader waits for the lock before it says it cannot read.
    static constexpr std::chrono::milliseconds kReaderWait{30000};
    static constexpr std::chrono::milliseconds kForever{0};
    static constexpr std::chrono::milliseconds kNoWait{-1};  // one try only

    // Waits for the lock, calling `beforeWaiting` first when it is held by
    // another; with a `limit` (not kForever) for that long at most, after
    // which held() is false. A folder that cannot be opened gives no lock
    // (and no error): the file operations that follow report the real
    // problem; held() is true then, as nothing keeps the caller waiting.
    IndexFolderLock(const std::string& databasesFolder, Mode mode, const std::function<void()>& beforeWaiting = {},
                    std::chrono::milliseconds limit = kForever);
    ~IndexFolderLock();
    IndexFolderLock(const IndexFolderLock&) = delete;
    IndexFolderLock& operator=(const IndexFolderLock&) = delete;

    bool held() const { return held_; }

    // Shared -> exclusive (or back), waiting as needed (with a `limit`, that
    // long at most: false when it ran out, and the lock is then given up).
    // Like every flock conversion it is not atomic: re-check what the shared
    // lock protected.
    bool change(Mode mode, std::chrono::milliseconds limit = kForever);

private:
    bool take(Mode mode, std::chrono::milliseconds limit);

    int fd_ = -1;
    bool held_ = false;
};

}  // namespace mrv
