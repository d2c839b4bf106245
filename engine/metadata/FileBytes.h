#pragma once
// Bounded random access to the bytes of a file (or of a buffer, for tests and
// fuzzing). The tag readers take every offset and size they find inside a
// file from this, so a size that claims more than the file holds yields only
// what is there and nothing is read or allocated past the end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mrv {

class FileBytes {
public:
    // Opens the file read-only (others may read and write it meanwhile).
    static FileBytes open(const std::string& fsPath);
    // Views bytes owned by the caller, which must outlive this object.
    static FileBytes view(std::string_view bytes);

    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes();

    bool isOpen() const { return fd_ >= 0 || memory_; }
    uint64_t size() const { return size_; }

    // Up to `count` bytes from `offset`, fewer at the end of the file or on a
    // read error; empty past the end.
    std::string read(uint64_t offset, std::size_t count) const;

private:
    FileBytes() = default;
    int fd_ = -1;
    bool memory_ = false;
    std::string_view bytes_;
    uint64_t size_ = 0;
};

}  // namespace mrv
