#include "indexing/FingerprintFile.h"

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "catalogue/IndexFilePaths.h"
#include "core/DataFileOpen.h"
#include "core/FaultPoint.h"
#include "core/TextFile.h"
#include "core/ZipDirectory.h"

namespace mrv {
namespace {

constexpr std::string_view kMagic{"MRVFPR2\n", 8};
constexpr std::string_view kFirstMagic{"MRVFPR1\n", 8};
constexpr char kFolderItem = 1, kFileItem = 2;
// A record's fields from its entry to its fingerprint, the same in both layouts.
constexpr size_t kFields = 8 + 8 + 8 + 4 + 8 + 4 + 8 + 1 + 16;
constexpr size_t kFileHead = 1 + kFields + 2;  // a file item before its name
constexpr size_t kFirstHead = kFields + 4;     // a first-layout record before its path
constexpr size_t kTrailer = 8 + 4 + 8 + 8;
// Written out in blocks of about 1 MB: some 12000 records.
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
    folder_.clear();
    anyFolder_ = false;
    // Only a file of the present layout can be repeated byte for byte.
    inPlace_ = inPlace && inPlace->size() > 0 && inPlace->layout() == 2 ? inPlace : nullptr;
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

// One item: compared with the file in place while the items so far repeat
// it, written once they do not.
Status FingerprintFileWriter::put(std::string_view head, std::string_view tail) {
    if (inPlace_) {
        const size_t length = head.size() + tail.size();
        const char* there = inPlaceRecords_.data() + repeated_;
        if (inPlaceRecords_.size() - repeated_ >= length && std::memcmp(there, head.data(), head.size()) == 0 &&
            std::memcmp(there + head.size(), tail.data(), tail.size()) == 0) {
            repeated_ += length;
            return Status::success();
        }
        if (Status s = diverge(); !s) return s;
    }
    buffer_.append(head);
    buffer_.append(tail);
    return buffer_.size() >= kFlushAt ? flush() : Status::success();
}

Status FingerprintFileWriter::add(const FingerprintRecord& r) {
    if (r.name.size() > 0xFFFF || r.folder.size() > 0xFFFFFFFFu) {
        return Status::failure("a name or folder too long for the fingerprint file: " + std::string(r.folder) +
                               std::string(r.name));
    }
    if (!anyFolder_ || r.folder != folder_) {
        char head[1 + 4];
        char* at = head;
        place<char>(at, kFolderItem);
        place<uint32_t>(at, static_cast<uint32_t>(r.folder.size()));
        if (Status s = put(std::string_view(head, sizeof head), r.folder); !s) return s;
        folder_.assign(r.folder);
        anyFolder_ = true;
    }
    // The fixed part is put together in place, in one piece (appending
    // field by field cost more than the rest of a reused file's turn).
    char head[kFileHead];
    char* at = head;
    place<char>(at, kFileItem);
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
    place<uint16_t>(at, static_cast<uint16_t>(r.name.size()));
    ++count_;
    return put(std::string_view(head, kFileHead), r.name);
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
    mrv::put<uint64_t>(buffer_, count_);
    mrv::put<uint32_t>(buffer_, identity.listCrc);
    mrv::put<uint64_t>(buffer_, identity.listSize);
    XXH3_64bits_update(stateOf(state_), buffer_.data(), buffer_.size());
    mrv::put<uint64_t>(buffer_, XXH3_64bits_digest(stateOf(state_)));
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
    folder_.clear();
    anyFolder_ = false;
    inPlace_ = nullptr;
    inPlaceRecords_ = {};
    repeated_ = 0;
}

Status FingerprintFile::read(const std::string& path, FingerprintFile& out) {
    out = FingerprintFile();
    if (!fileExists(path)) return Status::success();
    const auto damaged = [&](const char* why) {
        return Status::failure(path + " is damaged (" + why + "); its fingerprints are not used, and the next "
                               "index run of the database reads every file again");
    };
    // Mapped, not copied: the file is replaced by a rename, never written
    // in place, so the mapping keeps the bytes read here. The whole of it
    // is checked at once, so it is brought in at once.
    FingerprintFile file;
    if (Status s = MappedFile::open(path, file.mapped_, MappedFile::Access::Random); !s) return s;
    const std::string_view whole = file.mapped_->bytes();
    const size_t fileLength = whole.size();
    if (fileLength < kMagic.size() + kTrailer) return damaged("not a fingerprint file");
    file.data_ = whole.data();
    const std::string_view bytes(file.data_, fileLength);
    const std::string_view magic = bytes.substr(0, kMagic.size());
    if (magic == kMagic)
        file.layout_ = 2;
    else if (magic == kFirstMagic)
        file.layout_ = 1;
    else
        return damaged("not a fingerprint file");
    const size_t end = fileLength - kTrailer;
    const char* t = file.data_ + end;
    const uint64_t count = get<uint64_t>(t);
    const uint32_t crc = get<uint32_t>(t);
    const uint64_t listSize = get<uint64_t>(t);
    const uint64_t sum = get<uint64_t>(t);
    if (XXH3_64bits(file.data_, fileLength - 8) != sum) return damaged("checksum");
    // A sane count sizes the table at once; a wrong one is found below.
    if (count <= end / (file.layout_ == 2 ? kFileHead : kFirstHead)) file.records_.reserve(count);
    const auto folderNumber = [&file](std::string_view folder) {
        const auto [it, added] = file.folderNumbers_.emplace(folder, static_cast<uint32_t>(file.folders_.size()));
        if (added) file.folders_.push_back(folder);
        return it->second;
    };
    if (file.layout_ == 2) {
        bool inFolder = false;
        uint32_t folder = 0;
        for (size_t at = kMagic.size(); at < end;) {
            const char* p = file.data_ + at;
            const char kind = get<char>(p);
            if (kind == kFolderItem) {
                if (end - at < 5) return damaged("cut folder");
                const uint32_t length = get<uint32_t>(p);
                if (end - at - 5 < length) return damaged("cut folder");
                folder = folderNumber(std::string_view(p, length));
                inFolder = true;
                at += 5 + length;
            } else if (kind == kFileItem) {
                if (!inFolder) return damaged("file outside a folder");
                if (end - at < kFileHead) return damaged("cut record");
                p = file.data_ + at + kFileHead - 2;
                const uint16_t length = get<uint16_t>(p);
                if (end - at - kFileHead < length) return damaged("cut name");
                file.records_.push_back(Record{at + 1, folder, length});
                at += kFileHead + length;
            } else {
                return damaged("unknown item");
            }
        }
    } else {
        // Whole paths: a record's folder is its path up to the last '/'.
        // Records of a folder follow each other, so the folder is looked
        // up only where it changes.
        std::string_view folderBytes;
        uint32_t folder = 0;
        bool anyFolder = false;
        for (size_t at = kFirstMagic.size(); at < end;) {
            if (end - at < kFirstHead) return damaged("cut record");
            const char* p = file.data_ + at + kFields;
            const uint32_t length = get<uint32_t>(p);
            if (end - at - kFirstHead < length) return damaged("cut path");
            const std::string_view path(p, length);
            const size_t slash = path.rfind('/');
            const std::string_view dir = path.substr(0, slash == std::string_view::npos ? 0 : slash + 1);
            if (!anyFolder || dir != folderBytes) {
                folderBytes = dir;
                folder = folderNumber(dir);
                anyFolder = true;
            }
            file.records_.push_back(Record{at, folder, static_cast<uint32_t>(length - dir.size())});
            at += kFirstHead + length;
        }
    }
    if (file.records_.size() != count) return damaged("record count");
    file.identity_ = IndexIdentity{crc, listSize};
    file.recordsEnd_ = end;
    out = std::move(file);
    return Status::success();
}

std::string_view FingerprintFile::nameOf(const Record& r) const {
    // Present layout: the name follows its u16 length; first layout: the
    // path follows its u32 length, and the name ends the path.
    const size_t at = layout_ == 2 ? r.at + kFields + 2 : r.at + kFirstHead + folders_[r.folder].size();
    return std::string_view(data_ + at, r.nameLength);
}

FingerprintRecord FingerprintFile::at(size_t i) const {
    const Record& record = records_[i];
    const char* p = data_ + record.at;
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
    r.folder = folders_[record.folder];
    r.name = nameOf(record);
    return r;
}

int64_t FingerprintFile::findFolder(std::string_view folder) const {
    const auto it = folderNumbers_.find(folder);
    return it == folderNumbers_.end() ? -1 : static_cast<int64_t>(it->second);
}

int64_t FingerprintFile::find(uint32_t folder, std::string_view name) const {
    if (next_ < records_.size() && records_[next_].folder == folder && nameOf(records_[next_]) == name)
        return static_cast<int64_t>(next_++);
    const auto hash = [](uint32_t folder, std::string_view name) {
        return XXH3_64bits_withSeed(name.data(), name.size(), folder);
    };
    if (byName_.empty() && !records_.empty()) {
        // Made at the first file met out of order: readers that only go by
        // entry (duplicates, verify) never need it.
        byName_.reserve(records_.size());
        for (uint32_t i = 0; i < records_.size(); ++i) byName_.emplace_back(hash(records_[i].folder, nameOf(records_[i])), i);
        std::sort(byName_.begin(), byName_.end());
    }
    const uint64_t h = hash(folder, name);
    auto it = std::lower_bound(byName_.begin(), byName_.end(), std::make_pair(h, uint32_t{0}));
    for (; it != byName_.end() && it->first == h; ++it) {
        const Record& r = records_[it->second];
        if (r.folder != folder || nameOf(r) != name) continue;
        next_ = it->second + 1;
        return it->second;
    }
    return -1;
}

}  // namespace mrv
