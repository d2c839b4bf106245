/*
 * Moves a file, link or folder into a trash on its own disk by renaming it, so nothing is copied.
 * moveToTrash trims closing slashes, requires a full path that lstat can see, then uses the home
 * trash when the data home is on the entry's device. Otherwise it climbs to the mount point and
 * uses a sticky shared .Trash/<uid>, else a .Trash-<uid> of the user's own. trashFolders makes
 * each trash with its files and info folders before trashInto is called. trashInto reserves a name
 * by creating its info file, renames the entry beside it, and removes that info file whenever a
 * later step fails.
 */
#include "results/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/AtomicFile.h"
#include "core/Text.h"

namespace mrv {

namespace {

std::string quoted(const std::string& path) { return quotedUtf8(fromFsName(path)); }

std::string parentOf(const std::string& path) {
    // For "/a" the slash is at 0, which gives "/"; for "/a/b" it gives "/a".
    const size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The mount point of the file system that holds `path`: the highest folder
// above it on the same device.
std::string topFolderOf(const std::string& path, dev_t device) {
    std::string top = parentOf(path);
    // Climbs while the parent is on the same device; e.g. /mnt/usb/x/f with /mnt on the root
    // device gives /mnt/usb. A parent that cannot be stat'd also ends the climb.
    while (top != "/") {
        const std::string up = parentOf(top);
        struct stat st {};
        if (::stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
        top = up;
    }
    return top;
}

// A folder of the user's own for a trash: made 0700 when missing; one that
// is a link or someone else's is not used.
bool ownFolder(const std::string& folder, unsigned uid) {
    // EEXIST lets an existing folder through, but lstat does not follow links, so a link to a
    // folder fails S_ISDIR and is refused.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid;
}

bool trashFolders(const std::string& trash, unsigned uid) {
    return ownFolder(trash, uid) && ownFolder(trash + "/files", uid) && ownFolder(trash + "/info", uid);
}

std::string percentEncoded(const std::string& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        // Only '/' and the unreserved characters stay; other bytes, UTF-8 and line feeds included,
        // become %XX (a space gives %20), so Path stays on one line.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Local time with no zone, e.g. 2000-01-02T03:04:05, which fits the 32-byte buffer.
std::string deletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reserves a name in `trash` with its info file, renames the entry into
// files/ under it; `shownPath` is what the Path key records.
Status trashInto(const std::string& trash, const std::string& path, const std::string& shownPath) {
    const std::string name = path.substr(path.rfind('/') + 1);
    // Built once, so every numbered try records the same text.
    const std::string info = "[Trash Info]\nPath=" + percentEncoded(shownPath) + "\nDeletionDate=" + deletionDate() + "\n";
    // Try 1 uses the bare name; later tries use "name.2" up to "name.9999".
    for (int n = 1; n < 10000; ++n) {
        const std::string trashedName = n == 1 ? name : name + "." + std::to_string(n);
        const std::string infoPath = trash + "/info/" + trashedName + ".trashinfo";
        // O_EXCL fails with EEXIST when the name is taken, so two movers never reserve the same
        // name; that case moves on to the next number.
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Status::failure("cannot move " + quoted(path) + " to the trash: cannot write " + quoted(infoPath) +
                                   ": " + systemErrorText(errno));
        }
        const bool written = writeAll(fd, info);
        // Saved before close, which may change errno.
        const int writeError = errno;
        ::close(fd);
        if (!written) {
            ::unlink(infoPath.c_str());
            return Status::failure("cannot move " + quoted(path) + " to the trash: cannot write " + quoted(infoPath) +
                                   ": " + systemErrorText(writeError));
        }
        const std::string target = trash + "/files/" + trashedName;
        struct stat st {};
        // The name is taken in files/ though its info file was missing: the new info file is
        // dropped and the next number is tried.
        if (::lstat(target.c_str(), &st) == 0) {  // a leftover without its info file
            ::unlink(infoPath.c_str());
            continue;
        }
        if (::rename(path.c_str(), target.c_str()) != 0) {
            const int error = errno;
            ::unlink(infoPath.c_str());
            return Status::failure("cannot move " + quoted(path) + " to the trash: " + systemErrorText(error));
        }
        return Status::success();
    }
    return Status::failure("cannot move " + quoted(path) + " to the trash: too many entries of that name in " +
                           quoted(trash));
}

}  // namespace

TrashPlaces TrashPlaces::current() {
    TrashPlaces p;
    p.uid = ::getuid();
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, and HOME's default is used instead.
    if (xdg && xdg[0] == '/') {
        p.dataHome = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        p.dataHome = std::string(home) + "/.local/share";
    }
    return p;
}

Status moveToTrash(const std::string& given, const TrashPlaces& places) {
    std::string path = given;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat entry {};
    if (path.empty() || path[0] != '/' || ::lstat(path.c_str(), &entry) != 0)
        return Status::failure("cannot move " + quoted(path) + " to the trash: " +
                               (path.empty() || path[0] != '/' ? std::string("not a full path")
                                                               : systemErrorText(errno)));
    if (!places.dataHome.empty()) {
        struct stat home {};
        // Same device as the entry, so the rename into the home trash can succeed.
        if (::stat(places.dataHome.c_str(), &home) == 0 && home.st_dev == entry.st_dev) {
            const std::string trash = places.dataHome + "/Trash";
            if (!trashFolders(trash, places.uid))
                return Status::failure("cannot move " + quoted(path) + " to the trash: cannot make " + quoted(trash));
            return trashInto(trash, path, path);
        }
    }
    // Another disk: its own trash, so nothing needs to be copied.
    const std::string top = topFolderOf(path, entry.st_dev);
    // At the root, base is empty, so the trash becomes "/.Trash" rather than "//.Trash".
    const std::string base = top == "/" ? std::string() : top;
    const std::string uid = std::to_string(places.uid);
    // Path below the mount point: top /mnt/usb and path /mnt/usb/x/f give "x/f".
    const std::string relative = path.substr(base.size() + 1);
    struct stat shared {};
    const std::string sharedTrash = base + "/.Trash";
    // The shared trash must be a real folder with the sticky bit; if its uid folder cannot be
    // used, the user's own .Trash-<uid> is tried next.
    if (::lstat(sharedTrash.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX) &&
        trashFolders(sharedTrash + "/" + uid, places.uid))
        return trashInto(sharedTrash + "/" + uid, path, relative);
    const std::string ownTrash = base + "/.Trash-" + uid;
    if (!trashFolders(ownTrash, places.uid))
        return Status::failure("cannot move " + quoted(path) + " to the trash: its disk has no trash of yours at " +
                               quoted(top) + " and none can be made there");
    return trashInto(ownTrash, path, relative);
}

}  // namespace mrv
