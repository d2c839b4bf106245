#include "exchange/ExportMRV.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "catalogue/CatalogueFile.h"
#include "catalogue/IndexFilePaths.h"
#include "core/Zip.h"

namespace mrv {

namespace {

int64_t fileSize(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
}

std::string titleOf(const DatabaseEntry& e) { return "\"" + toUtf8(e.NameDatabase) + "\""; }

}  // namespace

Lines exchangeCatalogueText(const AppPaths& paths, const std::vector<DatabaseEntry>& databases) {
    std::vector<DatabaseEntry> entries = databases;
    for (DatabaseEntry& e : entries) e.SizeDatabase = fileSize(packedFilePath(paths, e.RealName));
    return catalogueExportText(entries);
}

Status exportDatabases(const AppPaths& paths, const std::vector<DatabaseEntry>& databases,
                       const std::string& archivePath) {
    if (databases.empty()) return Status::failure("no database was chosen; nothing was exported");
    std::vector<ZipSource> sources;
    for (size_t i = 0; i < databases.size(); ++i) {
        const DatabaseEntry& e = databases[i];
        if (!isSafeFileStem(e.RealName))
            return Status::failure("the database " + titleOf(e) + " has no usable RealName; nothing was exported");
        for (size_t j = 0; j < i; ++j)
            if (databases[j].RealName == e.RealName)
                return Status::failure("the database " + titleOf(e) + " was chosen twice; nothing was exported");
        const std::string name = toFsName(e.RealName);
        for (const std::string& path : {entryListPath(paths, e.RealName), folderTablePath(paths, e.RealName)}) {
            if (!fileExists(path))
                return Status::failure("the database " + titleOf(e) + " has no index file " + path +
                                       "; index it before exporting it. Nothing was exported");
        }
        sources.push_back({name + ".dbt", entryListPath(paths, e.RealName)});
        sources.push_back({name + ".prt", folderTablePath(paths, e.RealName)});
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
        s = zipWrite(archivePath, sources);
    }
    ::unlink(textPath.c_str());
    return s;
}

}  // namespace mrv
