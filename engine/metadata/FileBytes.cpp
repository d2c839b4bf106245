/*
 * Gives bounded reads over either an open file descriptor or a caller's buffer through one read
 * call that clamps each request to the size fixed when the object was made. A failed open returns
 * an object whose isOpen is false. The descriptor moves with the object, so only the last owner's
 * destructor closes it.
 */
#include "metadata/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace mrv {

FileBytes FileBytes::open(const std::string& fsPath)
{
    FileBytes f;
    const int fd = ::open(fsPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return f;
    struct stat st {};
    // Directories, pipes and devices are refused here, so size_ is a regular file's length at this
    // moment; bytes added later are not read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return f;
    }
    f.fd_ = fd;
    f.size_ = static_cast<uint64_t>(st.st_size);
    return f;
}

FileBytes FileBytes::view(std::string_view bytes)
{
    FileBytes f;
    f.memory_ = true;
    f.bytes_ = bytes;
    f.size_ = bytes.size();
    return f;
}

// The moved-from object is left without a descriptor, so its destructor closes nothing.
FileBytes::FileBytes(FileBytes&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      memory_(std::exchange(other.memory_, false)),
      bytes_(other.bytes_),
      size_(other.size_)
{
}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        memory_ = std::exchange(other.memory_, false);
        bytes_ = other.bytes_;
        size_ = other.size_;
    }
    return *this;
}

FileBytes::~FileBytes()
{
    if (fd_ >= 0) ::close(fd_);
}

std::string FileBytes::read(uint64_t offset, std::size_t count) const
{
    if (offset >= size_) return {};
    const auto n = static_cast<std::size_t>(std::min<uint64_t>(count, size_ - offset));
    if (memory_) return std::string(bytes_.substr(static_cast<std::size_t>(offset), n));
    std::string out(n, '\0');
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd_, out.data() + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;  // the file shrank, or a read error: keep what came
        got += static_cast<std::size_t>(r);
    }
    out.resize(got);
    return out;
}

}  // namespace mrv
