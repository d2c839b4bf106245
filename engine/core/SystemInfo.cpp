/*
 * Answers small questions about the machine through POSIX calls. A path's volume label comes from
 * resolving the path, finding its mount in the current table and asking volumeIdentity about that
 * mount's source.
 */
#include "core/SystemInfo.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/MountTable.h"

namespace mrv {
namespace {

std::string realPath(const std::string& p) {
    char buffer[PATH_MAX];
    return ::realpath(p.c_str(), buffer) ? std::string(buffer) : std::string();
}

}  // namespace

int64_t fileSizeProbe(const std::string& path) {
    struct stat st;
    // lstat is used, so a link reports its own size, not its target's.
    if (::lstat(path.c_str(), &st) != 0) return -1;
    return S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
}

Text volumeLabel(const std::string& path) {
    const std::string target = realPath(path);
    if (target.empty()) return {};
    const MountTable mounts = MountTable::current();
    const MountEntry* mount = mounts.mountOf(target);
    return mount ? fromFsName(volumeIdentity(mount->source).label) : Text();
}

Text computerName() {
    char buffer[257] = {};
    // One byte less than the zeroed buffer is passed, which leaves a NUL even when the name is cut
    // short.
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return {};
    return trimmed(fromUtf8(buffer));
}

Text defaultTitlePrefix() { return u"( " + computerName() + u" ) "; }

}  // namespace mrv
