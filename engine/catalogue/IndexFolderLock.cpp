#include "catalogue/IndexFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace mrv {

namespace {

void take(int fd, IndexFolderLock::Mode mode) {
    if (fd < 0) return;
    while (::flock(fd, mode == IndexFolderLock::Exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
    }
}

}  // namespace

IndexFolderLock::IndexFolderLock(const std::string& databasesFolder, Mode mode,
                                 const std::function<void()>& beforeWaiting)
    : fd_(::open(databasesFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (beforeWaiting && fd_ >= 0 &&
        ::flock(fd_, (mode == Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
        return;
    if (beforeWaiting && fd_ >= 0) beforeWaiting();
    take(fd_, mode);
}

IndexFolderLock::~IndexFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

void IndexFolderLock::change(Mode mode) { take(fd_, mode); }

}  // namespace mrv
