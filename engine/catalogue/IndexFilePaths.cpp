/*
 * Builds the paths of each database's files from its RealName and deletes them. Index files sit in
 * the databases folder as the stem plus an extension; the name cache and pair record sit in
 * subfolders of the cache folder. The two removal functions check the stem with isSafeFileStem
 * before building any path and ignore what unlink returns, so absent files are passed over.
 */
#include "catalogue/IndexFilePaths.h"

#include <unistd.h>

#include "catalogue/UnpackedIndex.h"
#include "core/Leftovers.h"
#include "core/TextFile.h"

namespace mrv {

static std::string indexFilePath(const AppPaths& paths, TextView realName, const char* extension) {
    return paths.databases + toFsName(realName) + extension;
}

std::string entryListPath(const AppPaths& paths, TextView realName) {
    return indexFilePath(paths, realName, ".dbt");
}
std::string folderTablePath(const AppPaths& paths, TextView realName) {
    return indexFilePath(paths, realName, ".prt");
}
std::string packedFilePath(const AppPaths& paths, TextView realName) {
    return indexFilePath(paths, realName, ".dbp");
}
std::string previousPackedFilePath(const AppPaths& paths, TextView realName) {
    return indexFilePath(paths, realName, ".previous.dbp");
}

std::string nextPackedFilePath(const AppPaths& paths, TextView realName) {
    return indexFilePath(paths, realName, ".next.dbp");
}
std::string replacedPackedFilePath(const AppPaths& paths, TextView realName) {
    return indexFilePath(paths, realName, ".replaced.dbp");
}
std::string previousGenerationPath(const AppPaths& paths, TextView realName) {
    const std::string replaced = replacedPackedFilePath(paths, realName);
    // The .replaced.dbp file is chosen only while it exists and no .next.dbp does; otherwise the
    // .previous.dbp path is returned whether or not that file exists.
    if (fileExists(replaced) && !fileExists(nextPackedFilePath(paths, realName))) return replaced;
    return previousPackedFilePath(paths, realName);
}

std::string nameCachePath(const AppPaths& paths, TextView realName) {
    return paths.cache + "names/" + toFsName(realName) + ".names";
}

std::string pairRecordPath(const AppPaths& paths, TextView realName) {
    return paths.cache + "pairs/" + toFsName(realName) + ".pair";
}

// Refuses an empty stem, which would leave only the extension as a file name; a '/', which would
// reach into another folder; and a NUL, which would cut the path short once it is passed as a C
// string.
bool isSafeFileStem(TextView realName) {
    return !realName.empty() && realName.find(u'/') == TextView::npos &&
           realName.find(u'\0') == TextView::npos;
}

// Deletes only the .dbt and .prt files of each catalogue row; the packed .dbp files and their
// generations stay.
void removeUnpackedIndexFiles(const AppPaths& paths, const Catalogue& catalogue) {
    for (const DatabaseEntry& e : catalogue.rows()) {
        if (!isSafeFileStem(e.RealName)) continue;
        ::unlink(entryListPath(paths, e.RealName).c_str());  // a missing file is fine
        ::unlink(folderTablePath(paths, e.RealName).c_str());
    }
}

void removeIndexFiles(const AppPaths& paths, TextView realName) {
    if (!isSafeFileStem(realName)) return;
    ::unlink(entryListPath(paths, realName).c_str());
    ::unlink(folderTablePath(paths, realName).c_str());
    ::unlink(packedFilePath(paths, realName).c_str());
    ::unlink(previousPackedFilePath(paths, realName).c_str());
    ::unlink(nextPackedFilePath(paths, realName).c_str());
    ::unlink(replacedPackedFilePath(paths, realName).c_str());
    ::unlink((paths.databases + toFsName(realName) + ".dbv").c_str());  // what its folders held (VolumeRecord.h)
    ::unlink((paths.databases + toFsName(realName) + ".dbo").c_str());  // its options (DatabaseOptions.h)
    ::unlink((paths.databases + toFsName(realName) + ".dbh").c_str());  // its fingerprints (FingerprintFile.h)
    ::unlink(nameCachePath(paths, realName).c_str());
    ::unlink(pairRecordPath(paths, realName).c_str());
    // The stem goes with its trailing '.', so another stem that merely begins with this one does
    // not share the prefix.
    removeLeftoverFiles(paths.databases, toFsName(realName) + ".");
}

void unpackIndexFiles(const AppPaths& paths, const Catalogue& catalogue,
                      std::vector<std::string>& failures) {
    for (const DatabaseEntry& e : catalogue.rows()) {
        // Only the state of each UnpackedIndex is read; a Damaged one adds its problem with the
        // database title to failures and the loop goes on, so one bad database does not stop the
        // others.
        UnpackedIndex pair(paths, e.RealName);
        if (pair.state() == UnpackedIndex::Damaged)
            failures.push_back(pair.problem() + " (database \"" + toUtf8(e.NameDatabase) +
                               "\"; a search skips it until then)");
    }
}

}  // namespace mrv
