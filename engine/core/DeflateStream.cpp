#include "core/DeflateStream.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#if MORVANE_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Checksum.h"

namespace mrv {
namespace {

// Output is written in pieces of this size: few write calls, little memory.
constexpr size_t kOutBuffer = 256 * 1024;
// Both libraries take 32-bit lengths.
constexpr size_t kMaxPiece = 1u << 30;

std::string reason(int err) { return err == ENOSPC ? "the disk is full" : std::strerror(err); }

}  // namespace

// With ISA-L (Intel's storage library) level 1 deflates a million-entry
// list about four times faster than zlib's level 1, to a slightly smaller
// size; zlib remains where ISA-L is not built in. Either writes plain
// Deflate that every ZIP reader takes.
struct DeflateStream::Coder {
#if MORVANE_HAVE_ISAL
    isal_zstream stream{};
    std::vector<uint8_t> levelBuffer = std::vector<uint8_t>(ISAL_DEF_LVL1_DEFAULT);
#else
    z_stream stream{};
#endif
    bool initialised = false;
    std::string out = std::string(kOutBuffer, '\0');

    uint8_t* outData() { return reinterpret_cast<uint8_t*>(out.data()); }
};

DeflateStream::DeflateStream() : z_(std::make_unique<Coder>()) {}

DeflateStream::~DeflateStream() {
#if !MORVANE_HAVE_ISAL
    if (z_->initialised) deflateEnd(&z_->stream);
#endif
    if (fd_ >= 0) ::close(fd_);
}

Status DeflateStream::open(const std::string& folder) {
    folder_ = folder;
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        // A file system without unnamed files: a named one, removed at once.
        std::string name = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + ".mrv-pack-XXXXXX";
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ >= 0) ::unlink(name.c_str());
    }
    if (fd_ < 0) return Status::failure("cannot create a temporary file in " + folder + ": " + reason(errno));
    // Raw Deflate (no zlib or gzip wrapper): what a ZIP entry holds.
#if MORVANE_HAVE_ISAL
    isal_deflate_init(&z_->stream);
    z_->stream.level = 1;
    z_->stream.level_buf = z_->levelBuffer.data();
    z_->stream.level_buf_size = static_cast<uint32_t>(z_->levelBuffer.size());
    z_->stream.gzip_flag = IGZIP_DEFLATE;
    z_->stream.flush = NO_FLUSH;
#else
    if (deflateInit2(&z_->stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return Status::failure("cannot start packing: out of memory");
#endif
    z_->stream.next_out = z_->outData();
    z_->stream.avail_out = kOutBuffer;
    z_->initialised = true;
    crc_ = 0;
    return Status::success();
}

Status DeflateStream::flushOut() {
    size_t have = kOutBuffer - z_->stream.avail_out;
    const char* at = z_->out.data();
    while (have > 0) {
        ssize_t n = ::write(fd_, at, have);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Status::failure("cannot write the packed index in " + folder_ + ": " + reason(errno));
        }
        at += n;
        have -= static_cast<size_t>(n);
        compressedSize_ += static_cast<uint64_t>(n);
    }
    z_->stream.next_out = z_->outData();
    z_->stream.avail_out = kOutBuffer;
    return Status::success();
}

// Feeds the pending input; with `last`, ends the stream and writes out all.
Status DeflateStream::deflateSome(bool last) {
    for (;;) {
        if (z_->stream.avail_out == 0) {
            Status s = flushOut();
            if (!s) return s;
        }
#if MORVANE_HAVE_ISAL
        z_->stream.end_of_stream = last ? 1 : 0;
        if (isal_deflate(&z_->stream) != COMP_OK) return Status::failure("packing failed in ISA-L");
        const bool ended = z_->stream.internal_state.state == ZSTATE_END;
#else
        int r = deflate(&z_->stream, last ? Z_FINISH : Z_NO_FLUSH);
        if (r != Z_OK && r != Z_BUF_ERROR && r != Z_STREAM_END) return Status::failure("packing failed in zlib");
        const bool ended = r == Z_STREAM_END;
#endif
        if (last ? ended : z_->stream.avail_in == 0 && z_->stream.avail_out > 0) break;
    }
    return last ? flushOut() : Status::success();
}

Status DeflateStream::add(std::string_view bytes) {
    if (fd_ < 0 || finished_) return Status::failure("packing was not started");
    while (!bytes.empty()) {
        size_t piece = std::min(bytes.size(), kMaxPiece);
        auto* data = reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data()));
        crc_ = crc32Update(crc_, data, piece);
        size_ += piece;
        z_->stream.next_in = data;
        z_->stream.avail_in = static_cast<uint32_t>(piece);
        Status s = deflateSome(false);
        if (!s) return s;
        bytes.remove_prefix(piece);
    }
    return Status::success();
}

Status DeflateStream::finish() {
    if (fd_ < 0) return Status::failure("packing was not started");
    if (finished_) return Status::success();
    z_->stream.next_in = nullptr;
    z_->stream.avail_in = 0;
    Status s = deflateSome(true);
    if (s) finished_ = true;
    return s;
}

}  // namespace mrv
