#include "indexing/ContentFingerprint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <algorithm>

namespace mrv {
namespace {

// 1 MiB blocks: large enough that the read calls cost nothing beside the
// hashing (about 0.1 % at 10 GB/s), small enough that a stop is seen within
// a millisecond even from the page cache.
constexpr size_t kBlock = size_t{1} << 20;

std::atomic<uint64_t> filesOpened{0};

FileStamp stampOf(const struct stat& st) {
    return FileStamp{static_cast<int64_t>(st.st_size), FileTime{st.st_mtim.tv_sec, st.st_mtim.tv_nsec},
                     FileTime{st.st_ctim.tv_sec, st.st_ctim.tv_nsec}, static_cast<uint64_t>(st.st_ino)};
}

int openForReading(const std::string& path) {
    // O_NONBLOCK: a FIFO put where a file was must not hang the run;
    // O_NOATIME: reading a whole disk should not rewrite every access time
    // (allowed only to the owner, so tried first and then left out).
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), flags);
    return fd;
}

}  // namespace

std::string fingerprintHex(const Fingerprint& print) {
    static const char digits[] = "0123456789abcdef";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
        out[static_cast<size_t>(15 - i)] = digits[(print.high >> (4 * i)) & 0xF];
        out[static_cast<size_t>(31 - i)] = digits[(print.low >> (4 * i)) & 0xF];
    }
    return out;
}

ContentReader::ContentReader() : buffer_(kBlock), state_(XXH3_createState()) {}

ContentReader::~ContentReader() { XXH3_freeState(static_cast<XXH3_state_t*>(state_)); }

ContentRead ContentReader::read(const std::string& path, const std::function<bool()>& stopped,
                                const std::function<void(int64_t)>& bytesRead) {
    ContentRead out;
    if (stopped && stopped()) {
        out.outcome = ReadOutcome::Stopped;
        return out;
    }
    auto* state = static_cast<XXH3_state_t*>(state_);
    if (!state) {
        out.error = ENOMEM;
        return out;
    }
    const int fd = openForReading(path);
    if (fd < 0) {
        out.error = errno;
        return out;
    }
    filesOpened.fetch_add(1, std::memory_order_relaxed);
    struct stat before {};
    if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) {
        out.error = S_ISREG(before.st_mode) ? errno : 0;
        ::close(fd);
        return out;
    }
    out.stamp = stampOf(before);
    ::fcntl(fd, F_SETFL, O_RDONLY);  // blocking reads again: a regular file
    // Read-ahead advice only where there is more than one block to read: for
    // the many small files of a disk it would be a system call for nothing.
    if (before.st_size > static_cast<off_t>(kBlock)) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    XXH3_128bits_reset(state);
    // Fewer blocks allocated than the size needs: the file has holes. They
    // read as zeros, so zeros are hashed for them without asking the kernel,
    // which would otherwise fill the page cache with zeroed pages (a tree of
    // sparse files, 33 GB in size and 236 MB on disk, took 50 s, 44 s of it
    // in the kernel).
    const bool sparse = static_cast<int64_t>(before.st_blocks) * 512 < static_cast<int64_t>(before.st_size);
    const ReadOutcome got = sparse ? hashSparse(fd, before.st_size, stopped, bytesRead, out.error)
                                   : hashAll(fd, before.st_size, stopped, bytesRead, out.error);
    if (got != ReadOutcome::Done) {
        out.outcome = got;
        ::close(fd);
        return out;
    }
    struct stat after {};
    const bool same = ::fstat(fd, &after) == 0 && stampOf(after) == out.stamp;
    ::close(fd);
    if (!same) {
        out.outcome = ReadOutcome::Changed;
        return out;
    }
    const XXH128_hash_t h = XXH3_128bits_digest(state);
    out.print = Fingerprint{h.high64, h.low64};
    out.outcome = ReadOutcome::Done;
    return out;
}

ReadOutcome ContentReader::hashAll(int fd, int64_t size, const std::function<bool()>& stopped,
                                   const std::function<void(int64_t)>& bytesRead, int& error) {
    auto* state = static_cast<XXH3_state_t*>(state_);
    int64_t total = 0;
    for (;;) {
        if (stopped && stopped()) return ReadOutcome::Stopped;
        const ssize_t got = ::read(fd, buffer_.data(), buffer_.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            return ReadOutcome::Unreadable;
        }
        if (got == 0) return ReadOutcome::Done;
        XXH3_128bits_update(state, buffer_.data(), static_cast<size_t>(got));
        if (bytesRead) bytesRead(got);
        total += got;
        // A short read that reaches the size is the end: the read that
        // would return 0 is spared (one system call a file). A file that
        // grew meanwhile has another time, which the caller's second look
        // sees. Sizes of 0 that hold bytes (as in /proc) read on to the end.
        if (static_cast<size_t>(got) < buffer_.size() && total == size && size > 0) return ReadOutcome::Done;
    }
}

ReadOutcome ContentReader::hashSparse(int fd, int64_t size, const std::function<bool()>& stopped,
                                      const std::function<void(int64_t)>& bytesRead, int& error) {
    auto* state = static_cast<XXH3_state_t*>(state_);
    static const std::vector<unsigned char> zeros(kBlock, 0);
    int64_t at = 0;
    while (at < size) {
        off_t data = ::lseek(fd, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO) data = size;  // holes to the end
        if (data < 0) {
            // No hole finding here (EINVAL): read it all from where we are.
            if (::lseek(fd, at, SEEK_SET) != at) {
                error = errno;
                return ReadOutcome::Unreadable;
            }
            return hashAll(fd, -1, stopped, bytesRead, error);
        }
        if (data > size) data = size;  // shrunk meanwhile: the second look sees it
        for (int64_t hole = data - at; hole > 0;) {
            if (stopped && stopped()) return ReadOutcome::Stopped;
            const size_t n = static_cast<size_t>(std::min<int64_t>(hole, static_cast<int64_t>(zeros.size())));
            XXH3_128bits_update(state, zeros.data(), n);
            if (bytesRead) bytesRead(static_cast<int64_t>(n));
            hole -= static_cast<int64_t>(n);
        }
        at = data;
        if (at >= size) break;
        off_t end = ::lseek(fd, at, SEEK_HOLE);
        if (end < 0 || end > size) end = size;
        while (at < end) {
            if (stopped && stopped()) return ReadOutcome::Stopped;
            const size_t want = static_cast<size_t>(std::min<int64_t>(end - at, static_cast<int64_t>(buffer_.size())));
            const ssize_t got = ::pread(fd, buffer_.data(), want, at);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                error = errno;
                return ReadOutcome::Unreadable;
            }
            if (got == 0) return ReadOutcome::Done;  // cut short meanwhile: the second look sees it
            XXH3_128bits_update(state, buffer_.data(), static_cast<size_t>(got));
            if (bytesRead) bytesRead(got);
            at += got;
        }
    }
    return ReadOutcome::Done;
}

uint64_t contentFilesOpened() { return filesOpened.load(std::memory_order_relaxed); }

}  // namespace mrv
