#include "catalogue/UnpackedIndex.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "catalogue/IndexFilePaths.h"
#include "core/Checksum.h"
#include "core/MappedFile.h"
#include "core/TextFile.h"
#include "core/Zip.h"
#include "core/ZipDirectory.h"

namespace mrv {

namespace {

// ZIP times have two-second steps and are rounded down.
constexpr time_t kTimeSlack = 2;

// The record: one line per file (pack, entry list, folder table) of five
// decimal numbers, device inode size modification-ns change-ns.
std::string identityLine(const MappedFile::Identity& id) {
    return std::to_string(id.device) + ' ' + std::to_string(id.inode) + ' ' + std::to_string(id.size) + ' ' +
           std::to_string(id.modifiedNs) + ' ' + std::to_string(id.changedNs) + '\n';
}

// The files a record names, in its order: the pack, the entry list, the
// folder table.
std::array<std::string, 3> pairFiles(const AppPaths& paths, TextView realName) {
    return {packedFilePath(paths, realName), entryListPath(paths, realName), folderTablePath(paths, realName)};
}

bool identitiesNow(const std::array<std::string, 3>& files, std::string& record) {
    record.clear();
    for (const std::string& f : files) {
        MappedFile::Identity id;
        if (!MappedFile::identityOf(f, id)) return false;
        record += identityLine(id);
    }
    return true;
}

std::string recordedPair(const AppPaths& paths, TextView realName) {
    std::string bytes;
    if (!readFileBytes(pairRecordPath(paths, realName), bytes)) bytes.clear();
    return bytes;
}

// The three files' identities now when they are the ones recorded as
// checked, else empty.
std::string checkedIdentities(const AppPaths& paths, TextView realName) {
    std::string now;
    if (!identitiesNow(pairFiles(paths, realName), now) || now != recordedPair(paths, realName)) now.clear();
    return now;
}

void writePairRecord(const AppPaths& paths, TextView realName, const std::string& record) {
    const std::string path = pairRecordPath(paths, realName);
    if (makeCacheFolderFor(path)) (void)writeFileAtomic(path, record);
}

const ZipEntryInfo* entryNamed(const std::vector<ZipEntryInfo>& entries, const std::string& name) {
    for (const ZipEntryInfo& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

// Size and time first (cheap, and what most damage changes), then every
// byte against the recorded CRC-32.
bool matchesEntry(const std::string& path, const ZipEntryInfo* entry) {
    struct stat st {};
    if (!entry || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (static_cast<uint64_t>(st.st_size) != entry->size || std::llabs(st.st_mtime - entry->modified) > kTimeSlack)
        return false;
    uint32_t crc = 0;
    return crc32OfFile(path, crc) && crc == entry->crc;
}

}  // namespace

void recordCheckedPair(const AppPaths& paths, TextView realName) {
    if (!isSafeFileStem(realName)) return;
    std::string record;
    if (identitiesNow(pairFiles(paths, realName), record)) writePairRecord(paths, realName, record);
}

UnpackedIndex::UnpackedIndex(const AppPaths& paths, TextView realName, const std::function<void()>& beforeWaiting,
                             bool mayReadUnlocked) {
    if (!isSafeFileStem(realName)) return;  // NotIndexed: no file is touched
    bool told = false;
    const auto tell = [&] {
        if (beforeWaiting && !told) beforeWaiting();
        told = true;
    };
    const auto readUnlocked = [&] {
        if (!mayReadUnlocked) return false;
        const std::string now = checkedIdentities(paths, realName);
        if (now.empty()) return false;
        const size_t first = now.find('\n') + 1, second = now.find('\n', first) + 1;
        listIdentity_ = now.substr(first, second - first);
        tableIdentity_ = now.substr(second);
        tablePath_ = folderTablePath(paths, realName);
        unlocked_ = true;
        state_ = Ready;
        return true;
    };
    lock_.emplace(paths.databases, IndexFolderLock::Shared, std::function<void()>{}, IndexFolderLock::kNoWait);
    if (!lock_->held()) {
        // Held by another (a writer putting its files in place, or stopped
        // while it did): a pair already checked is read without it.
        lock_.reset();
        if (readUnlocked()) return;
        lock_.emplace(paths.databases, IndexFolderLock::Shared, tell, IndexFolderLock::kReaderWait);
    }
    if (!lock_->held()) {
        lockedOut(paths);
        return;
    }
    check(paths, realName, false);
    if (state_ == Damaged && problem_.empty()) {
        // Unpacking needs the lock to itself; what was seen under the shared
        // lock may have changed while waiting, so look again.
        tell();
        if (!lock_->change(IndexFolderLock::Exclusive, IndexFolderLock::kReaderWait) ||
            (check(paths, realName, true), !lock_->change(IndexFolderLock::Shared, IndexFolderLock::kReaderWait)))
            lockedOut(paths);
    }
}

bool UnpackedIndex::unchangedSince(const MappedFile::Identity& list) const {
    if (!unlocked_) return true;
    MappedFile::Identity table;
    return identityLine(list) == listIdentity_ && MappedFile::identityOf(tablePath_, table) &&
           identityLine(table) == tableIdentity_;
}

void UnpackedIndex::lockedOut(const AppPaths& paths) {
    lock_.reset();
    state_ = Damaged;
    problem_ = "another program has held " + paths.databases + " for " +
               std::to_string(IndexFolderLock::kReaderWait.count() / 1000) +
               " s (an index run that was stopped?); try again when it has finished or been ended";
}

// Sets the state; with !mayUnpack a pair that needs unpacking is left as
// Damaged with an empty problem.
void UnpackedIndex::check(const AppPaths& paths, TextView realName, bool mayUnpack) {
    const std::string stem = toFsName(realName);
    const std::string list = entryListPath(paths, realName), table = folderTablePath(paths, realName),
                      packed = packedFilePath(paths, realName);
    problem_.clear();
    if (!fileExists(packed)) {
        const bool haveList = fileExists(list);
        state_ = !haveList ? NotIndexed : fileExists(table) ? Ready : Damaged;
        if (state_ == Damaged)
            problem_ = table + " is missing and there is no " + packed + " to unpack it from; index the database again";
        return;
    }
    // The same three files as when they were last found whole: nothing to read.
    if (!checkedIdentities(paths, realName).empty()) {
        state_ = Ready;
        return;
    }
    // Read without libzip first (it costs more to load than a quick search
    // takes); an archive that reader declines gets libzip's answer.
    std::vector<ZipEntryInfo> entries;
    Status read = readZipDirectory(packed, entries);
    if (!read) read = zipEntries(packed, entries);
    if (Status s = read; !s) {
        state_ = Damaged;
        problem_ = s.message() + "; index the database again";
        return;
    }
    const ZipEntryInfo* listEntry = entryNamed(entries, stem + ".dbt");
    const ZipEntryInfo* tableEntry = entryNamed(entries, stem + ".prt");
    if (!listEntry || !tableEntry) {
        state_ = Damaged;
        problem_ = packed + " does not hold " + stem + (listEntry ? ".prt" : ".dbt") + "; index the database again";
        return;
    }
    const bool listOk = matchesEntry(list, listEntry), tableOk = matchesEntry(table, tableEntry);
    if (listOk && tableOk) {
        state_ = Ready;
        recordCheckedPair(paths, realName);
        return;
    }
    state_ = Damaged;
    if (!mayUnpack) return;
    // libzip checks each file's CRC-32 as it unpacks it.
    Status s = Status::success();
    if (!tableOk) s = zipExtractEntry(packed, stem + ".prt", table);
    if (s && !listOk) s = zipExtractEntry(packed, stem + ".dbt", list);
    if (!s) {
        // A folder that cannot be written (a read-only medium or home) is no
        // damage, and indexing again could not help there.
        struct statvfs fs {};
        const bool readOnly = ::access(paths.databases.c_str(), W_OK) != 0 ||
                              (::statvfs(paths.databases.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY));
        problem_ = s.message() + (readOnly ? "; its pack is whole, but " + paths.databases +
                                                 " cannot be written to unpack it: make that folder writable"
                                           : std::string("; the database is damaged: index it again"));
        return;
    }
    unpacked_ = true;
    state_ = Ready;
    recordCheckedPair(paths, realName);
}

}  // namespace mrv
