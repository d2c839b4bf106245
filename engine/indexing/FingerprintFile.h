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
// incomplete fails its checksum). A run whose file would hold the same bytes
// as the one in place (an unchanged tree: the same records in the same order,
// for an entry list of the same CRC and size) leaves that one as it is.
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

class FingerprintFile;

class FingerprintFileWriter {
public:
    FingerprintFileWriter() = default;
    ~FingerprintFileWriter();  // abandons an uncommitted file
    FingerprintFileWriter(const FingerprintFileWriter&) = delete;
    FingerprintFileWriter& operator=(const FingerprintFileWriter&) = delete;

    // `inPlace`: the file at `target` now, read whole (it must outlive the
    // writer). Records that repeat it are compared instead of written.
    Status open(const std::string& target, const FingerprintFile* inPlace = nullptr);
    Status add(const FingerprintRecord& record);
    // Appends the trailer and puts the file in place - or leaves the one in
    // place when it holds these very bytes (`kept` says which).
    Status commit(const IndexIdentity& identity, bool* kept = nullptr);
    void abandon();
    uint64_t records() const { return count_; }

private:
    Status flush();
    Status diverge();
    AtomicFile file_;
    std::string buffer_;
    uint64_t count_ = 0;
    void* state_ = nullptr;  // XXH3 state of the checksum (xxhash.h stays out of this header)
    // While the records so far repeat the file in place: its magic and
    // records, and how much of them the records repeat.
    const FingerprintFile* inPlace_ = nullptr;
    std::string_view inPlaceRecords_;
    size_t repeated_ = 0;
};

class FingerprintFile {
public:
    // Reads and checks a whole file. A missing file gives an empty set and
    // success; a damaged one an empty set and a failure naming it.
    static Status read(const std::string& path, FingerprintFile& out);

    size_t size() const { return offsets_.size(); }
    FingerprintRecord at(size_t i) const;
    const IndexIdentity& identity() const { return identity_; }
    // The magic and the records, as the file holds them (no trailer).
    std::string_view recordBytes() const { return std::string_view(bytes_).substr(0, recordsEnd_); }
    // The record of a path, or -1. Walks meet files in the order of the last
    // run, so the record after the last one found is tried first. Not for
    // use from two threads at once.
    int64_t find(std::string_view path) const;

private:
    std::string bytes_;
    std::vector<uint64_t> offsets_;
    mutable std::vector<std::pair<uint64_t, uint32_t>> byHash_;  // path hash, record; made when first needed
    IndexIdentity identity_;
    size_t recordsEnd_ = 0;
    mutable size_t next_ = 0;
};

}  // namespace mrv
