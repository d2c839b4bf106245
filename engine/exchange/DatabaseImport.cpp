#include "exchange/DatabaseImport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueLayout.h"
#include "catalogue/RealName.h"
#include "core/AtomicFile.h"
#include "core/DataFileOpen.h"
#include "core/Format.h"
#include "core/Zip.h"
#include "exchange/ExportMRV.h"

namespace mrv {

namespace {

namespace fs = std::filesystem;

// The folder path without its closing "/": removing "$tmp/" through a link
// named $tmp would empty the link's target instead of removing the link.
std::string withoutSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// The lock file inside $tmp that an import holds while it works there, so a
// start of either program knows an abandoned $tmp from one in use.
constexpr const char* kScratchLock = ".import.lock";

// $tmp for the length of one import: emptied at the start, removed at the end
// whatever the outcome; locked meanwhile.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string path) : path_(std::move(path)) {}
    ~ScratchFolder() { remove(); }
    Status makeEmpty() {
        std::error_code ec;
        fs::remove_all(withoutSlash(path_), ec);
        if (ec) return Status::failure("cannot empty " + path_ + ": " + ec.message() + "; nothing was imported");
        fs::create_directories(withoutSlash(path_), ec);
        if (ec) return Status::failure("cannot create " + path_ + ": " + ec.message() + "; nothing was imported");
        lock_ = openDataFile(path_ + kScratchLock, O_WRONLY | O_CREAT);
        if (lock_ >= 0) ::flock(lock_, LOCK_EX);
        return Status::success();
    }
    void remove() {
        std::error_code ec;
        fs::remove_all(withoutSlash(path_), ec);
        if (lock_ >= 0) ::close(lock_);
        lock_ = -1;
    }

private:
    std::string path_;
    int lock_ = -1;
};

// What the unpacked archive needs on the disk, checked before anything is
// unpacked: a ZIP declares each entry's size, and an archive that unpacks
// beyond the free space (or claims an absurd ratio, as a ZIP bomb does) is
// refused rather than left half-unpacked on a full disk.
constexpr uint64_t kRatioCheckedFrom = 1ull << 30;  // 1 GiB
constexpr uint64_t kMaxRatio = 1000;
constexpr uint64_t kSpareBytes = 64ull << 20;  // room left for everything else

std::string gigabytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f GB", static_cast<double>(bytes) / (1ull << 30));
    return text;
}

// A size as the catalogue shows it: "0.00 GB" said nothing of a small
// archive on a nearly full disk.
std::string sizeWords(uint64_t bytes) {
    if (bytes == 0) return "0 bytes";
    return toUtf8(sizeText(static_cast<int64_t>(std::min<uint64_t>(bytes, INT64_MAX))));
}

Status checkArchiveRatio(const std::string& archivePath, const std::vector<ZipEntryInfo>& entries) {
    for (const ZipEntryInfo& e : entries)
        if (e.size > kRatioCheckedFrom && e.size / std::max<uint64_t>(e.packedSize, 1) > kMaxRatio)
            return Status::failure(archivePath + ": the entry " + e.name + " claims to unpack to " + gigabytes(e.size) +
                                   " from " + std::to_string(e.packedSize) +
                                   " bytes, which no exchange archive does; the archive is damaged or not one");
    return Status::success();
}

Status checkFreeSpace(const std::string& archivePath, const std::vector<ZipEntryInfo>& entries,
                      const std::string& folder) {
    uint64_t unpacked = 0, packed = 0;
    for (const ZipEntryInfo& e : entries) {
        unpacked += e.size;
        packed += e.packedSize;
    }
    struct statvfs vfs {};
    std::string probe = withoutSlash(folder);
    while (::statvfs(probe.c_str(), &vfs) != 0 && probe.find('/') != std::string::npos && probe != "/")
        probe = probe.substr(0, std::max<size_t>(probe.rfind('/'), 1));  // the folder may not exist yet
    const uint64_t available = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    // The unpacked pairs, and each database packed again beside them.
    const uint64_t needed = unpacked + packed + kSpareBytes;
    if (vfs.f_frsize > 0 && needed > available)
        return Status::failure(archivePath + " unpacks to " + sizeWords(unpacked) + " and needs " +
                               sizeWords(needed) + " with its packed copies, and only " + sizeWords(available) +
                               " are free on the disk of " + folder + "; free space there and import again");
    return Status::success();
}

// Names an archive may carry: a bare file name. A folder part, "." or "..",
// or an absolute path could place a file outside $tmp.
bool isBareEntryName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// Moves a file into place, replacing the target; copies (to a temporary name,
// then renames) when the two folders lie on different file systems.
Status moveReplacing(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return Status::success();
    if (errno != EXDEV)
        return Status::failure("cannot move " + from + " to " + to + ": " + systemErrorText(errno));
    if (Status s = copyFileReplacing(from, to); !s) return s;
    ::unlink(from.c_str());
    return Status::success();
}

std::string inQuotes(TextView text) { return quotedUtf8(text); }

// The numbers of an entry must parse: an archive whose numbers were damaged
// is refused rather than imported with zeros.
Status checkEntryNumbers(const Lines& text, int entry, const std::string& what) {
    const int first = kCatalogueHeaderLines + kEntryLines * entry;
    const Text title = lineValue(text[static_cast<size_t>(first + static_cast<int>(CatalogueField::NameDatabase))]);
    const CatalogueField numbers[] = {CatalogueField::TotalItems, CatalogueField::SizeDatabase,
                                      CatalogueField::LastUpdate, CatalogueField::Every,
                                      CatalogueField::TimeEvery,  CatalogueField::StartDate,
                                      CatalogueField::StartTime};
    for (CatalogueField f : numbers) {
        Text value = lineValue(text[static_cast<size_t>(first + static_cast<int>(f))]);
        int64_t n = 0;
        bool ok = parseInt64(value, n);
        if (ok && f != CatalogueField::SizeDatabase) ok = n >= INT32_MIN && n <= INT32_MAX;
        Text label = trimmed(catalogueLabel(f));
        if (!label.empty() && label.back() == u':') label.pop_back();
        if (!ok)
            return Status::failure(what + ": " + toUtf8(label) + " of the database " +
                                   inQuotes(title) + " is not a number (" + inQuotes(value) + ")");
    }
    return Status::success();
}

}  // namespace

Status importDatabases(const AppPaths& paths, const std::string& archivePath, Catalogue& catalogue,
                       DatabaseChooser* chooser, ImportReport& report) {
    report = ImportReport();
    const std::string nothing = "; nothing was imported";
    auto bad = [&](const std::string& message) {
        report.badArchive = true;
        return Status::failure(message + nothing);
    };

    // 1. Entry names. An archive this machine cannot open (no permission,
    // too many open files) is not a bad archive.
    std::vector<ZipEntryInfo> entries;
    bool damaged = false;
    if (Status s = zipEntries(archivePath, entries, &damaged); !s)
        return damaged ? bad(s.message()) : Status::failure(s.message() + nothing);
    for (const ZipEntryInfo& e : entries) {
        if (!isBareEntryName(e.name))
            return bad(archivePath + " holds the entry \"" + e.name +
                       "\", whose name has a folder part; an exchange archive holds bare file names only");
    }
    report.fileEntries = static_cast<int64_t>(entries.size());
    if (Status s = checkArchiveRatio(archivePath, entries); !s) return bad(s.message());
    if (Status s = checkFreeSpace(archivePath, entries, paths.tmp); !s) return Status::failure(s.message() + nothing);

    // An entry that inflates past its declared size or fails its CRC is the
    // archive's fault (exit 2); a disk that fills up is this machine's.
    auto unpack = [&](const std::string& archive) {
        bool damaged = false;
        Status s = zipExtractAll(archive, paths.tmp, nullptr, &damaged);
        if (s) return s;
        return damaged ? bad(s.message()) : Status::failure(s.message() + nothing);
    };

    // 2. Unpack into an empty $tmp.
    ScratchFolder scratch(paths.tmp);
    if (Status s = scratch.makeEmpty(); !s) return s;
    if (Status s = unpack(archivePath); !s) return s;

    // 3. The catalogue text.
    const std::string what = "the catalogue text of " + archivePath;
    const std::string textPath = paths.tmp + kExchangeCatalogueEntry;
    if (!fileExists(textPath)) return bad(archivePath + " holds no " + kExchangeCatalogueEntry);
    Lines text;
    if (Status s = readTextLines(textPath, text); !s) return bad(s.message());
    // A count beyond the lines there are cannot be right; refusing it here
    // also keeps absurd counts away from the line arithmetic of the reader.
    int64_t announced = 0;
    if (text.size() >= 2 && parseInt64(lineValue(text[1]), announced) &&
        (announced < 0 || announced > static_cast<int64_t>(text.size())))
        return bad(what + ": it announces " + std::to_string(announced) + " databases in " +
                   std::to_string(text.size()) + " lines");
    ParsedCatalogue parsed = parseCatalogueLines(text, what);
    if (parsed.malformed) {
        // A damaged number is named precisely; other damage by the reader's notes.
        for (int k = 0; k < static_cast<int>(parsed.entries.size()); ++k)
            if (Status s = checkEntryNumbers(text, k, what); !s) return bad(s.message());
        std::string all;
        for (const std::string& p : parsed.problems) all += (all.empty() ? "" : "; ") + p;
        return bad(all);
    }
    const int count = static_cast<int>(parsed.entries.size());
    if (count == 0) return bad(what + " names no database");
    std::vector<Text> imported;
    for (int k = 0; k < count; ++k) {
        const DatabaseEntry& e = parsed.entries[static_cast<size_t>(k)];
        if (Status s = checkEntryNumbers(text, k, what); !s) return bad(s.message());
        if (!isRealName(e.RealName))
            return bad(what + ": the database " + inQuotes(e.NameDatabase) + " has no proper RealName (" +
                       inQuotes(e.RealName) + ")");
        for (const Text& other : imported)
            if (other == e.RealName) return bad(what + ": the RealName " + inQuotes(e.RealName) + " appears twice");
        imported.push_back(e.RealName);
        const std::string stem = paths.tmp + toFsName(e.RealName);
        // A packed file in the archive supplies the pair as well.
        // Its declared sizes pass the same checks as the archive's.
        if (fileExists(stem + ".dbp")) {
            std::vector<ZipEntryInfo> packed;
            if (Status s = zipEntries(stem + ".dbp", packed); !s) return bad(s.message());
            if (Status s = checkArchiveRatio(stem + ".dbp", packed); !s) return bad(s.message());
            if (Status s = checkFreeSpace(stem + ".dbp", packed, paths.tmp); !s)
                return Status::failure(s.message() + nothing);
            if (Status s = unpack(stem + ".dbp"); !s) return s;
        }
        for (const char* ext : {".dbt", ".prt"})
            if (!fileExists(stem + ext))
                return bad(archivePath + " holds no " + toFsName(e.RealName) + ext + " for the database " +
                           inQuotes(e.NameDatabase));
    }

    // 4. RealNames the catalogue already has get a new one.
    std::vector<Text> taken = catalogue.realNames();
    taken.insert(taken.end(), imported.begin(), imported.end());
    for (int k = 0; k < count; ++k) {
        Text& name = imported[static_cast<size_t>(k)];
        if (!catalogue.contains(name)) continue;
        Text fresh;
        do {
            fresh = newRealName(taken);
        } while (fileExists(paths.databases + toFsName(fresh) + ".dbt") ||
                 fileExists(paths.databases + toFsName(fresh) + ".prt") ||
                 fileExists(paths.databases + toFsName(fresh) + ".dbp") ||
                 fileExists(paths.tmp + toFsName(fresh) + ".dbt"));
        taken.push_back(fresh);
        for (const char* ext : {".dbt", ".prt"}) {
            Status s = moveReplacing(paths.tmp + toFsName(name) + ext, paths.tmp + toFsName(fresh) + ext);
            if (!s) return Status::failure(s.message() + nothing);
        }
        const int first = kCatalogueHeaderLines + kEntryLines * k;
        updateFieldLine(text, first, CatalogueField::RealName, fresh);
        const DatabaseEntry& existing = *catalogue.entry(name);
        report.notes.push_back("the imported database " + inQuotes(parsed.entries[static_cast<size_t>(k)].NameDatabase) +
                               " has the RealName " + toUtf8(name) + " of the database " +
                               inQuotes(existing.NameDatabase) + " already in the catalogue; it was imported as " +
                               toUtf8(fresh) + ", and the index files of " + inQuotes(existing.NameDatabase) +
                               " were kept");
        name = fresh;
    }

    // 5. Pack, install the files, then write the catalogue.
    for (const Text& name : imported) {
        const std::string stem = toFsName(name);
        Status s = zipWrite(paths.tmp + stem + ".dbp", {{stem + ".dbt", paths.tmp + stem + ".dbt"},
                                                        {stem + ".prt", paths.tmp + stem + ".prt"}});
        if (!s) return Status::failure(s.message() + nothing);
    }
    std::error_code ec;
    fs::create_directories(withoutSlash(paths.databases), ec);  // a failure shows in the moves below
    for (const Text& name : imported) {
        const std::string stem = toFsName(name);
        for (const char* ext : {".dbt", ".prt", ".dbp"}) {
            Status s = moveReplacing(paths.tmp + stem + ext, paths.databases + stem + ext);
            if (!s)
                return Status::failure(s.message() +
                                       "; the catalogue was not changed (index files moved so far stay in " +
                                       paths.databases + ")");
        }
    }

    const bool hadCatalogue = fileExists(catalogueFilePath(paths));
    const int before = hadCatalogue ? catalogue.size() : 0;
    if (!hadCatalogue) catalogue.clear();
    Status written = appendImportedEntries(paths, catalogue, text, before + count);
    if (!written) return written;
    if (!hadCatalogue) {
        // The archive's catalogue is the catalogue now: load it as at start.
        report.installedAsCatalogue = true;
        CatalogueLoadReport load;
        Status s = loadCatalogue(paths, catalogue, load);
        if (chooser) AddBootNextGrid02(catalogue, *chooser);
        if (!s) return s;
    } else if (chooser) {
        for (int row = before; row < catalogue.size(); ++row) {
            const DatabaseEntry& e = catalogue.at(row);
            if (e.SizeDatabase > 0) chooser->append({true, e.NameDatabase, e.TotalItems, e.RealName, e.LastUpdate});
        }
    }
    report.realNames = imported;
    return Status::success();
}

void removeAbandonedImport(const AppPaths& paths) {
    const std::string folder = withoutSlash(paths.tmp);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    const int fd = openDataFile(paths.tmp + kScratchLock, O_RDONLY | O_NOFOLLOW);
    // An import under way holds its lock; one that was killed does not.
    const bool abandoned = fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (abandoned) {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    if (fd >= 0) ::close(fd);
}

}  // namespace mrv
