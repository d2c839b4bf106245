// mrv export | import: exchange archives (".exp") between installations.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "CatalogueIndex.h"
#include "Command.h"
#include "DatabaseArg.h"
#include "analysis/MountTree.h"
#include "analysis/NcduExport.h"
#include "catalogue/Catalogue.h"
#include "exchange/DatabaseImport.h"
#include "exchange/ExportMRV.h"

namespace mrv::cli {
namespace {

constexpr OptionSpec kOut{.name = "--out", .arity = 1, .values = "FILE", .help = "the archive to write"};
constexpr OptionSpec kFormat{.name = "--format",
                             .arity = 1,
                             .values = "exp|ncdu",
                             .help = "exp: an exchange archive (the default); ncdu: ncdu's JSON export of one database"};

// Writes the one output line that export, the ncdu export and import all print: RealName and
// title, tab-separated.
void printDatabase(TextView realName, TextView title) {
    std::printf("%s\t%s\n", toUtf8(realName).c_str(), toUtf8(title).c_str());
}

// mrv export --format ncdu --out FILE DB: one database as ncdu's export, for
// ncdu -f and gdu.
int runNcduExport(Invocation& inv, const std::string& out) {
    // The ncdu format is checked here and not in runExport, which hands over before its own check
    // of the database arguments.
    if (inv.args.positional.size() != 1)
        return usageError("the ncdu format holds one database (usage: mrv export --format ncdu --out FILE DB)");
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFileError;
    OpenedDatabase db;
    if (const int code = openDatabase(inv.paths, catalogue, inv.args.positional[0], db); code >= 0) return code;
    // A tree of this single index, with the last index time as the top folder's wall-clock time.
    const MountTree tree({{.index = &db.index, .name = {}, .topWallSeconds = wallClockSeconds(db.entry.LastUpdate)}});
    // ncdu names its top folder by its path; a database of several folders
    // has none of its own, so its title stands there.
    Text top(tree.folderPath(MountTree::kRoot));
    // A trailing slash is dropped unless the path is only "/": "/media/disk/" becomes
    // "/media/disk", while "/" stays as it is.
    if (top.size() > 1 && top.back() == u'/') top.pop_back();
    if (top.empty()) top = db.entry.NameDatabase;
    // The program's version and the current time are handed to the writer for the export's header.
    if (Status s = writeNcduExport(tree, top, out, MORVANE_VERSION, static_cast<int64_t>(std::time(nullptr))); !s)
        return fileError(s.message());
    printDatabase(db.entry.RealName, db.entry.NameDatabase);
    return ExitOk;
}

// A signal that asks mrv to end (kill's TERM, Ctrl-C, a closed terminal)
// stops an export at its next megabyte, so its temporary files beside the
// archive go with it; the process then ends by that signal. A second one
// ends it at once.
std::atomic<bool> exportStop{false};
// Records which signal came, so the destructor of ExportStopSignals can end the process by that
// same signal.
volatile std::sig_atomic_t exportStopSignal = 0;

// Only stores the signal and sets the stop flag; exportDatabases gets a pointer to that flag and
// stops the export when it sees it set.
void onExportStop(int signal) {
    exportStopSignal = signal;
    exportStop.store(true);
}

// While an object of this class lives, TERM, INT and HUP set the stop flag instead of ending the
// process; the class must be scoped around the export alone.
class ExportStopSignals {
public:
    ExportStopSignals() {
        struct sigaction action {};
        action.sa_handler = onExportStop;
        sigemptyset(&action.sa_mask);
        // SA_RESETHAND puts back the default action once the handler has run, which is why a
        // second signal ends the process at once.
        action.sa_flags = SA_RESETHAND;
        for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &previous_[i]);
    }
    ~ExportStopSignals() {
        // The earlier actions are restored first; then a signal that came during the export is
        // raised again with its default action, so the process ends as if killed by it.
        for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
        if (exportStopSignal != 0) {
            std::signal(exportStopSignal, SIG_DFL);
            std::raise(exportStopSignal);
        }
    }

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    // One saved action per signal, in the same order as kSignals.
    struct sigaction previous_[std::size(kSignals)] {};
};

// mrv export --out FILE DB ...: the databases in catalogue order, each once.
int runExport(Invocation& inv) {
    const std::string out = inv.args.value(kOut);
    const std::vector<std::string>& dbArgs = inv.args.positional;
    // --out is checked before the format, so the ncdu export needs it too.
    if (out.empty()) return usageError("export needs --out FILE (usage: mrv export --out FILE DB ...)");
    const std::string format = inv.args.value(kFormat, "exp");
    if (format == "ncdu") return runNcduExport(inv, out);
    if (format != "exp") return usageError("unknown export format \"" + format + "\": exp or ncdu");
    if (dbArgs.empty()) return usageError("export needs at least one database (usage: mrv export --out FILE DB ...)");

    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFileError;
    // Marking rows instead of keeping the arguments makes a database named twice appear once and
    // puts the databases in catalogue order: "Photos Music Photos" exports Music and Photos once
    // each, in their catalogue order.
    std::vector<bool> chosen(static_cast<size_t>(catalogue.size()), false);
    for (const std::string& arg : dbArgs) {
        std::string error;
        int row = findDatabaseArg(catalogue, arg, error);
        if (row < 0) return usageError(error);
        chosen[static_cast<size_t>(row)] = true;
    }
    std::vector<DatabaseEntry> databases;
    for (int row = 0; row < catalogue.size(); ++row)
        if (chosen[static_cast<size_t>(row)]) databases.push_back(catalogue.at(row));

    {
        // If a stop signal arrives, the destructor at the end of this block raises it again, so
        // the lines after the block are not reached.
        ExportStopSignals stopSignals;
        if (Status s = exportDatabases(inv.paths, databases, out, &exportStop); !s) {
            // After a stop the failure is only reported, since the process is about to end by the
            // signal; any other failure becomes a file error.
            if (exportStop.load()) std::fprintf(stderr, "mrv: %s\n", s.message().c_str());
            else return fileError(s.message());
        }
    }
    for (const DatabaseEntry& e : databases) printDatabase(e.RealName, e.NameDatabase);
    return ExitOk;
}

// mrv import FILE: prints the imported databases, one per line.
int runImport(Invocation& inv) {
    if (inv.args.positional.size() != 1) return usageError("usage: mrv import FILE");
    // The lock and prepareForChange come before the catalogue is changed, so the import only goes
    // ahead once both succeed.
    ProgramLock lock;
    if (!lockForChange(inv.paths, lock)) return ExitFileError;
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue) || !prepareForChange(inv.paths, catalogue)) return ExitFileError;

    ImportReport report;
    Status s = importDatabases(inv.paths, inv.args.positional[0], catalogue, nullptr, report);
    // A bad archive is treated as a wrong argument; other failures, such as writing files, as file
    // errors.
    if (!s) return report.badArchive ? usageError(s.message()) : fileError(s.message());
    for (const std::string& note : report.notes) std::fprintf(stderr, "mrv: %s\n", note.c_str());
    for (const Text& name : report.realNames) {
        // A name with no catalogue entry is printed with an empty title rather than being skipped.
        const DatabaseEntry* e = catalogue.entry(name);
        printDatabase(name, e ? e->NameDatabase : Text());
    }
    return ExitOk;
}

CommandRegistration exportCommand{[] {
    return Command{.name = "export",
                   .synopsis = "[--format exp|ncdu] --out FILE DB ...",
                   .summary = "writes databases to an exchange archive (.exp), or one to ncdu's JSON export",
                   .options = {&kOut, &kFormat},
                   .details =
                       "Prints the exported databases: RealName and title, tab-separated.\n"
                       "--format ncdu writes one database as it was at its last index in the format \"ncdu -o\"\n"
                       "writes, for \"ncdu -f FILE\" and gdu to open while the disk is unplugged. The index keeps the\n"
                       "apparent size only, so the disk usage (dsize) is given as the apparent size (asize), and a\n"
                       "folder holds 0 bytes of its own.",
                   .examples = {"mrv export --out disks.exp Music Photos",
                                "mrv export --format ncdu --out photos.json Photos"},
                   .run = runExport};
}};
CommandRegistration importCommand{[] {
    return Command{.name = "import",
                   .synopsis = "FILE",
                   .summary = "adds the databases of an exchange archive",
                   .options = {},
                   .details =
                       "Prints the imported databases: RealName and title, tab-separated. A "
                       "database whose RealName\nis taken already gets a new one.",
                   .examples = {"mrv import disks.exp"},
                   .run = runImport};
}};

}  // namespace
}  // namespace mrv::cli
