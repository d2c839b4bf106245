#include "indexing/FingerprintFile.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>

#include "catalogue/IndexFilePaths.h"
#include "core/FaultPoint.h"
#include "core/TextFile.h"
#include "core/ZipDirectory.h"

namespace mrv {
namespace {

constexpr std::string_view kMagic{"MRVFPR1\n", 8};
constexpr size_t kFixed = 8 + 8 + 8 + 4 + 8 + 4 + 8 + 1 + 16 + 4;  // a record before its path
constexpr size_t kTrailer = 8 + 4 + 8 + 8;
// Written out in blocks of about 1 MB: some 8000 records.
constexpr size_t kFlushAt = size_t{1} << 20;

template <typename T>
void put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));  // little-endian machines only, as the build requires
    out.append(bytes, sizeof(T));
}

template <typename T>
void place(char*& at, T value) {
    std::memcpy(at, &value, sizeof(T));
    at += sizeof(T);
}

template <typename T>
T get(const char*& at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    at += sizeof(T);
    return value;
}

XXH3_state_t* stateOf(void* p) { return static_cast<XXH3_state_t*>(p); }

}  // namespace

std::string fingerprintFilePath(const AppPaths& paths, TextView realName) {
    return paths.databases + toFsName(realName) + ".dbh";
}

Status packedIndexIdentity(const AppPaths& paths, TextView realName, IndexIdentity& out) {
    std::vector<ZipEntryInfo> entries;
    const std::string pack = packedFilePath(paths, realName);
    if (Status s = readZipDirectory(pack, entries); !s) return s;
    const std::string list = toFsName(realName) + ".dbt";
    for (const ZipEntryInfo& e : entries) {
        if (e.name != list) continue;
        out = IndexIdentity{e.crc, static_cast<uint64_t>(e.size)};
        return Status::success();
    }
    return Status::failure(pack + " holds no entry list; index the database again");
}

FingerprintFileWriter::~FingerprintFileWriter() { abandon(); }

Status FingerprintFileWriter::open(const std::string& target, const FingerprintFile* inPlace) {
    abandon();
    state_ = XXH3_createState();
    if (!state_) return Status::failure("cannot write " + target + ": out of memory");
    XXH3_64bits_reset(stateOf(state_));
    count_ = 0;
    inPlace_ = inPlace && inPlace->size() > 0 ? inPlace : nullptr;
    inPlaceRecords_ = inPlace_ ? inPlace_->recordBytes() : std::string_view();
    repeated_ = inPlace_ ? kMagic.size() : 0;
    if (!inPlace_) buffer_.assign(kMagic);
    return file_.open(target);
}

// The records part from the file in place: from here on they are written.
Status FingerprintFileWriter::diverge() {
    buffer_.assign(inPlaceRecords_.substr(0, repeated_));
    inPlace_ = nullptr;
    inPlaceRecords_ = {};
    repeated_ = 0;
    return buffer_.size() >= kFlushAt ? flush() : Status::success();
}

Status FingerprintFileWriter::flush() {
    XXH3_64bits_update(stateOf(state_), buffer_.data(), buffer_.size());
    Status s = file_.write(buffer_);
    buffer_.clear();
    return s;
}

Status FingerprintFileWriter::add(const FingerprintRecord& r) {
    // The fixed part is put together in place, in one piece (appending
    // field by field cost more than the rest of a reused file's turn).
    char fixed[kFixed];
    char* at = fixed;
    place<uint64_t>(at, r.entry);
    place<int64_t>(at, r.stamp.size);
    place<int64_t>(at, r.stamp.modified.seconds);
    place<uint32_t>(at, static_cast<uint32_t>(r.stamp.modified.nanoseconds));
    place<int64_t>(at, r.stamp.changed.seconds);
    place<uint32_t>(at, static_cast<uint32_t>(r.stamp.changed.nanoseconds));
    place<uint64_t>(at, r.stamp.inode);
    place<uint8_t>(at, r.inodeStable ? 1 : 0);
    place<uint64_t>(at, r.print.high);
    place<uint64_t>(at, r.print.low);
    place<uint32_t>(at, static_cast<uint32_t>(r.path.size()));
    const std::string_view head(fixed, kFixed);
    ++count_;
    if (inPlace_) {
        // While the file in place is repeated, the record is compared with
        // its own there.
        const std::string_view there = inPlaceRecords_.substr(repeated_);
        if (there.size() >= kFixed + r.path.size() && there.substr(0, kFixed) == head &&
            there.substr(kFixed, r.path.size()) == r.path) {
            repeated_ += kFixed + r.path.size();
            return Status::success();
        }
        if (Status s = diverge(); !s) return s;
    }
    buffer_.append(head);
    buffer_.append(r.path);
    return buffer_.size() >= kFlushAt ? flush() : Status::success();
}

Status FingerprintFileWriter::commit(const IndexIdentity& identity, bool* kept) {
    if (kept) *kept = false;
    if (inPlace_ && repeated_ == inPlaceRecords_.size() && identity == inPlace_->identity()) {
        // The new file would be the one in place, byte for byte: its link to
        // the entry list (CRC and size) holds for the new list as well.
        abandon();
        if (kept) *kept = true;
        return Status::success();
    }
    if (inPlace_) {
        if (Status s = diverge(); !s) {
            abandon();
            return s;
        }
    }
    put<uint64_t>(buffer_, count_);
    put<uint32_t>(buffer_, identity.listCrc);
    put<uint64_t>(buffer_, identity.listSize);
    XXH3_64bits_update(stateOf(state_), buffer_.data(), buffer_.size());
    put<uint64_t>(buffer_, XXH3_64bits_digest(stateOf(state_)));
    Status s = file_.write(buffer_);
    buffer_.clear();
    faultPoint("fingerprints: written, not renamed");
    // Renamed without waiting for the disk (some 40 MB for 200 000 files
    // took a second of a re-index that costs 1.5 s): after a power cut a
    // file that did not reach the disk fails its checksum and is ignored,
    // so the worst case is one run that reads every file again.
    if (s) s = file_.commit(false);
    if (!s) abandon();
    return s;
}

void FingerprintFileWriter::abandon() {
    if (file_.isOpen()) file_.abandon();
    if (state_) XXH3_freeState(stateOf(state_));
    state_ = nullptr;
    buffer_.clear();
    inPlace_ = nullptr;
    inPlaceRecords_ = {};
    repeated_ = 0;
}

Status FingerprintFile::read(const std::string& path, FingerprintFile& out) {
    out = FingerprintFile();
    if (!fileExists(path)) return Status::success();
    std::string bytes;
    if (Status s = readFileBytes(path, bytes); !s) return s;
    const auto damaged = [&](const char* why) {
        return Status::failure(path + " is damaged (" + why + "); its fingerprints are not used, and the next "
                               "index run of the database reads every file again");
    };
    if (bytes.size() < kMagic.size() + kTrailer || std::string_view(bytes).substr(0, kMagic.size()) != kMagic)
        return damaged("not a fingerprint file");
    const size_t end = bytes.size() - kTrailer;
    const char* t = bytes.data() + end;
    const uint64_t count = get<uint64_t>(t);
    const uint32_t crc = get<uint32_t>(t);
    const uint64_t listSize = get<uint64_t>(t);
    const uint64_t sum = get<uint64_t>(t);
    if (XXH3_64bits(bytes.data(), bytes.size() - 8) != sum) return damaged("checksum");
    std::vector<uint64_t> offsets;
    for (size_t at = kMagic.size(); at < end;) {
        if (end - at < kFixed) return damaged("cut record");
        const char* p = bytes.data() + at + kFixed - 4;
        const uint32_t length = get<uint32_t>(p);
        if (end - at - kFixed < length) return damaged("cut path");
        offsets.push_back(at);
        at += kFixed + length;
    }
    if (offsets.size() != count) return damaged("record count");
    out.bytes_ = std::move(bytes);
    out.offsets_ = std::move(offsets);
    out.identity_ = IndexIdentity{crc, listSize};
    out.recordsEnd_ = end;
    return Status::success();
}

FingerprintRecord FingerprintFile::at(size_t i) const {
    const char* p = bytes_.data() + offsets_[i];
    FingerprintRecord r;
    r.entry = get<uint64_t>(p);
    r.stamp.size = get<int64_t>(p);
    r.stamp.modified.seconds = get<int64_t>(p);
    r.stamp.modified.nanoseconds = get<uint32_t>(p);
    r.stamp.changed.seconds = get<int64_t>(p);
    r.stamp.changed.nanoseconds = get<uint32_t>(p);
    r.stamp.inode = get<uint64_t>(p);
    r.inodeStable = (get<uint8_t>(p) & 1) != 0;
    r.print.high = get<uint64_t>(p);
    r.print.low = get<uint64_t>(p);
    const uint32_t length = get<uint32_t>(p);
    r.path = std::string_view(p, length);
    return r;
}

int64_t FingerprintFile::find(std::string_view path) const {
    if (next_ < offsets_.size() && at(next_).path == path) return static_cast<int64_t>(next_++);
    if (byHash_.empty() && !offsets_.empty()) {
        // Made at the first path met out of order: readers that only go by
        // entry (duplicates, verify) never need it.
        byHash_.reserve(offsets_.size());
        for (uint32_t i = 0; i < offsets_.size(); ++i) {
            const std::string_view p = at(i).path;
            byHash_.emplace_back(XXH3_64bits(p.data(), p.size()), i);
        }
        std::sort(byHash_.begin(), byHash_.end());
    }
    const uint64_t h = XXH3_64bits(path.data(), path.size());
    auto it = std::lower_bound(byHash_.begin(), byHash_.end(), std::make_pair(h, uint32_t{0}));
    for (; it != byHash_.end() && it->first == h; ++it) {
        if (at(it->second).path != path) continue;
        next_ = it->second + 1;
        return it->second;
    }
    return -1;
}

}  // namespace mrv
