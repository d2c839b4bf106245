#include "core/Leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "core/AtomicFile.h"

namespace mrv {

int removeLeftoverFiles(const std::string& folder, std::string_view prefix) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    std::vector<std::string> candidates;
    while (const dirent* d = ::readdir(dir)) {
        const std::string_view name = d->d_name;
        if (name.starts_with(prefix) && isTemporaryFileName(name)) candidates.emplace_back(name);
    }
    ::closedir(dir);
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
    return removed;
}

}  // namespace mrv
