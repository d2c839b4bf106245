/*
 * Replaces a file by writing a uniquely named, locked temporary file beside it and renaming that
 * over the target on commit. The order is open, then write, then commit or abandon; each failure
 * abandons, so later calls report the file as not open. copyFileReplacing runs that order for a
 * whole file, and isTemporaryFileName recognises the names open makes.
 */
#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "core/DataFileOpen.h"

namespace mrv {

std::string systemErrorText(int err) {
    switch (err) {
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EFBIG: return "the file is too large for this system or its limits";
    case EROFS: return "the file system is read-only";
    case EACCES:
    case EPERM: return "permission denied";
    case ENOENT: return "no such file or folder";
    case ENOTDIR: return "a part of the path is not a folder";
    case EISDIR: return "it is a folder";
    case EIO: return "an input/output error (the disk may be failing or gone)";
    case EMFILE: return "this process has too many files open (raise the limit, ulimit -n)";
    case ENFILE: return "the system has too many files open (close some programs)";
    case ENOMEM: return "there is not enough memory (close some programs)";
    default: return std::strerror(err);
    }
}

AtomicFile::~AtomicFile() { abandon(); }

// Abandons first, so the temporary file is gone before the message "cannot <verb> <target>:
// <reason>" reaches the caller.
Status AtomicFile::failed(const char* verb, int err) {
    abandon();
    return Status::failure(std::string("cannot ") + verb + " " + target_ + ": " + systemErrorText(err));
}

Status AtomicFile::open(const std::string& target) {
    abandon();
    target_ = target;
    // Each thread has its own generator, seeded once, so threads opening beside the same target
    // draw independent suffixes.
    static thread_local std::mt19937 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char digits[8];
        // A value below 1000000 printed with %06u is always six digits (42 becomes "000042");
        // eight bytes hold them and the terminator.
        std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(rng() % 1000000));
        tmp_ = target + ".tmp" + digits;
        fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            // O_EXCL makes an existing name fail with EEXIST, which only draws another name; any
            // other error ends the attempt.
            if (errno == EEXIST) continue;
            const int err = errno;
            tmp_.clear();
            return failed("write", err);
        }
        // Locked before anyone could take it for a leftover; if a cleanup
        // removed the name in the moment between, start again.
        ::flock(fd_, LOCK_EX);
        struct stat mine {}, named {};
        // The descriptor and the name must still be the same inode on the same device; otherwise
        // the name no longer leads to this file, so it is closed and the loop tries a fresh name.
        if (::fstat(fd_, &mine) == 0 && ::stat(tmp_.c_str(), &named) == 0 && mine.st_ino == named.st_ino &&
            mine.st_dev == named.st_dev)
            return Status::success();
        ::close(fd_);
        fd_ = -1;
    }
    tmp_.clear();
    return Status::failure("cannot write " + target + ": no free temporary name beside it");
}

Status AtomicFile::write(std::string_view bytes) {
    if (fd_ < 0) return Status::failure("cannot write " + target_ + ": the file is not open");
    while (!bytes.empty()) {
        // write may take fewer bytes than asked; the loop drops what was written and goes on with
        // the rest.
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed("write", errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return Status::success();
}

Status AtomicFile::commit(bool sync) {
    if (fd_ < 0) return Status::failure("cannot write " + target_ + ": the file is not open");
    // fdatasync puts the bytes on the disk before the rename makes them the target; a failure here
    // or in rename abandons the temporary and leaves the target as it was.
    if (sync && ::fdatasync(fd_) != 0) return failed("write", errno);
    if (::rename(tmp_.c_str(), target_.c_str()) != 0) return failed("replace", errno);
    // Closed after the rename: the lock holds until the name is gone.
    ::close(fd_);
    fd_ = -1;
    tmp_.clear();
    return Status::success();
}

void AtomicFile::abandon() {
    // Does nothing once committed or never opened, so the destructor after a commit leaves the
    // renamed file alone.
    if (fd_ < 0) return;
    ::unlink(tmp_.c_str());
    ::close(fd_);
    fd_ = -1;
    tmp_.clear();
}

Status copyFileReplacing(const std::string& from, const std::string& to) {
    const int in = openDataFile(from, O_RDONLY);
    if (in < 0) return Status::failure("cannot read " + from + ": " + dataFileErrorText(errno));
    AtomicFile out;
    Status s = out.open(to);
    std::vector<char> buffer(1 << 20);
    // The loop runs only while s holds, so a failed open reads nothing; a read of 0 bytes ends the
    // file, a read error ends with a failure, and an uncommitted out removes its temporary when it
    // goes.
    while (s) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) s = Status::failure("cannot read " + from + ": " + systemErrorText(errno));
        if (n <= 0) break;
        s = out.write(std::string_view(buffer.data(), static_cast<size_t>(n)));
    }
    ::close(in);
    if (s) s = out.commit();
    return s;
}

bool isTemporaryFileName(std::string_view name) {
    // The last ".tmp" counts and must not start the name; one or more digits follow, then nothing
    // or a dot and six characters: "a.tmp123456" and "a.tmp1.AbC123" match, ".tmp12" and "a.tmpx"
    // do not.
    const size_t at = name.rfind(".tmp");
    if (at == std::string_view::npos || at == 0) return false;
    std::string_view rest = name.substr(at + 4);
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 0) return false;
    rest.remove_prefix(digits);
    // libzip writes "<name>.XXXXXX" beside the archive and renames it.
    return rest.empty() || (rest.size() == 7 && rest[0] == '.');
}

}  // namespace mrv
