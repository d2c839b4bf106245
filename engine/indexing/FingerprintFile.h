#pragma once
// The content fingerprints of one database's files, <RealName>.dbh beside
// its index files. Only this machine's index runs write it and only this
// machine reads it: exchange archives do not carry it.
//
// Layout, every number little-endian:
//   bytes 0-7     "MRVFPR2\n"
//   then items back to back, each opened by a kind byte:
//     1 = folder: u32 length, then the folder's path as the walk reached it,
//         ending in '/' (file-system bytes, no NUL). The file records that
//         follow, up to the next folder item, are files of this folder.
//     2 = file:
//       u64   entry: the position of the file's line in the entry list (from
//             0), or all ones for a record kept only so that the next run may
//             reuse it (the run that wrote the file was stopped before it
//             reached that file)
//       i64   size in bytes
//       i64   modification time, seconds since 1970 (UTC); u32 its nanoseconds
//       i64   status-change time, seconds since 1970 (UTC); u32 its nanoseconds
//       u64   inode
//       u8    flags: bit 0 set = the inode may be compared (not on vfat, exFAT
//             or FUSE, which make inode numbers up at each mount)
//       u64   fingerprint, high half; u64 low half (XXH3-128)
//       u16   length of the name, then the name's bytes
//   trailer, 28 bytes:
//     u64   number of file records
//     u32   CRC-32 of the entry list in the pack the records belong to
//     u64   size in bytes of that entry list
//     u64   XXH3-64 of every byte before this field
// A folder is written once for its files (a run stopped part-way may write
// it again for the records it kept), which halves the file against one
// path per record: it is read through a mapping and checked whole at the
// start of every run, so its size is paid for on every re-index.
//
// Files of the first layout ("MRVFPR1\n": the same file fields, but a u32
// length and the whole path in place of the name, and no folder items) are
// still read, so that their fingerprints serve the next run; that run
// writes the present layout.
//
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
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/AppPaths.h"
#include "core/AtomicFile.h"
#include "core/MappedFile.h"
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
    // Into the file's bytes, or the writer's caller's. The folder ends in
    // '/': folder + name is the path the walk reached the file by.
    std::string_view folder;
    std::string_view name;
};

class FingerprintFile;

class FingerprintFileWriter {
public:
    FingerprintFileWriter() = default;
    ~FingerprintFileWriter();  // abandons an uncommitted file
    FingerprintFileWriter(const FingerprintFileWriter&) = delete;
    FingerprintFileWriter& operator=(const FingerprintFileWriter&) = delete;

    // `inPlace`: the file at `target` now, read (it must outlive the
    // writer). Records that repeat it are compared instead of written.
    Status open(const std::string& target, const FingerprintFile* inPlace = nullptr);
    Status add(const FingerprintRecord& record);
    // Appends the trailer and puts the file in place - or leaves the one in
    // place when it holds these very bytes (`kept` says which).
    Status commit(const IndexIdentity& identity, bool* kept = nullptr);
    void abandon();
    uint64_t records() const { return count_; }

private:
    Status put(std::string_view head, std::string_view tail);
    Status flush();
    Status diverge();
    AtomicFile file_;
    std::string buffer_;
    std::string folder_;  // of the last record
    bool anyFolder_ = false;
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
    FingerprintFile() = default;

    // Maps and checks a whole file. A missing file gives an empty set and
    // success; a damaged one an empty set and a failure naming it.
    static Status read(const std::string& path, FingerprintFile& out);

    size_t size() const { return records_.size(); }
    FingerprintRecord at(size_t i) const;
    const IndexIdentity& identity() const { return identity_; }
    // 1 for the first layout, 2 for the present one; 0 without a file.
    int layout() const { return layout_; }
    // The magic and the records, as the file holds them (no trailer).
    std::string_view recordBytes() const { return std::string_view(data_, recordsEnd_); }
    // The number of a folder (as records store it), or -1 when no record
    // is in it.
    int64_t findFolder(std::string_view folder) const;
    // The record of a file of folder number `folder`, or -1. Walks meet
    // files in the order of the last run, so the record after the last one
    // found is tried first. Not for use from two threads at once.
    int64_t find(uint32_t folder, std::string_view name) const;

private:
    struct Record {
        uint64_t at;  // of its entry field
        uint32_t folder;
        uint32_t nameLength;
    };
    std::string_view nameOf(const Record& r) const;

    std::shared_ptr<const MappedFile> mapped_;
    const char* data_ = nullptr;  // its bytes
    std::vector<Record> records_;
    std::vector<std::string_view> folders_;
    std::unordered_map<std::string_view, uint32_t> folderNumbers_;
    mutable std::vector<std::pair<uint64_t, uint32_t>> byName_;  // name and folder hash, record; made when first needed
    IndexIdentity identity_;
    size_t recordsEnd_ = 0;
    int layout_ = 0;
    mutable size_t next_ = 0;
};

}  // namespace mrv
