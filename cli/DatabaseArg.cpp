/*
 * Collects the steps that several mrv commands share before they act on a database, each printing
 * its problems to standard error as "mrv: " lines. loadCatalogueReporting fills the catalogue,
 * then findDatabaseArg turns the user's DB word into a row index. For commands that change things,
 * lockForChange comes first, and prepareForChange follows loading. Each helper returns false or -1
 * after it has already printed why, so callers only choose the exit status.
 */
#include "DatabaseArg.h"

#include <cstdio>

#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueRepair.h"
#include "catalogue/ProgramLock.h"

namespace mrv::cli {

bool loadCatalogueReporting(const AppPaths& paths, Catalogue& catalogue, bool unpack) {
    CatalogueLoadReport report;
    // With unpack, readDataBases also unpacks the packed index files; otherwise the catalogue is
    // only read.
    Status s = unpack ? readDataBases(paths, catalogue, report) : loadCatalogue(paths, catalogue, report);
    // Problems are printed even when loading succeeds; only the status decides the return value.
    for (const std::string& p : report.problems) std::fprintf(stderr, "mrv: %s\n", p.c_str());
    for (const std::string& p : report.unpackFailures) std::fprintf(stderr, "mrv: %s\n", p.c_str());
    if (!s.ok()) std::fprintf(stderr, "mrv: %s\n", s.message().c_str());
    return s.ok();
}

int findDatabaseArg(const Catalogue& catalogue, const std::string& arg, std::string& error) {
    Text wanted = fromUtf8(arg);
    int row = catalogue.find(wanted);
    if (row >= 0) {
        // Entries sharing a RealName share their index files: acting on one
        // would act on the others too.
        int sharing = 0;
        // The count includes the matched row itself, so it is at least 1, and any count above that
        // means the RealName is shared.
        for (const DatabaseEntry& e : catalogue.rows()) sharing += e.RealName == wanted;
        if (sharing == 1) return row;
        error = "the RealName " + arg + " belongs to " + std::to_string(sharing) +
                " databases of the damaged catalogue; mend Databases.ini first (see \"mrv list\")";
        return -1;
    }
    // A RealName must match exactly, while a title is matched after trimming, so " Photos " finds
    // a database titled "Photos".
    Text title = trimmed(wanted);
    int found = -1, matches = 0;
    for (int i = 0; i < catalogue.size(); ++i) {
        if (catalogue.at(i).NameDatabase != title) continue;
        // The first matching row is kept and the rest are only counted, so that an ambiguous title
        // can be refused.
        if (found < 0) found = i;
        ++matches;
    }
    if (matches == 1) return found;
    if (matches > 1)
        error = "several databases are titled \"" + arg + "\"; name one by its RealName (see \"mrv list\")";
    else
        error = "no database \"" + arg + "\" (neither a RealName nor a title; see \"mrv list\")";
    return -1;
}

bool prepareForChange(const AppPaths& paths, Catalogue& catalogue) {
    std::string note;
    if (Status s = prepareCatalogueForWriting(paths, catalogue, &note); !s) {
        std::fprintf(stderr, "mrv: %s\n", s.message().c_str());
        return false;
    }
    // The note is printed only when the catalogue file was repaired.
    if (!note.empty()) std::fprintf(stderr, "mrv: %s\n", note.c_str());
    return true;
}

bool lockForChange(const AppPaths& paths, ProgramLock& lock) {
    Status s = acquireChangeLock(paths, lock, [] {
        std::fprintf(stderr, "mrv: waiting for another mrv command that changes this catalogue...\n");
    });
    if (!s) {
        std::fprintf(stderr, "mrv: %s\n", s.message().c_str());
        return false;
    }
    // The desktop program is checked only after the change lock is held.
    if (!desktopProgramRunning(paths)) return true;
    std::fprintf(stderr,
                 "mrv: the Morvane program is running on %s; close it first, or make the change there\n",
                 paths.program.c_str());
    return false;
}

}  // namespace mrv::cli
