/*
 * Computes CRC-32 values through ISA-L or zlib in bounded pieces, on two threads for large blocks,
 * or over a whole file read in 1 MiB blocks.
 */
#include "core/Checksum.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#if MORVANE_HAVE_ISAL
#include <isa-l/crc.h>
#endif

#include <cerrno>
#include <thread>
#include <vector>

#include "core/BesideThread.h"
#include "core/DataFileOpen.h"

namespace mrv {

uint32_t crc32Update(uint32_t crc, const void* data, size_t size) {
    auto* bytes = static_cast<const unsigned char*>(data);
    // zlib takes 32-bit lengths; ISA-L is fed the same pieces.
    constexpr size_t kPiece = size_t{1} << 30;
    // Example: 3 GiB goes in three calls of 1 GiB, each starting from the CRC the last one
    // returned.
    while (size > 0) {
        const size_t piece = size < kPiece ? size : kPiece;
#if MORVANE_HAVE_ISAL
        crc = crc32_gzip_refl(crc, const_cast<unsigned char*>(bytes), piece);
#else
        crc = static_cast<uint32_t>(::crc32(crc, bytes, static_cast<uInt>(piece)));
#endif
        bytes += piece;
        size -= piece;
    }
    return crc;
}

uint32_t crc32Combine(uint32_t crcA, uint32_t crcB, size_t sizeB) {
    // The 64-bit zlib call takes a sizeB beyond 32 bits as well.
    return static_cast<uint32_t>(::crc32_combine64(crcA, crcB, static_cast<z_off64_t>(sizeB)));
}

uint32_t crc32OfLarge(const void* data, size_t size) {
    // Below this a second thread costs more than it saves.
    constexpr size_t kSplitFrom = 4u << 20;
    // From 4 MiB up the block splits at size / 2: for 4 MiB + 1 the caller takes 2 MiB and the
    // helper the rest, 2 MiB + 1, which is the length handed to the combine.
    if (size < kSplitFrom) return crc32Of(data, size);
    const size_t half = size / 2;
    uint32_t second = 0;
    std::thread helper = startBeside([&] { second = crc32Of(static_cast<const char*>(data) + half, size - half); });
    const uint32_t first = crc32Of(data, half);
    // The helper writes second through its reference capture, so it is read only after the join.
    helper.join();
    return crc32Combine(first, second, size - half);
}

Status crc32OfFile(const std::string& path, uint32_t& crc) {
    // On a read error crc holds the CRC of the bytes read so far; only a success means it covers
    // the whole file.
    crc = 0;
    const int fd = openDataFile(path, O_RDONLY);
    if (fd < 0) return Status::failure("cannot read " + path + ": " + dataFileErrorText(errno));
#ifdef POSIX_FADV_SEQUENTIAL
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    std::vector<char> block(1u << 20);
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return Status::failure("cannot read " + path + ": " + dataFileErrorText(error));
        }
        if (got == 0) break;
        crc = crc32Update(crc, block.data(), static_cast<size_t>(got));
    }
    ::close(fd);
    return Status::success();
}

}  // namespace mrv
