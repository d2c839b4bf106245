/*
 * Takes and probes advisory flock locks on files in the program's ini folder. acquireDesktopLock
 * and acquireChangeLock each first release whatever the ProgramLock held, then open the lock file
 * (creating it) and store its descriptor in the lock only once flock succeeds. The lock lasts
 * until release(), destruction or a move onto it. The desktop lock is tried once without waiting,
 * while the change lock waits for its holder.
 */
#include "catalogue/ProgramLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/DataFileOpen.h"

namespace mrv {

// paths.ini ends in a slash, so this names .morvane.lock inside ini/.
std::string desktopLockPath(const AppPaths& paths) { return paths.ini + ".morvane.lock"; }

std::string changeLockPath(const AppPaths& paths) { return paths.ini + ".mrv.lock"; }

bool desktopProgramRunning(const AppPaths& paths) {
    int fd = openDataFile(desktopLockPath(paths), O_RDONLY);
    if (fd < 0) return false;  // never started here, or the folder is gone
    // A shared probe conflicts only with the program's exclusive lock, so two
    // commands probing at once do not see each other.
    bool running = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return running;
}

ProgramLock::~ProgramLock() { release(); }

// The source is left at -1, so only one object ever closes the descriptor.
ProgramLock::ProgramLock(ProgramLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

ProgramLock& ProgramLock::operator=(ProgramLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void ProgramLock::release() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the flock
    // Resetting to -1 lets the destructor and move assignment call this again after an explicit
    // release.
    fd_ = -1;
}

Status acquireDesktopLock(const AppPaths& paths, ProgramLock& lock) {
    // Released first, so even a failed call leaves the caller with no lock rather than the old
    // one.
    lock.release();
    std::string path = desktopLockPath(paths);
    int fd = openDataFile(path, O_RDWR | O_CREAT);
    if (fd < 0)
        return Status::failure("cannot create " + path + ": " + dataFileErrorText(errno) +
                               "; mrv cannot tell that the program is running");
    // LOCK_NB: a second desktop program fails at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Status::failure("another Morvane program is running on " + paths.program);
        return Status::failure("cannot lock " + path + ": " + std::strerror(err));
    }
    lock.fd_ = fd;
    return Status::success();
}

Status acquireChangeLock(const AppPaths& paths, ProgramLock& lock, const std::function<void()>& beforeWaiting) {
    lock.release();
    paths.createFolders();
    std::string path = changeLockPath(paths);
    int fd = openDataFile(path, O_RDWR | O_CREAT);
    // No program folder yet: nothing to protect until the command makes it.
    if (fd < 0 && errno == ENOENT) return Status::success();
    if (fd < 0) return Status::failure("cannot create " + path + ": " + dataFileErrorText(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Only a lock held by another runs beforeWaiting; other flock errors still try the
        // blocking call.
        if (errno == EWOULDBLOCK && beforeWaiting) beforeWaiting();
        int got;
        // A signal interrupting the wait retries it rather than failing.
        while ((got = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (got != 0) {
            int err = errno;
            ::close(fd);
            return Status::failure("cannot lock " + path + ": " + std::strerror(err));
        }
    }
    lock.fd_ = fd;
    return Status::success();
}

}  // namespace mrv
