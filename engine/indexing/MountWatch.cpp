#include "indexing/MountWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "catalogue/Catalogue.h"
#include "catalogue/DatabaseOptions.h"
#include "indexing/VolumeRecord.h"

namespace mrv {

MountWatch::MountWatch() : fd_(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) { acknowledge(); }

MountWatch::~MountWatch() {
    if (fd_ >= 0) ::close(fd_);
}

bool MountWatch::wait(int timeoutMs) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLPRI, 0};
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & (POLLPRI | POLLERR));
}

void MountWatch::acknowledge() {
    if (fd_ < 0) return;
    // The mark is cleared by reading the table again from its start.
    char buffer[4096];
    ::lseek(fd_, 0, SEEK_SET);
    while (::read(fd_, buffer, sizeof buffer) > 0) {
    }
}

std::vector<Text> PluggedDisks::cameOnline(const AppPaths& paths, const Catalogue& catalogue,
                                           const MountTable& mounts) {
    std::vector<Text> out;
    std::map<Text, bool> now;
    for (const DatabaseEntry& e : catalogue.rows()) {
        if (!readDatabaseOptions(paths, e.RealName).indexWhenPlugged) continue;
        const bool online = checkIncludedFolders(paths, e.RealName, e.Include, mounts).online();
        now[e.RealName] = online;
        const auto before = online_.find(e.RealName);
        // A database whose option was turned on while its disk was there
        // waits for the next plugging in.
        if (looked_ && online && before != online_.end() && !before->second) out.push_back(e.RealName);
    }
    online_ = std::move(now);
    looked_ = true;
    return out;
}

}  // namespace mrv
