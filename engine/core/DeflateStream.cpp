#include "core/DeflateStream.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace mrv {
namespace {

// Output is written in pieces of this size: few write calls, little memory.
constexpr size_t kOutBuffer = 256 * 1024;
// zlib takes 32-bit lengths.
constexpr size_t kMaxPiece = 1u << 30;

std::string reason(int err) { return err == ENOSPC ? "the disk is full" : std::strerror(err); }

}  // namespace

struct DeflateStream::Zlib {
    z_stream stream{};
    bool initialised = false;
    std::string out = std::string(kOutBuffer, '\0');
};

DeflateStream::DeflateStream() : z_(std::make_unique<Zlib>()) {}

DeflateStream::~DeflateStream() {
    if (z_->initialised) deflateEnd(&z_->stream);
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
    // Raw Deflate (no zlib header): what a ZIP entry holds.
    if (deflateInit2(&z_->stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return Status::failure("cannot start packing: out of memory");
    z_->initialised = true;
    crc_ = static_cast<uint32_t>(crc32(0, nullptr, 0));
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
    z_->stream.next_out = reinterpret_cast<Bytef*>(z_->out.data());
    z_->stream.avail_out = kOutBuffer;
    return Status::success();
}

Status DeflateStream::deflateSome(int flush) {
    for (;;) {
        if (z_->stream.avail_out == 0 || z_->stream.next_out == nullptr) {
            if (z_->stream.next_out) {
                Status s = flushOut();
                if (!s) return s;
            } else {
                z_->stream.next_out = reinterpret_cast<Bytef*>(z_->out.data());
                z_->stream.avail_out = kOutBuffer;
            }
        }
        int r = deflate(&z_->stream, flush);
        if (r == Z_STREAM_END) return flushOut();
        if (r != Z_OK && r != Z_BUF_ERROR) return Status::failure("packing failed in zlib");
        if (flush == Z_NO_FLUSH && z_->stream.avail_in == 0) return Status::success();
    }
}

Status DeflateStream::add(std::string_view bytes) {
    if (fd_ < 0 || finished_) return Status::failure("packing was not started");
    while (!bytes.empty()) {
        size_t piece = std::min(bytes.size(), kMaxPiece);
        const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
        crc_ = static_cast<uint32_t>(crc32(crc_, data, static_cast<uInt>(piece)));
        size_ += piece;
        z_->stream.next_in = const_cast<Bytef*>(data);
        z_->stream.avail_in = static_cast<uInt>(piece);
        Status s = deflateSome(Z_NO_FLUSH);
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
    Status s = deflateSome(Z_FINISH);
    if (s) finished_ = true;
    return s;
}

}  // namespace mrv
