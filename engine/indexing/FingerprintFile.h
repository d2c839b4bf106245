#pragma once
// The content fingerprints of one database's files, <RealName>.dbh beside
// its index files. Only this machine's index runs write it and only this
// machine reads it: exchange archives do not carry it.
//
// Layout, every number little-endian:
//   bytes 0-7     "MRVFPR1\n"
//   then records, back to back, each:
//     u64   entry: the position of the file's line in the entry list (from
//           0), or all ones for a record kept only so that the next run may
//           reuse it (the run that wrote the file was stopped before it
//           reached that file)
//     i64   size in bytes
//     i64   modification time, seconds since 1970 (UTC); u32 its nanoseconds
//     i64   status-change time, seconds since 1970 (UTC); u32 its nanoseconds
//     u64   inode
//     u8    flags: bit 0 set = the inode may be compared (not on vfat, exFAT
//           or FUSE, which make inode numbers up at each mount)
//     u64   fingerprint, high half; u64 low half (XXH3-128)
//     u32   length of the path, then the path's bytes as the walk reached
//           the file (file-system bytes, no NUL)
//   trailer, 28 bytes:
//     u64   number of records
//     u32   CRC-32 of the entry list in the pack the records belong to
//     u64   size in bytes of that entry list
//     u64   XXH3-64 of every byte before this field
// The entry positions are trusted only while the database's pack holds an
// entry list of that CRC and size: a kill between putting the index in
// place and this file leaves an older file, which then serves for reuse
// but never says which entry has which fingerprint. A file whose trailer
// or checksum does not hold together is ignored with a warning.
//
// Written crash-safely (AtomicFile): the previous file stays in use until
// the new one is whole (renamed without a sync: one that a power cut left
// incomplete fails its checksum).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/AppPaths.h"
#include "core/AtomicFile.h"
#include "core/Status.h"
#include "core/Text.h"
#include "indexing/ContentFingerprint.h"

namespace mrv {

inline constexpr uint64_t kNoEntry = ~uint64_t{0};

std::string fingerprintFilePath(const AppPaths& paths, TextView realName);  // <RealName>.dbh

// Which entry list a set of records belongs to.
struct IndexIdentity {
    uint32_t listCrc = 0;
    uint64_t listSize = 0;
    bool operator==(const IndexIdentity&) const = default;
};
// The identity of the entry list in the database's pack now.
Status packedIndexIdentity(const AppPaths& paths, TextView realName, IndexIdentity& out);

struct FingerprintRecord {
    uint64_t entry = kNoEntry;
    FileStamp stamp;
    bool inodeStable = true;
    Fingerprint print;
    std::string_view path;  // into the file's bytes, or the writer's caller's
};

class FingerprintFileWriter {
public:
    FingerprintFileWriter() = default;
    ~FingerprintFileWriter();  // abandons an uncommitted file
    FingerprintFileWriter(const FingerprintFileWriter&) = delete;
    FingerprintFileWriter& operator=(const FingerprintFileWriter&) = delete;

    Status open(const std::string& target);
    Status add(const FingerprintRecord& record);
    // Appends the trailer and puts the file in place.
    Status commit(const IndexIdentity& identity);
    void abandon();
    uint64_t records() const { return count_; }

private:
    Status flush();
    AtomicFile file_;
    std::string buffer_;
    uint64_t count_ = 0;
    void* state_ = nullptr;  // XXH3 state of the checksum (xxhash.h stays out of this header)
};

class FingerprintFile {
public:
    // Reads and checks a whole file. A missing file gives an empty set and
    // success; a damaged one an empty set and a failure naming it.
    static Status read(const std::string& path, FingerprintFile& out);

    size_t size() const { return offsets_.size(); }
    FingerprintRecord at(size_t i) const;
    const IndexIdentity& identity() const { return identity_; }
    // The record of a path, or -1. Walks meet files in the order of the last
    // run, so the record after the last one found is tried first. Not for
    // use from two threads at once.
    int64_t find(std::string_view path) const;

private:
    std::string bytes_;
    std::vector<uint64_t> offsets_;
    mutable std::vector<std::pair<uint64_t, uint32_t>> byHash_;  // path hash, record; made when first needed
    IndexIdentity identity_;
    mutable size_t next_ = 0;
};

}  // namespace mrv
