#include "core/Leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/AtomicFile.h"

namespace mrv {

int removeLeftoverFiles(const std::string& folder, std::string_view prefix, bool wait) {
    // libzip's temporary files are not locked while it writes them; their
    // writers hold the folder's own lock (IndexFolderLock), so wait for it.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return 0;
    if (!wait) {
        if (::flock(folderFd, LOCK_EX | LOCK_NB) != 0) {
            ::close(folderFd);
            return 0;
        }
    } else {
        while (::flock(folderFd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return 0;
    }
    std::vector<std::string> candidates;
    while (const dirent* d = ::readdir(dir)) {
        const std::string_view name = d->d_name;
        if (name.starts_with(prefix) && isTemporaryFileName(name)) candidates.emplace_back(name);
    }
    int removed = 0;
    for (const std::string& name : candidates) {
        const std::string path = folder + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        // A writer holds its temporary file locked until it is renamed.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);  // and with it the folder's lock
    return removed;
}

}  // namespace mrv
