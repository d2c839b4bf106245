#include "core/WriteTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "core/AtomicFile.h"

namespace mrv {
namespace {

// As the kernel: more links than this in a row are taken for a loop.
constexpr int kMaxLinks = 40;

const char* kindOf(mode_t mode) {
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

Status resolveWriteTarget(const std::string& path, std::string& target) {
    target = path;
    for (int links = 0;; ++links) {
        // What the name leads to, in the message when it is not the name.
        const std::string what = target == path ? path : path + " (which leads to " + target + ")";
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            if (errno == ENOENT) return Status::success();  // a new name; a missing folder shows when it is made
            return Status::failure("cannot write " + what + ": " + systemErrorText(errno));
        }
        if (S_ISREG(st.st_mode)) return Status::success();
        if (S_ISDIR(st.st_mode))
            return Status::failure("cannot write " + what + ": it is a folder; name a file to write, such as " +
                                   target + (target.ends_with('/') ? "" : "/") + "disks.exp");
        if (!S_ISLNK(st.st_mode))
            return Status::failure("cannot write " + what + ": it is " + kindOf(st.st_mode) +
                                   ", which would be replaced; name a regular file or a new one");
        if (links == kMaxLinks)
            return Status::failure("cannot write " + path + ": its symbolic links lead round in a loop");
        char link[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), link, sizeof link);
        if (n < 0 || n == static_cast<ssize_t>(sizeof link))
            return Status::failure("cannot write " + what + ": its link cannot be read (" +
                                   systemErrorText(n < 0 ? errno : ENAMETOOLONG) + ")");
        const std::string to(link, static_cast<size_t>(n));
        // A relative link is relative to the folder the link lies in.
        const size_t slash = target.rfind('/');
        target = to.starts_with('/') || slash == std::string::npos ? to : target.substr(0, slash + 1) + to;
    }
}

}  // namespace mrv
