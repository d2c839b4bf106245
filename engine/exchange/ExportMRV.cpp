#include "exchange/ExportMRV.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "catalogue/CatalogueFile.h"
#include "catalogue/IndexFilePaths.h"
#include "catalogue/UnpackedIndex.h"
#include "core/WriteTarget.h"
#include "core/Zip.h"

namespace mrv {

namespace {

bool regularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t fileSize(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
}

std::string titleOf(const DatabaseEntry& e) { return quotedUtf8(e.NameDatabase); }

}  // namespace

Lines exchangeCatalogueText(const AppPaths& paths, const std::vector<DatabaseEntry>& databases) {
    std::vector<DatabaseEntry> entries = databases;
    for (DatabaseEntry& e : entries) e.SizeDatabase = fileSize(packedFilePath(paths, e.RealName));
    return catalogueExportText(entries);
}

Status exportDatabases(const AppPaths& paths, const std::vector<DatabaseEntry>& databases,
                       const std::string& outPath, const std::atomic<bool>* stop) {
    if (databases.empty()) return Status::failure("no database was chosen; nothing was exported");
    // Written through a link, beside its target; never over a device or FIFO.
    std::string archivePath;
    if (Status s = resolveWriteTarget(outPath, archivePath); !s)
        return Status::failure(s.message() + "; nothing was exported");
    // Pairs that are only packed (the program is not running, so its working
    // copies were removed at close) are unpacked into a private folder beside
    // the archive; databases/ is not touched.
    std::string unpackFolder;
    struct Cleanup {
        std::string* folder;
        ~Cleanup() {
            std::error_code ec;
            if (!folder->empty()) std::filesystem::remove_all(*folder, ec);
        }
    } cleanup{&unpackFolder};

    std::vector<ZipSource> sources;
    for (size_t i = 0; i < databases.size(); ++i) {
        const DatabaseEntry& e = databases[i];
        if (!isSafeFileStem(e.RealName))
            return Status::failure("the database " + titleOf(e) + " has no usable RealName; nothing was exported");
        for (size_t j = 0; j < i; ++j)
            if (databases[j].RealName == e.RealName)
                return Status::failure("the database " + titleOf(e) + " was chosen twice; nothing was exported");
        const std::string name = toFsName(e.RealName);
        std::string dbt = entryListPath(paths, e.RealName), prt = folderTablePath(paths, e.RealName);
        const std::string packed = packedFilePath(paths, e.RealName);
        // The pair goes out only as checked against its pack (a pair edited,
        // zeroed or replaced by a FIFO is not the index); otherwise the pack
        // itself is unpacked beside the archive.
        const bool pairChecked = regularFile(dbt) && regularFile(prt) &&
                                 UnpackedIndex(paths, e.RealName).state() == UnpackedIndex::Ready;
        if (!pairChecked && fileExists(packed)) {
            if (unpackFolder.empty()) {
                std::string pattern = archivePath + ".dbp-XXXXXX";
                if (!::mkdtemp(pattern.data()))
                    return Status::failure("cannot create a temporary folder beside " + archivePath +
                                           "; nothing was exported");
                unpackFolder = pattern + "/";
            }
            if (Status s = zipExtractAll(packed, unpackFolder, nullptr, nullptr, stop); !s)
                return Status::failure(s.message() + "; nothing was exported");
            dbt = unpackFolder + name + ".dbt";
            prt = unpackFolder + name + ".prt";
        }
        for (const std::string& path : {dbt, prt}) {
            if (!fileExists(path))
                return Status::failure("the database " + titleOf(e) + " has no index file " +
                                       path.substr(path.find_last_of('/') + 1) +
                                       "; index it before exporting it. Nothing was exported");
        }
        sources.push_back({name + ".dbt", dbt});
        sources.push_back({name + ".prt", prt});
    }

    // The catalogue text goes into the archive from a private temporary file
    // beside it, so no file of the user's is touched.
    std::string textPath = archivePath + ".ini-XXXXXX";
    int fd = ::mkstemp(textPath.data());
    if (fd < 0) return Status::failure("cannot create a temporary file beside " + archivePath + "; nothing was exported");
    ::close(fd);
    Status s = writeFileAtomic(textPath, encodeUtf16Lines(exchangeCatalogueText(paths, databases)));
    if (s) {
        sources.push_back({kExchangeCatalogueEntry, textPath});
        s = zipWrite(archivePath, sources, stop);
    }
    ::unlink(textPath.c_str());
    if (!s) return Status::failure(s.message() + "; nothing was exported");
    return s;
}

}  // namespace mrv
