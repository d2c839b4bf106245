#pragma once
// CRC-32 as ZIP and gzip record it (ISA-L's folding code where the build has
// it, zlib's otherwise): the packs carry one per file, so a file unpacked
// from them can be checked without unpacking it again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Status.h"

namespace mrv {

uint32_t crc32Update(uint32_t crc, const void* data, size_t size);
inline uint32_t crc32Of(const void* data, size_t size) { return crc32Update(0, data, size); }
// The CRC of A then B from the CRCs of A and of B (B `sizeB` bytes long).
uint32_t crc32Combine(uint32_t crcA, uint32_t crcB, size_t sizeB);
// The same, on two threads for a large block (one helper beside the caller).
uint32_t crc32OfLarge(const void* data, size_t size);

// The CRC of a whole file, read in large blocks; opens only regular files
// (never waits on a FIFO).
Status crc32OfFile(const std::string& path, uint32_t& crc);

}  // namespace mrv
