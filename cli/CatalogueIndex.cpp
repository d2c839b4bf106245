/*
 * Opens one catalogued database for the commands that read a whole index. openDatabase resolves
 * the DB argument to a catalogue row, opens the current or the previous index generation, tells
 * the index where its disk is mounted now, and rebuilds the included folders at those places.
 * printPath writes one path as file-system bytes followed by a terminator.
 */
#include "CatalogueIndex.h"

#include <cstdio>

#include "Command.h"
#include "DatabaseArg.h"
#include "catalogue/IndexFilePaths.h"
#include "core/TextFile.h"
#include "indexing/WalkTarget.h"

namespace mrv::cli {

int openDatabase(const AppPaths& paths, const Catalogue& catalogue, const std::string& arg, OpenedDatabase& out,
                 bool previousGeneration, bool whereNow) {
    std::string error;
    const int row = findDatabaseArg(catalogue, arg, error);
    if (row < 0) return usageError(error);
    out.entry = catalogue.at(row);
    // A previous generation is asked for only after checking that its file exists, so a first run
    // gets ExitNothing and a note rather than a file error.
    if (previousGeneration && !fileExists(previousGenerationPath(paths, out.entry.RealName))) {
        // Not a failure: the first run has nothing before it.
        std::fprintf(stderr, "mrv: database \"%s\" has no earlier index yet; one is kept from its second index run on\n",
                     toUtf8(out.entry.NameDatabase).c_str());
        return ExitNothing;
    }
    const std::string title = toUtf8(out.entry.NameDatabase);
    const Status s = previousGeneration
                         ? IndexContents::openPrevious(paths, out.entry.RealName, out.index)
                         : IndexContents::openCurrent(paths, out.entry.RealName, out.index, [&] {
                               std::fprintf(stderr,
                                            "mrv: database \"%s\": waiting for its index files (being put in place "
                                            "or unpacked; at most 30 s)\n",
                                            title.c_str());
                           });
    if (!s) return fileError("database \"" + toUtf8(out.entry.NameDatabase) + "\": " + s.message());
    out.roots.clear();
    // Places stay empty for a previous generation and when whereNow is false; only the current
    // generation opened with whereNow is mapped to where its disk is now.
    const DiskPlaces places =
        previousGeneration || !whereNow ? DiskPlaces{} : findDiskPlaces(paths, out.entry.RealName);
    out.index.showAt(places);
    // The roots are cleared and rebuilt from Include, so a reused `out` never keeps folders of an
    // earlier database.
    for (const WalkTarget& t : parseWalkLocation(out.entry.Include)) out.roots.push_back(places.now(t.folder));
    return -1;
}

void printPath(TextView path, char end) {
    // fwrite writes every byte, so with end = '\0' the terminator is written too, where
    // printf("%s") would stop at it.
    std::string bytes = toFsName(path);
    bytes.push_back(end);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

}  // namespace mrv::cli
