#pragma once
// The desktop program holds an advisory lock on <program folder>/ini/
// .morvane.lock while it runs, so that `mrv` can refuse to change the
// catalogue or index files under it. The lock goes away with the process,
// also after a crash.
#include <string>

#include "core/AppPaths.h"
#include "core/Status.h"

namespace mrv {

std::string desktopLockPath(const AppPaths& paths);

// True while some process holds the desktop lock of this program folder.
bool desktopProgramRunning(const AppPaths& paths);

// Held by the desktop program for its whole run; released when destroyed.
class DesktopLock {
public:
    DesktopLock() = default;
    ~DesktopLock();
    DesktopLock(DesktopLock&& other) noexcept;
    DesktopLock& operator=(DesktopLock&& other) noexcept;
    DesktopLock(const DesktopLock&) = delete;
    DesktopLock& operator=(const DesktopLock&) = delete;

    bool held() const { return fd_ >= 0; }
    void release();

private:
    friend Status acquireDesktopLock(const AppPaths& paths, DesktopLock& lock);
    int fd_ = -1;
};

// Takes the lock (creating the file). Fails when another process holds it or
// the file cannot be made (a read-only program folder: the program then runs
// without the lock).
Status acquireDesktopLock(const AppPaths& paths, DesktopLock& lock);

}  // namespace mrv
