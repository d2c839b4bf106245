#include "catalogue/UnpackedIndex.h"

#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "catalogue/IndexFilePaths.h"
#include "core/TextFile.h"
#include "core/Zip.h"
#include "core/ZipDirectory.h"

namespace mrv {

namespace {

// ZIP times have two-second steps and are rounded down.
constexpr time_t kTimeSlack = 2;

bool matchesEntry(const std::string& path, const ZipEntryInfo* entry) {
    struct stat st {};
    if (!entry || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return static_cast<uint64_t>(st.st_size) == entry->size && std::llabs(st.st_mtime - entry->modified) <= kTimeSlack;
}

const ZipEntryInfo* entryNamed(const std::vector<ZipEntryInfo>& entries, const std::string& name) {
    for (const ZipEntryInfo& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace

UnpackedIndex::UnpackedIndex(const AppPaths& paths, TextView realName, const std::function<void()>& beforeWaiting) {
    if (!isSafeFileStem(realName)) return;  // NotIndexed: no file is touched
    bool told = false;
    const auto tell = [&] {
        if (beforeWaiting && !told) beforeWaiting();
        told = true;
    };
    lock_.emplace(paths.databases, IndexFolderLock::Shared, tell);
    check(paths, realName, false);
    if (state_ == Damaged && problem_.empty()) {
        // Unpacking needs the lock to itself; what was seen under the shared
        // lock may have changed while waiting, so look again.
        tell();
        lock_->change(IndexFolderLock::Exclusive);
        check(paths, realName, true);
        lock_->change(IndexFolderLock::Shared);
    }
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
        return;
    }
    state_ = Damaged;
    if (!mayUnpack) return;
    Status s = Status::success();
    if (!tableOk) s = zipExtractEntry(packed, stem + ".prt", table);
    if (s && !listOk) s = zipExtractEntry(packed, stem + ".dbt", list);
    if (!s) {
        problem_ = s.message() + "; index the database again";
        return;
    }
    unpacked_ = true;
    state_ = Ready;
}

}  // namespace mrv
