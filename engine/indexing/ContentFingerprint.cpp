#include "indexing/ContentFingerprint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <memory>

namespace mrv {
namespace {

// 1 MiB blocks: large enough that the read calls cost nothing beside the
// hashing (about 0.1 % at 10 GB/s), small enough that a stop is seen within
// a millisecond even from the page cache.
constexpr size_t kBlock = size_t{1} << 20;

std::atomic<uint64_t> filesOpened{0};

struct StateFree {
    void operator()(XXH3_state_t* s) const { XXH3_freeState(s); }
};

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

ContentReader::ContentReader() : buffer_(kBlock) {}

ContentRead ContentReader::read(const std::string& path, const std::function<bool()>& stopped,
                                const std::function<void(int64_t)>& bytesRead) {
    ContentRead out;
    if (stopped && stopped()) {
        out.outcome = ReadOutcome::Stopped;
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
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::unique_ptr<XXH3_state_t, StateFree> state(XXH3_createState());
    if (!state) {
        out.error = ENOMEM;
        ::close(fd);
        return out;
    }
    XXH3_128bits_reset(state.get());
    for (;;) {
        if (stopped && stopped()) {
            out.outcome = ReadOutcome::Stopped;
            ::close(fd);
            return out;
        }
        const ssize_t got = ::read(fd, buffer_.data(), buffer_.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            out.error = errno;
            ::close(fd);
            return out;
        }
        if (got == 0) break;
        XXH3_128bits_update(state.get(), buffer_.data(), static_cast<size_t>(got));
        if (bytesRead) bytesRead(got);
    }
    struct stat after {};
    const bool same = ::fstat(fd, &after) == 0 && stampOf(after) == out.stamp;
    ::close(fd);
    if (!same) {
        out.outcome = ReadOutcome::Changed;
        return out;
    }
    const XXH128_hash_t h = XXH3_128bits_digest(state.get());
    out.print = Fingerprint{h.high64, h.low64};
    out.outcome = ReadOutcome::Done;
    return out;
}

uint64_t contentFilesOpened() { return filesOpened.load(std::memory_order_relaxed); }

}  // namespace mrv
