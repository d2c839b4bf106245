// mrv ls: one folder of a catalogue as `ls -l` shows it, from the index -
// also while the disk is unplugged.
#include <cstdio>
#include <string>

#include "CatalogueIndex.h"
#include "Command.h"
#include "DatabaseArg.h"
#include "analysis/FolderBrowse.h"

namespace mrv::cli {
namespace {

void printEntry(const BrowsedEntry& e) {
    const CivilTime t = civilFromDateTime(e.date);
    char head[64];
    std::snprintf(head, sizeof head, "%c %14lld %04d-%02d-%02d %02d:%02d ", e.isFolder ? 'd' : '-',
                  static_cast<long long>(e.size), t.year, t.month, t.day, t.hour, t.minute);
    std::fputs(head, stdout);
    printPath(e.name);
}

int runLs(Invocation& inv) {
    const ParsedArgs& o = inv.args;
    if (o.positional.empty() || o.positional.size() > 2) return usageError("ls needs a DB and at most one FOLDER");
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFileError;
    OpenedDatabase db;
    if (const int code = openDatabase(inv.paths, catalogue, o.positional[0], db); code >= 0) return code;
    const BrowseOptions options{.recursive = o.has("--recursive"), .sumFolders = o.has("--du")};
    std::vector<Text> folders;
    if (o.positional.size() == 2) folders.push_back(fromFsName(o.positional[1]));
    else folders = db.roots;
    bool first = true;
    for (const Text& folder : folders) {
        std::vector<BrowsedFolder> listed;
        if (!browseFolder(db.index, folder, options, listed))
            return usageError("the catalogue of \"" + toUtf8(db.entry.NameDatabase) + "\" holds no folder " +
                              toFsName(folder));
        for (const BrowsedFolder& f : listed) {
            if (options.recursive || folders.size() > 1) {
                if (!first) std::fputc('\n', stdout);
                printPath(f.path, ':');
                std::fputc('\n', stdout);
            }
            first = false;
            for (const BrowsedEntry& e : f.entries) printEntry(e);
        }
    }
    return ExitOk;
}

CommandRegistration lsCommand{
    {.name = "ls",
     .synopsis = "DB [FOLDER] [-R] [--du]",
     .summary = "lists a folder of a catalogue, as the disk held it at its last index",
     .options = {{.name = "--recursive", .shortName = 'R', .help = "the folders below it too, each on its own"},
                 {.name = "--du", .help = "a folder's size as the sum of the files below it"}},
     .details = "Without FOLDER: the included folders. Each line: d (folder) or - (file), the size in bytes,\n"
                "the date and time of the last change, and the name. Read from the index alone.",
     .examples = {"mrv ls Archive /media/ann/Archive/Photos", "mrv ls Archive --du"},
     .run = runLs}};

}  // namespace
}  // namespace mrv::cli
