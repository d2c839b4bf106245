#pragma once
// Advisory locks (flock) of a program folder; each goes away with its
// process, also after a crash.
//
// - The desktop program holds <program folder>/ini/.morvane.lock while it
//   runs, so that `mrv` can refuse to change the catalogue or index files
//   under it.
// - An `mrv` command that changes the catalogue or index files holds
//   ini/.mrv.lock from before it reads the catalogue to its end, so two such
//   commands run one after the other: otherwise two `mrv add` at once could
//   each write back the catalogue without the other's database, and two
//   `mrv index` runs would write the same index files at once.
#include <functional>
#include <string>

#include "core/AppPaths.h"
#include "core/Status.h"

namespace mrv {

std::string desktopLockPath(const AppPaths& paths);

// True while some process holds the desktop lock of this program folder.
bool desktopProgramRunning(const AppPaths& paths);

// One held lock; released when destroyed.
class ProgramLock {
public:
    ProgramLock() = default;
    ~ProgramLock();
    ProgramLock(ProgramLock&& other) noexcept;
    ProgramLock& operator=(ProgramLock&& other) noexcept;
    ProgramLock(const ProgramLock&) = delete;
    ProgramLock& operator=(const ProgramLock&) = delete;

    bool held() const { return fd_ >= 0; }
    void release();

private:
    friend Status acquireDesktopLock(const AppPaths& paths, ProgramLock& lock);

std::string changeLockPath(const AppPaths& paths);

// Takes the change lock (creating the program's folders and the file),
// waiting while another command holds it; `beforeWaiting` runs once when it
// must wait. Where the program folder itself does not exist yet, succeeds
// without a lock.
Status acquireChangeLock(const AppPaths& paths, ProgramLock& lock, const std::function<void()>& beforeWaiting = {});
    friend Status acquireChangeLock(const AppPaths& paths, ProgramLock& lock, const std::function<void()>& beforeWaiting);
    int fd_ = -1;
};

// Takes the lock (creating the file). Fails when another process holds it or
// the file cannot be made (a read-only program folder: the program then runs
// without the lock).
Status acquireDesktopLock(const AppPaths& paths, ProgramLock& lock);

std::string changeLockPath(const AppPaths& paths);

// Takes the change lock (creating the program's folders and the file),
// waiting while another command holds it; `beforeWaiting` runs once when it
// must wait. Where the program folder itself does not exist yet, succeeds
// without a lock.
Status acquireChangeLock(const AppPaths& paths, ProgramLock& lock, const std::function<void()>& beforeWaiting = {});

}  // namespace mrv
