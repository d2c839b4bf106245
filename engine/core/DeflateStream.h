#pragma once
// Raw Deflate (level 1) of bytes handed over piece by piece, into an unnamed
// temporary file, with the CRC-32 and sizes a ZIP entry needs. A file can so
// be packed while it is still being written, instead of being read back and
// deflated after it is complete (zipWriteDeflated assembles the archive).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/Status.h"

namespace mrv {

class DeflateStream {
public:
    DeflateStream();
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    // The temporary file lives in `folder`, so it is on the archive's disk
    // and nothing is left there after a crash (it never has a name).
    Status open(const std::string& folder);
    Status add(std::string_view bytes);
    // Ends the Deflate stream; afterwards the file holds all of it.
    Status finish();

    int fd() const { return fd_; }
    uint64_t size() const { return size_; }
    uint64_t compressedSize() const { return compressedSize_; }
    uint32_t crc() const { return crc_; }

private:
    Status deflateSome(bool last);
    Status flushOut();

    struct Coder;
    std::unique_ptr<Coder> z_;
    std::string folder_;
    int fd_ = -1;
    uint64_t size_ = 0, compressedSize_ = 0;
    uint32_t crc_ = 0;
    bool finished_ = false;
};

}  // namespace mrv
