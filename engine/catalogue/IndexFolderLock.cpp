#include "catalogue/IndexFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace mrv {

namespace {

// How often a waiter with a limit tries again: flock cannot wait with a
// timeout, and a lock is held for milliseconds when its holder runs.
constexpr auto kRetry = std::chrono::milliseconds(10);

int lockOperation(IndexFolderLock::Mode mode) { return mode == IndexFolderLock::Exclusive ? LOCK_EX : LOCK_SH; }

}  // namespace

bool IndexFolderLock::take(Mode mode, std::chrono::milliseconds limit) {
    if (fd_ < 0) return held_ = true;
    if (limit == kForever) {
        int got;
        while ((got = ::flock(fd_, lockOperation(mode))) != 0 && errno == EINTR) {
        }
        return held_ = got == 0;
    }
    if (limit < std::chrono::milliseconds(0)) return held_ = ::flock(fd_, lockOperation(mode) | LOCK_NB) == 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (::flock(fd_, lockOperation(mode) | LOCK_NB) == 0) return held_ = true;
        if (errno != EWOULDBLOCK && errno != EINTR) return held_ = false;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kRetry);
    }
    ::flock(fd_, LOCK_UN);  // a failed conversion may have dropped the shared lock already
    return held_ = false;
}

IndexFolderLock::IndexFolderLock(const std::string& databasesFolder, Mode mode,
                                 const std::function<void()>& beforeWaiting, std::chrono::milliseconds limit)
    : fd_(::open(databasesFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0 && ::flock(fd_, lockOperation(mode) | LOCK_NB) == 0) {
        held_ = true;
        return;
    }
    if (beforeWaiting && fd_ >= 0) beforeWaiting();
    take(mode, limit);
}

IndexFolderLock::~IndexFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

bool IndexFolderLock::change(Mode mode, std::chrono::milliseconds limit) { return take(mode, limit); }

}  // namespace mrv
