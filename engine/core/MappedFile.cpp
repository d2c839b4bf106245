/*
 * Maps a whole regular file read-only with one mmap, closes the descriptor at once, and records
 * its stat identity so that callers can compare it later with identityOf. The page helpers only
 * advise the kernel: release drops the whole pages inside a range, willNeed asks for the pages
 * covering a range, and resident asks mincore. An empty file is never mapped, so each helper
 * returns early when mapped_ is false.
 */
#include "core/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/AtomicFile.h"
#include "core/DataFileOpen.h"

namespace mrv {

namespace {

// Times are combined into nanoseconds, so two changes within the same second still give different
// identities.
MappedFile::Identity identityFrom(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
            st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
}

uintptr_t pageSize() {
    // Read once and kept in a function-local static.
    static const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

}  // namespace

bool MappedFile::identityOf(const std::string& path, Identity& out) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out = identityFrom(st);
    return true;
}

Status MappedFile::open(const std::string& path, std::shared_ptr<const MappedFile>& out, Access access) {
    const int fd = openDataFile(path, O_RDONLY);
    if (fd < 0) return Status::failure("cannot open " + path + ": " + dataFileErrorText(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return Status::failure("cannot read " + path + ": " + systemErrorText(err));
    }
    // Built with new because the constructor is private, and make_shared cannot reach it.
    std::shared_ptr<MappedFile> file(new MappedFile);
    file->identity_ = identityFrom(st);
    // mmap refuses a zero length, so an empty file keeps a null data pointer and size 0.
    if (st.st_size > 0) {
        void* at = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (at == MAP_FAILED) {
            const int err = errno;
            ::close(fd);
            return Status::failure("cannot read " + path + ": " + systemErrorText(err));
        }
        // Read front to back once (an entry list): the kernel may read ahead
        // generously. Looked up here and there (a folder table): all of it
        // is wanted soon.
        ::madvise(at, static_cast<size_t>(st.st_size), access == Access::Sequential ? MADV_SEQUENTIAL : MADV_WILLNEED);
        file->data_ = static_cast<const char*>(at);
        file->size_ = static_cast<size_t>(st.st_size);
        file->mapped_ = true;
    }
    ::close(fd);  // the mapping keeps the file
    out = std::move(file);
    return Status::success();
}

void MappedFile::release(size_t from, size_t to) const {
    if (!mapped_) return;
    const uintptr_t page = pageSize();
    // The start rounds up and the end rounds down, so pages shared with bytes outside [from, to)
    // are kept: with 4096-byte pages, [100, 9000) releases only [4096, 8192).
    const auto begin = (reinterpret_cast<uintptr_t>(data_ + from) + page - 1) & ~(page - 1);
    const auto end = reinterpret_cast<uintptr_t>(data_ + std::min(to, size_)) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

bool MappedFile::resident(size_t at) const {
    if (!mapped_ || at >= size_) return true;
    const auto page = reinterpret_cast<uintptr_t>(data_ + at) & ~(pageSize() - 1);
    unsigned char in = 0;
    // A failing mincore reports the page as resident.
    return ::mincore(reinterpret_cast<void*>(page), 1, &in) != 0 || (in & 1) != 0;
}

void MappedFile::willNeed(size_t from, size_t to) const {
    if (!mapped_ || from >= std::min(to, size_)) return;
    // The start rounds down to a page boundary, because madvise needs an aligned address; the end
    // needs no rounding.
    const auto begin = reinterpret_cast<uintptr_t>(data_ + from) & ~(pageSize() - 1);
    const auto end = reinterpret_cast<uintptr_t>(data_ + std::min(to, size_));
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_WILLNEED);
}

MappedFile::~MappedFile() {
    // The mapping lasts until the last shared_ptr goes, so readers of a file that was renamed over
    // keep the old contents until then.
    if (mapped_) ::munmap(const_cast<char*>(data_), size_);
}

}  // namespace mrv
