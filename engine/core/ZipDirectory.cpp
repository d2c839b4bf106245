/*
 * Reads a ZIP archive's central directory with plain positioned reads. findDirectory scans the
 * file's tail for the end record, follows a ZIP64 locator when one stands before it, and fills a
 * Directory with the entry count, size and offset. readZipDirectory checks these against the file
 * size, reads the whole directory as one block and walks its 46-byte entry headers, taking name,
 * CRC, sizes and DOS time, with full sizes widened from the ZIP64 extra field. On any failure the
 * entries are cleared and the message names the archive.
 */
#include "core/ZipDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "core/AtomicFile.h"
#include "core/DataFileOpen.h"

namespace mrv {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEnd64Signature = 0x06064b50;
constexpr uint32_t kLocator64Signature = 0x07064b50;
constexpr uint32_t kEntrySignature = 0x02014b50;
// Fixed lengths of each record before its variable parts (comment, name, extra field).
constexpr size_t kEndSize = 22, kLocator64Size = 20, kEnd64Size = 56, kEntrySize = 46;
// The end record, its comment of at most 65 535 bytes, and a ZIP64 locator.
constexpr size_t kTailSize = kEndSize + 65535 + kLocator64Size;
// A directory larger than this is no index pack nor exchange archive.
constexpr uint64_t kMaxDirectory = uint64_t{256} << 20;

// Little-endian reads byte by byte, so the host's byte order and alignment do not matter; the
// wider reads are built from two narrower ones.
uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32(const unsigned char* p) { return u16(p) | static_cast<uint32_t>(u16(p + 2)) << 16; }
uint64_t u64(const unsigned char* p) { return u32(p) | static_cast<uint64_t>(u32(p + 4)) << 32; }

// DOS date and time (two-second steps) as local time.
time_t dosTime(uint16_t time, uint16_t date) {
    // tm_isdst = -1 lets mktime decide on daylight saving. DOS years count from 1980 and tm_year
    // from 1900, hence +80: a year field of 44 gives tm_year 124. DOS months start at 1 and tm_mon
    // at 0, and seconds are stored halved, so 5 gives 10 seconds.
    struct tm t {};
    t.tm_isdst = -1;
    t.tm_year = ((date >> 9) & 127) + 80;
    t.tm_mon = ((date >> 5) & 15) - 1;
    t.tm_mday = date & 31;
    t.tm_hour = (time >> 11) & 31;
    t.tm_min = (time >> 5) & 63;
    t.tm_sec = (time & 31) * 2;
    return mktime(&t);
}

// Loops over short reads and retries EINTR; on false, errno says why. On success `out` holds
// exactly `size` bytes.
bool readAt(int fd, uint64_t offset, size_t size, std::string& out) {
    out.resize(size);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;  // the file ended early: no stale error named
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

struct Directory {
    uint64_t count = 0, size = 0, offset = 0;
};

// Finds the end record (the last one whose comment reaches the file's end;
// failing that, the last one whose comment fits in the file, as libzip
// takes an archive with bytes after it) and, where a field is full, the
// ZIP64 end record it points to.
bool findDirectory(int fd, uint64_t fileSize, Directory& dir, std::string& why) {
    // A file shorter than kTailSize is read whole; the caller guarantees at least kEndSize bytes,
    // so k below starts at zero or more.
    const size_t tailSize = static_cast<size_t>(std::min<uint64_t>(fileSize, kTailSize));
    std::string tail;
    if (!readAt(fd, fileSize - tailSize, tailSize, tail)) {
        why = systemErrorText(errno ? errno : EIO);
        return false;
    }
    const auto* t = reinterpret_cast<const unsigned char*>(tail.data());
    size_t at = 0;
    bool found = false;
    // The first pass accepts only a record whose comment ends exactly at the file's end, the
    // second any whose comment fits. Within a pass k runs from the last possible start downward,
    // so the first match is the last record. A file with no comment matches at once at tailSize -
    // 22, comment length 0.
    for (const bool exact : {true, false}) {
        for (size_t k = tailSize - kEndSize + 1; !found && k-- > 0;) {
            const size_t end = k + kEndSize + u16(t + k + 20);
            if (u32(t + k) == kEndSignature && (exact ? end == tailSize : end <= tailSize)) {
                at = k;
                found = true;
            }
        }
        if (found) break;
    }
    if (!found) {
        why = "not a ZIP archive (no end of directory)";
        return false;
    }
    const unsigned char* end = t + at;
    // Offsets 10, 12 and 16 hold the total entry count, the directory's size and its offset.
    dir.count = u16(end + 10);
    dir.size = u32(end + 12);
    dir.offset = u32(end + 16);
    // ZIP64: the locator stands right before the end record. Without one,
    // full fields are taken as they stand (65 535 entries, say).
    const bool zip64 = at >= kLocator64Size && u32(end - kLocator64Size) == kLocator64Signature;
    const auto oneDisk = [](uint32_t disk, uint32_t withDirectory, bool full) {
        return (disk == 0 && withDirectory == 0) || full;
    };
    // Both disk numbers must be zero, unless a ZIP64 locator exists and both are 0xFFFF, in which
    // case the ZIP64 record's disk fields decide below.
    if (!oneDisk(u16(end + 4), u16(end + 6), zip64 && u16(end + 4) == 0xFFFF && u16(end + 6) == 0xFFFF)) {
        why = "archives on several disks are not read";
        return false;
    }
    if (!zip64) return true;
    // The locator's offset of the ZIP64 end record must leave 56 bytes inside the file before it
    // is read.
    const uint64_t end64At = u64(end - kLocator64Size + 8);
    std::string end64;
    if (end64At > fileSize || fileSize - end64At < kEnd64Size || !readAt(fd, end64At, kEnd64Size, end64) ||
        u32(reinterpret_cast<const unsigned char*>(end64.data())) != kEnd64Signature) {
        why = "the ZIP64 end of directory is damaged";
        return false;
    }
    const auto* e = reinterpret_cast<const unsigned char*>(end64.data());
    // Both ZIP64 disk numbers must be zero, and the entries on this disk (offset 24) must equal
    // the total (offset 32).
    if (u32(e + 16) != 0 || u32(e + 20) != 0 || u64(e + 24) != u64(e + 32)) {
        why = "archives on several disks are not read";
        return false;
    }
    dir.count = u64(e + 32);
    dir.size = u64(e + 40);
    dir.offset = u64(e + 48);
    return true;
}

}  // namespace

Status readZipDirectory(const std::string& archivePath, std::vector<ZipEntryInfo>& entries) {
    entries.clear();
    const auto failure = [&](const std::string& why) {
        entries.clear();
        return Status::failure("cannot read " + archivePath + ": " + why);
    };
    const int fd = openDataFile(archivePath, O_RDONLY);
    if (fd < 0) return failure(dataFileErrorText(errno));
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failure(systemErrorText(errno));
    if (!S_ISREG(st.st_mode)) return failure("not a file");
    const auto fileSize = static_cast<uint64_t>(st.st_size);
    if (fileSize < kEndSize) return failure("not a ZIP archive (too short)");

    Directory dir;
    std::string why;
    if (!findDirectory(fd, fileSize, dir, why)) return failure(why);
    // Written as subtractions so no sum can overflow. Each entry takes at least 46 bytes, so a
    // count above size / 46 cannot hold together; this also bounds the reserve below, and
    // kMaxDirectory bounds the single read.
    if (dir.offset > fileSize || dir.size > fileSize - dir.offset || dir.size > kMaxDirectory ||
        dir.count > dir.size / kEntrySize)
        return failure("the directory lies outside the archive");
    std::string block;
    if (!readAt(fd, dir.offset, static_cast<size_t>(dir.size), block)) return failure(systemErrorText(errno ? errno : EIO));
    const auto* p = reinterpret_cast<const unsigned char*>(block.data());
    const size_t size = block.size();
    size_t at = 0;
    entries.reserve(static_cast<size_t>(dir.count));
    for (uint64_t i = 0; i < dir.count; ++i) {
        // `at` never passes `size`, as the check below keeps it there, so size - at cannot wrap.
        if (size - at < kEntrySize || u32(p + at) != kEntrySignature) return failure("the directory is damaged");
        const unsigned char* h = p + at;
        // The name, the extra field and the comment follow the 46 fixed bytes in that order.
        const size_t nameLength = u16(h + 28), extraLength = u16(h + 30), commentLength = u16(h + 32);
        if (size - at - kEntrySize < nameLength + extraLength + commentLength)
            return failure("the directory is damaged");
        ZipEntryInfo e;
        e.name.assign(reinterpret_cast<const char*>(h + kEntrySize), nameLength);
        e.crc = u32(h + 16);
        e.packedSize = u32(h + 20);
        e.size = u32(h + 24);
        e.modified = dosTime(u16(h + 12), u16(h + 14));
        // The ZIP64 field holds, in this order, each size that is full.
        const bool wideSize = e.size == 0xFFFFFFFF, widePacked = e.packedSize == 0xFFFFFFFF;
        const unsigned char* extra = h + kEntrySize + nameLength;
        // Each extra block is a 2-byte id and a 2-byte length; a length running past the field
        // ends the walk. In block 0x0001, when only the packed size is full, its 8 bytes come
        // first.
        for (size_t x = 0; x + 4 <= extraLength && (wideSize || widePacked);) {
            const uint16_t id = u16(extra + x), length = u16(extra + x + 2);
            if (x + 4 + length > extraLength) break;
            if (id == 0x0001) {
                size_t f = x + 4;
                if (wideSize && f + 8 <= x + 4 + length) {
                    e.size = u64(extra + f);
                    f += 8;
                }
                if (widePacked && f + 8 <= x + 4 + length) e.packedSize = u64(extra + f);
                break;
            }
            x += 4 + length;
        }
        entries.push_back(std::move(e));
        // Steps over this entry's variable parts to the next header.
        at += kEntrySize + nameLength + extraLength + commentLength;
    }
    return Status::success();
}

}  // namespace mrv
