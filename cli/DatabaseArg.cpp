#include "DatabaseArg.h"

#include <cstdio>

#include "catalogue/CatalogueFile.h"
#include "catalogue/ProgramLock.h"

namespace mrv::cli {

bool loadCatalogueReporting(const AppPaths& paths, Catalogue& catalogue, bool unpack) {
    CatalogueLoadReport report;
    Status s = unpack ? readDataBases(paths, catalogue, report) : loadCatalogue(paths, catalogue, report);
    for (const std::string& p : report.problems) std::fprintf(stderr, "mrv: %s\n", p.c_str());
    for (const std::string& p : report.unpackFailures) std::fprintf(stderr, "mrv: %s\n", p.c_str());
    if (!s.ok()) std::fprintf(stderr, "mrv: %s\n", s.message().c_str());
    return s.ok();
}

int findDatabaseArg(const Catalogue& catalogue, const std::string& arg, std::string& error) {
    Text wanted = fromUtf8(arg);
    int row = catalogue.find(wanted);
    if (row >= 0) return row;
    Text title = trimmed(wanted);
    int found = -1, matches = 0;
    for (int i = 0; i < catalogue.size(); ++i) {
        if (catalogue.at(i).NameDatabase != title) continue;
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

bool lockForChange(const AppPaths& paths, ProgramLock& lock) {
    Status s = acquireChangeLock(paths, lock, [] {
        std::fprintf(stderr, "mrv: waiting for another mrv command that changes this catalogue...\n");
    });
    if (!s) {
        std::fprintf(stderr, "mrv: %s\n", s.message().c_str());
        return false;
    }
    if (!desktopProgramRunning(paths)) return true;
    std::fprintf(stderr,
                 "mrv: the Morvane program is running on %s; close it first, or make the change there\n",
                 paths.program.c_str());
    return false;
}

}  // namespace mrv::cli
