// mrv ls: one folder of a catalogue as `ls -l` shows it, from the index -
// also while the disk is unplugged.
#include <cstdio>
#include <string>

#include "CatalogueIndex.h"
#include "Command.h"
#include "DatabaseArg.h"
#include "analysis/FolderBrowse.h"
#include "results/ResultExport.h"

namespace mrv::cli {
namespace {

constexpr OptionSpec kRecursive{
    .name = "--recursive", .shortName = 'R', .help = "the folders below it too, each on its own"};
constexpr OptionSpec kDu{.name = "--du", .help = "a folder's size as the sum of the files below it"};
constexpr OptionSpec kNull{
    .name = "--null", .shortName = '0', .help = "names as the file system's bytes, each line ended by NUL"};

// A name or path as a line: escaped as tsv escapes a field, so a line feed
// or a tab in a name cannot forge a line; with -0 the file system's own
// bytes, ended by NUL.
void printName(TextView name, bool raw, const char* after = "") {
    // Raw mode writes the name's file-system bytes, then the suffix, then NUL; no escaping is
    // done, so the NUL is the only separator.
    if (raw) {
        std::fputs(toFsName(name).c_str(), stdout);
        std::fputs(after, stdout);
        std::fputc('\0', stdout);
        return;
    }
    // Escaping as a tsv field keeps a tab or line feed in a name from splitting the line.
    Text escaped;
    appendEscapedField(escaped, name);
    std::fputs(toUtf8(escaped).c_str(), stdout);
    std::fputs(after, stdout);
    std::fputc('\n', stdout);
}

void printEntry(const BrowsedEntry& e, bool raw) {
    const CivilTime t = civilFromDateTime(e.date);
    // With sizes padded to 14 digits and a fixed date, the head fits easily in 64 bytes; a larger
    // size only widens its column.
    char head[64];
    std::snprintf(head, sizeof head, "%c %14lld %04d-%02d-%02d %02d:%02d ", e.isFolder ? 'd' : '-',
                  static_cast<long long>(e.size), t.year, t.month, t.day, t.hour, t.minute);
    std::fputs(head, stdout);
    printName(e.name, raw);
}

int runLs(Invocation& inv) {
    const ParsedArgs& o = inv.args;
    // Takes one database and at most one folder.
    if (o.positional.empty() || o.positional.size() > 2) return usageError("ls needs a DB and at most one FOLDER");
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFileError;
    OpenedDatabase db;
    if (const int code = openDatabase(inv.paths, catalogue, o.positional[0], db); code >= 0) return code;
    const BrowseOptions options{.recursive = o.has(kRecursive), .sumFolders = o.has(kDu)};
    std::vector<Text> folders;
    // The folder argument is converted from file-system bytes to Text, the form the index is
    // searched with.
    if (o.positional.size() == 2) folders.push_back(fromFsName(o.positional[1]));
    else folders = db.roots;
    const bool raw = o.has(kNull);
    bool first = true;
    for (const Text& folder : folders) {
        std::vector<BrowsedFolder> listed;
        // The first folder not found ends the command, even if earlier folders have already been
        // printed.
        if (!browseFolder(db.index, folder, options, listed))
            return usageError("the catalogue of \"" + toUtf8(db.entry.NameDatabase) + "\" holds no folder " +
                              toFsName(folder));
        for (const BrowsedFolder& f : listed) {
            // As with ls, a single folder listed without -R gets no header line; a header is added
            // only when several blocks follow.
            if (options.recursive || folders.size() > 1) {
                // An empty line goes between blocks but never before the first, and never in raw
                // mode, where NUL already ends each line.
                if (!first && !raw) std::fputc('\n', stdout);
                printName(f.path, raw, ":");
            }
            // Cleared even when no header was printed, so a later block is still set apart from
            // the lines before it.
            first = false;
            for (const BrowsedEntry& e : f.entries) printEntry(e, raw);
        }
    }
    return ExitOk;
}

CommandRegistration lsCommand{[] {
    return Command{.name = "ls",
                   .synopsis = "DB [FOLDER] [-R] [--du] [-0]",
                   .summary = "lists a folder of a catalogue, as the disk held it at its last index",
                   .options = {&kRecursive, &kDu, &kNull},
                   .details =
                       "Without FOLDER: the included folders. Each line: d (folder) or - (file), the size in bytes,\n"
                       "the date and time of the last change, and the name. Read from the index alone. Names and\n"
                       "folder lines are escaped as in \"mrv search --format tsv\" (\\\\, \\t, \\n, \\r, \\xHH), so a\n"
                       "name cannot break a line; -0 gives the raw bytes and ends each line with NUL instead.",
                   .examples = {"mrv ls Archive /media/ann/Archive/Photos", "mrv ls Archive --du"},
                   .run = runLs};
}};

}  // namespace
}  // namespace mrv::cli
