// mrv export | import: exchange archives (".exp") between installations.
#include <cstdio>
#include <string>
#include <vector>

#include "Command.h"
#include "DatabaseArg.h"
#include "catalogue/Catalogue.h"
#include "exchange/DatabaseImport.h"
#include "exchange/ExportMRV.h"

namespace mrv::cli {
namespace {

void printDatabase(TextView realName, TextView title) {
    std::printf("%s\t%s\n", toUtf8(realName).c_str(), toUtf8(title).c_str());
}

// mrv export --out FILE DB ...: the databases in catalogue order, each once.
int runExport(Invocation& inv) {
    std::string out;
    std::vector<std::string> dbArgs;
    for (size_t i = 0; i < inv.args.size(); ++i) {
        const std::string& arg = inv.args[i];
        if (arg == "--out") {
            if (i + 1 >= inv.args.size()) return usageError("--out needs a file name");
            out = inv.args[++i];
        } else if (arg.starts_with("--out=")) {
            out = arg.substr(6);
        } else if (arg.starts_with("-") && arg.size() > 1) {
            return usageError("unknown option " + arg + " (usage: mrv export --out FILE DB ...)");
        } else {
            dbArgs.push_back(arg);
        }
    }
    if (out.empty()) return usageError("export needs --out FILE (usage: mrv export --out FILE DB ...)");
    if (dbArgs.empty()) return usageError("export needs at least one database (usage: mrv export --out FILE DB ...)");

    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFailure;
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

    if (Status s = exportDatabases(inv.paths, databases, out); !s) return failure(s.message());
    for (const DatabaseEntry& e : databases) printDatabase(e.RealName, e.NameDatabase);
    return ExitOk;
}

// mrv import FILE: prints the imported databases, one per line.
int runImport(Invocation& inv) {
    if (inv.args.size() != 1 || (inv.args[0].starts_with("-") && inv.args[0].size() > 1))
        return usageError("usage: mrv import FILE");
    ProgramLock lock;
    if (!lockForChange(inv.paths, lock)) return ExitFailure;
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFailure;

    ImportReport report;
    Status s = importDatabases(inv.paths, inv.args[0], catalogue, nullptr, report);
    if (!s) return report.badArchive ? usageError(s.message()) : failure(s.message());
    for (const std::string& note : report.notes) std::fprintf(stderr, "mrv: %s\n", note.c_str());
    for (const Text& name : report.realNames) {
        const DatabaseEntry* e = catalogue.entry(name);
        printDatabase(name, e ? e->NameDatabase : Text());
    }
    return ExitOk;
}

CommandRegistration exportCommand({"export", "export --out FILE DB ...", runExport});
CommandRegistration importCommand({"import", "import FILE", runImport});

}  // namespace
}  // namespace mrv::cli
