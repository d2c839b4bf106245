#include "results/FileOperations.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mrv {
namespace {

std::string lastName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

void note(FileOpReport& report, const std::string& path, int err) {
    report.failures.push_back(path + ": " + std::strerror(err));
}

// True when `inner` is `outer` or lies below it.
bool within(const std::string& inner, const std::string& outer) {
    return inner == outer || (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
                              inner[outer.size()] == '/');
}

std::string withoutFinalSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A file, link or (empty) folder entry of a tree, copied as itself. A file
// is written under a temporary name and renamed over the target, so a
// failed copy leaves an existing target file as it was. Keeps the mode and
// the modification time, as the copy of a file manager does.
bool copyOne(const std::string& from, const std::string& to, FileOpReport& report) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) {
        note(report, from, errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
        if (n < 0) {
            note(report, from, errno);
            return false;
        }
        target.resize(static_cast<size_t>(n));
        ::unlink(to.c_str());
        if (::symlink(target.c_str(), to.c_str()) != 0) {
            note(report, to, errno);
            return false;
        }
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        report.failures.push_back(from + ": not a regular file, folder or link; left out");
        return false;
    }
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) {
        note(report, from, errno);
        return false;
    }
    // A fresh name beside the target: no file of the user's is touched on the way.
    std::string temp = to + ".mrv-XXXXXX";
    int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        note(report, to, errno);
        ::close(in);
        return false;
    }
    bool ok = true;
    int err = 0;
    for (;;) {
        // The kernel copies within itself where it can (no user-space buffer).
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0) break;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            ok = false;
            err = errno;
            break;
        }
        // Not possible between these two files: copy through a buffer.
        char buffer[1 << 16];
        for (;;) {
            ssize_t got = ::read(in, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                if (got < 0) ok = false, err = errno;
                break;
            }
            if (!writeAll(out, buffer, static_cast<size_t>(got))) {
                ok = false;
                err = errno;
                break;
            }
        }
        break;
    }
    if (ok) {
        ::fchmod(out, st.st_mode & 07777);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
    }
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    ::close(in);
    if (ok && ::rename(temp.c_str(), to.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        note(report, to, err);
    }
    return ok;
}

// Copies a folder's tree into `to` (made with the folders above it).
bool copyTree(const std::string& from, const std::string& to, FileOpReport& report) {
    bool ok = true;
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) {
        note(report, from, errno);
        return false;
    }
    // Every missing folder above the target, then the target itself.
    for (size_t at = to.find('/', 1); at != std::string::npos; at = to.find('/', at + 1))
        if (::mkdir(to.substr(0, at).c_str(), 0755) != 0 && errno != EEXIST) break;
    if (::mkdir(to.c_str(), st.st_mode & 07777) != 0 && errno != EEXIST) {
        note(report, to, errno);
        return false;
    }
    DIR* dir = ::opendir(from.c_str());
    if (!dir) {
        note(report, from, errno);
        return false;
    }
    std::vector<std::pair<std::string, bool>> entries;  // name, folder (not a link)
    while (dirent* d = ::readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        struct stat e {};
        std::string path = joined(from, d->d_name);
        if (::lstat(path.c_str(), &e) != 0) {
            note(report, path, errno);
            ok = false;
            continue;
        }
        entries.emplace_back(d->d_name, S_ISDIR(e.st_mode));
    }
    ::closedir(dir);
    for (const auto& [name, folder] : entries) {
        std::string source = joined(from, name), target = joined(to, name);
        ok = (folder ? copyTree(source, target, report) : copyOne(source, target, report)) && ok;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return ok;
}

// nftw takes no context pointer; the operations run on one thread only.
FileOpReport* removing = nullptr;
bool removedAll = true;

int removeEntry(const char* path, const struct stat*, int kind, struct FTW*) {
    int r = kind == FTW_DP ? ::rmdir(path) : ::unlink(path);
    if (r != 0) {
        note(*removing, path, errno);
        removedAll = false;
    }
    return 0;  // go on with the others
}

// Removes a folder's tree, deepest entries first, links as links.
bool removeTree(const std::string& folder, FileOpReport& report) {
    removing = &report;
    removedAll = true;
    if (::nftw(folder.c_str(), removeEntry, 64, FTW_DEPTH | FTW_PHYS) != 0) {
        note(report, folder, errno);
        return false;
    }
    return removedAll;
}

bool refusedIntoItself(const FileOpItem& item, const std::string& target, FileOpReport& report) {
    if (!item.folder) return false;
    char resolvedTarget[PATH_MAX], resolvedSource[PATH_MAX];
    std::string t = ::realpath(target.c_str(), resolvedTarget) ? resolvedTarget : target;
    std::string s = ::realpath(item.path.c_str(), resolvedSource) ? resolvedSource : item.path;
    if (!within(withoutFinalSlash(t), withoutFinalSlash(s))) return false;
    report.failures.push_back(item.path + ": cannot be copied or moved into itself; left as it is");
    return true;
}

}  // namespace

void copyEntries(const std::vector<FileOpItem>& items, const std::string& targetFolder, FileOpReport& report) {
    for (const FileOpItem& item : items) {
        const std::string source = withoutFinalSlash(item.path);
        if (refusedIntoItself(item, targetFolder, report)) continue;
        const std::string target = joined(targetFolder, lastName(source));
        if (item.folder ? copyTree(source, target, report) : copyOne(source, target, report)) ++report.done;
    }
}

void moveEntries(const std::vector<FileOpItem>& items, const std::string& targetFolder, FileOpReport& report) {
    for (const FileOpItem& item : items) {
        const std::string source = withoutFinalSlash(item.path);
        if (refusedIntoItself(item, targetFolder, report)) continue;
        const std::string target = joined(targetFolder, lastName(source));
        if (source == target) {
            ++report.done;  // already there
            continue;
        }
        // Within one file system a move is a rename: nothing copied, nothing
        // to lose. A file replaces a file of its name; a folder only takes
        // the place of an empty one.
        if (::rename(source.c_str(), target.c_str()) == 0) {
            ++report.done;
            continue;
        }
        const int err = errno;
        if (err != EXDEV && err != ENOTEMPTY && err != EEXIST) {
            note(report, source, err);
            continue;
        }
        // Another file system, or a folder of that name with contents: copy
        // (merging folders), and remove the source only when all of it arrived.
        const size_t failuresBefore = report.failures.size();
        bool copied = item.folder ? copyTree(source, target, report) : copyOne(source, target, report);
        if (!copied || report.failures.size() != failuresBefore) {
            report.failures.push_back(source + ": not all of it could be copied; the source is kept");
            continue;
        }
        bool removed = item.folder ? removeTree(source, report) : ::unlink(source.c_str()) == 0;
        if (!item.folder && !removed) note(report, source, errno);
        if (removed) ++report.done;
    }
}

void deleteEntries(const std::vector<FileOpItem>& items, FileOpReport& report) {
    for (const FileOpItem& item : items) {
        const std::string path = withoutFinalSlash(item.path);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            note(report, path, errno);
            continue;
        }
        // A link is removed as a link, also where the row says folder.
        if (S_ISDIR(st.st_mode) ? removeTree(path, report) : ::unlink(path.c_str()) == 0)
            ++report.done;
        else if (!S_ISDIR(st.st_mode))
            note(report, path, errno);
    }
}

}  // namespace mrv
