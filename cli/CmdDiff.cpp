// mrv diff: what changed in a database since the run before its last, or
// between two databases (a disk and its backup).
#include <cstdio>
#include <string>

#include "CatalogueIndex.h"
#include "Command.h"
#include "DatabaseArg.h"
#include "analysis/IndexDiff.h"
#include "core/Format.h"
#include "results/ResultExport.h"

namespace mrv::cli {
namespace {

int runDiff(Invocation& inv) {
    const std::vector<std::string>& dbs = inv.args.positional;
    // More than two databases, or none, is a usage error.
    if (dbs.empty() || dbs.size() > 2) return usageError("diff needs one DB, or two to compare (mrv diff DB [DB2])");
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFileError;
    OpenedDatabase before, after;
    // With one DB, `before` is its previous generation and `after` its current one, since
    // dbs.back() is then dbs[0].
    const bool generations = dbs.size() == 1;
    if (const int code = openDatabase(inv.paths, catalogue, dbs[0], before, generations); code >= 0) return code;
    // `after` is opened without moving its paths to where its disk is now.
    if (const int code = openDatabase(inv.paths, catalogue, dbs.back(), after, false, /*whereNow=*/false); code >= 0) return code;
    // Two generations of one database share their folders and are compared path for path; two
    // databases are compared by the paths below their own roots.
    const IndexDiff diff = generations ? diffIndexes(before.index, after.index, {}, {})
                                       : diffIndexes(before.index, after.index, before.roots, after.roots);
    std::string line;
    for (const EntryChange& c : diff.changes) {
        Text text = c.kind == EntryChange::Added ? u"added\t" : c.kind == EntryChange::Removed ? u"removed\t" : u"changed\t";
        appendEscapedField(text, c.path);
        if (c.isFolder) text += u"/";
        line = toUtf8(text);
        // Only changed entries carry the old and new size and date, as four more tab-separated
        // fields.
        if (c.kind == EntryChange::Changed)
            line += "\t" + std::to_string(c.oldSize) + "\t" + std::to_string(c.newSize) + "\t" + isoDateTimeText(c.oldDate) +
                    "\t" + isoDateTimeText(c.newDate);
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    // Standard output is flushed first, so the counts on standard error follow the listing when
    // both reach one terminal.
    flushOutput();
    std::fprintf(stderr, "mrv diff: %lld added, %lld removed, %lld changed\n", static_cast<long long>(diff.added),
                 static_cast<long long>(diff.removed), static_cast<long long>(diff.changed));
    // Exit status 1 (ExitNothing) when nothing changed, so scripts can test for differences.
    return diff.changes.empty() ? ExitNothing : ExitOk;
}

CommandRegistration diffCommand{[] {
    return Command{.name = "diff",
                   .synopsis = "DB [DB2]",
                   .summary = "what changed since the index before the last, or between two databases",
                   .options = {},
                   .details =
                       "With one DB: its last index against the one before it (each index run keeps the previous\n"
                       "one as <RealName>.previous.dbp beside its index files). With two: DB against DB2, by the\n"
                       "paths below their included folders.\n"
                       "One line per change, in path order: added PATH, removed PATH, or changed PATH with the old\n"
                       "and new size and date (a file whose size or date differs; folders are only added or\n"
                       "removed, and end with \"/\"). Paths escaped as in \"mrv search --format tsv\"; the counts\n"
                       "go to standard error. Exit status 1: no change, or no earlier index yet.",
                   .examples = {"mrv diff Photos", "mrv diff Photos \"Photos backup\" | grep ^removed"},
                   .run = runDiff};
}};

}  // namespace
}  // namespace mrv::cli
