// mrv dupes: files that are the same by their index entries, across the
// databases, largest wasted space first.
#include <cstdio>
#include <string>

#include "CatalogueIndex.h"
#include "Command.h"
#include "DatabaseArg.h"
#include "analysis/Duplicates.h"
#include "core/Format.h"
#include "results/ResultExport.h"
#include "search/SearchRequest.h"

namespace mrv::cli {
namespace {

// Every --db value is collected by o.all(kDb), so naming the option again adds one more database
// rather than replacing the first.
constexpr OptionSpec kDb{
    .name = "--db", .arity = 1, .values = "DB", .help = "look in this database (again for more); default: all"};
constexpr OptionSpec kBy{
    .name = "--by", .arity = 1, .values = "KEY", .help = "name,size (default), name,size,date, size or content"};
constexpr OptionSpec kMinSize{
    .name = "--min-size", .arity = 1, .values = "SIZE", .help = "leave out smaller files (default 1 byte)"};
constexpr OptionSpec kFormat{
    .name = "--format", .arity = 1, .values = "FORMAT", .help = "paths (default), tsv or json"};

// Checks all options before any file is read, then opens the chosen databases, groups their
// entries and writes one block per group to standard output, with a count and size summary on
// standard error.
int runDupes(Invocation& inv) {
    const ParsedArgs& o = inv.args;
    // A database is only taken through --db, so any bare argument is refused instead of being
    // silently ignored.
    if (!o.positional.empty()) return usageError("dupes takes no DB without --db (\"mrv dupes --db DB\")");
    DuplicateKey key = DuplicateKey::NameSize;
    const std::string by = o.value(kBy, "name,size");
    const bool byContent = by == "content";
    // In content mode the key is never passed to a finder: findContentDuplicates groups by
    // fingerprint and gets only minSize.
    if (byContent) key = DuplicateKey::Size;
    else if (by == "size") key = DuplicateKey::Size;
    else if (by == "name,size") key = DuplicateKey::NameSize;
    else if (by == "name,size,date") key = DuplicateKey::NameSizeDate;
    else return usageError("--by must be size, name,size, name,size,date or content, not \"" + by + "\"");
    // By the --min-size help, files smaller than this are left out, so with the default of 1 empty
    // files never form a group.
    int64_t minSize = 1;
    if (o.has(kMinSize) && !parseSizeArgument(o.value(kMinSize), minSize))
        return usageError("--min-size needs a whole number with an optional unit B, KB, MB or GB, not \"" +
                          o.value(kMinSize) + "\"");
    const std::string format = o.value(kFormat, "paths");
    if (format != "paths" && format != "tsv" && format != "json")
        return usageError("--format must be paths, tsv or json, not \"" + format + "\"");

    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFileError;
    std::vector<std::string> names = o.all(kDb);
    // Without --db only databases whose catalogue row counts at least one item are searched, so a
    // database that holds no entries is not opened.
    if (names.empty())
        for (const DatabaseEntry& e : catalogue.rows())
            if (e.TotalItems > 0) names.push_back(toUtf8(e.RealName));
    // dbs is sized once and never grown, so the &dbs[i].index pointers taken below stay valid for
    // the whole run.
    std::vector<OpenedDatabase> dbs(names.size());
    std::vector<const IndexContents*> indexes;
    for (size_t i = 0; i < names.size(); ++i) {
        // openDatabase returns a negative value on success and an exit code otherwise; the first
        // database that fails to open ends the command with that code.
        if (const int code = openDatabase(inv.paths, catalogue, names[i], dbs[i]); code >= 0) return code;
        indexes.push_back(&dbs[i].index);
    }

    std::vector<DuplicateGroup> groups;
    if (byContent) {
        // From the index and fingerprint files alone: the disks may be on the shelf.
        std::vector<IndexFingerprints> prints;
        // The reserve makes every push_back below fit the capacity, so no reallocation moves the
        // earlier elements and each &prints.back() pointer stays valid.
        prints.reserve(dbs.size());
        std::vector<const IndexFingerprints*> printPointers;
        for (OpenedDatabase& db : dbs) {
            // A fingerprint warning is reported but does not stop the run; files of that database
            // without a fingerprint are then counted in `without`.
            prints.push_back(loadIndexFingerprints(inv.paths, db.entry.RealName, db.index));
            printPointers.push_back(&prints.back());
            if (!prints.back().warning.empty())
                std::fprintf(stderr, "mrv dupes: warning: %s\n", prints.back().warning.c_str());
        }
        // findContentDuplicates fills this with the number of files it left out for having no
        // fingerprint.
        int64_t without = 0;
        groups = findContentDuplicates(indexes, printPointers, minSize, without);
        if (without > 0)
            std::fprintf(stderr,
                         "mrv dupes: %s file%s without a fingerprint left out (turn on fingerprints with "
                         "\"mrv edit DB --fingerprints on\", then index)\n",
                         toUtf8(countText(static_cast<double>(without))).c_str(), without == 1 ? "" : "s");
    } else {
        // Indexes are handed over in the order of dbs, so a file's database number can index dbs
        // when the output names its database.
        groups = findDuplicates(indexes, key, minSize);
    }
    // number is the 1-based position of a group, used as the first tsv column and to place the
    // empty line between path blocks.
    int64_t wasted = 0, number = 0;
    std::string line;
    for (const DuplicateGroup& g : groups) {
        // Each group's wasted bytes add up to the total: 3 copies of 100 MB waste 200 MB, since
        // one copy would remain.
        wasted += g.wasted;
        ++number;
        if (format == "paths") {
            if (number > 1) std::fputc('\n', stdout);  // groups apart by an empty line
            for (const DuplicateFile& f : g.files) printPath(f.path());
        } else if (format == "tsv") {
            for (const DuplicateFile& f : g.files) {
                // The group number, wasted bytes and size are repeated on each file's line, so
                // each line can be read on its own.
                Text fields = numberText(number) + u"\t" + numberText(g.wasted) + u"\t" + numberText(g.size) + u"\t";
                appendEscapedField(fields, dbs[f.database].entry.NameDatabase);
                fields += u"\t";
                appendEscapedField(fields, f.path());
                line = toUtf8(fields) + "\n";
                std::fwrite(line.data(), 1, line.size(), stdout);
            }
        } else {
            line = "{\"size\":" + std::to_string(g.size) + ",\"wasted\":" + std::to_string(g.wasted) + ",\"files\":[";
            for (size_t k = 0; k < g.files.size(); ++k) {
                // A comma goes before every file object except the first, which keeps the array
                // valid JSON.
                line += k ? ",{\"database\":" : "{\"database\":";
                line += jsonString(dbs[g.files[k].database].entry.NameDatabase) + ",\"path\":" + jsonString(g.files[k].path()) + "}";
            }
            line += "]}\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
    }
    // Standard output is flushed before the summary goes to standard error, so on a shared
    // terminal the summary follows the listing.
    flushOutput();
    std::fprintf(stderr, "mrv dupes: %s group%s, %s that could be freed\n", toUtf8(countText(static_cast<double>(number))).c_str(),
                 number == 1 ? "" : "s", wasted > 0 ? toUtf8(sizeText(wasted)).c_str() : "nothing");
    // With no group found the command ends with ExitNothing rather than ExitOk, so a script can
    // tell the two apart.
    return groups.empty() ? ExitNothing : ExitOk;
}

CommandRegistration dupesCommand{[] {
    return Command{
        .name = "dupes",
        .synopsis = "[--db DB]... [--by KEY] [--min-size SIZE] [--format FORMAT]",
        .summary = "files held more than once, by their index entries",
        .options = {&kDb, &kBy, &kMinSize, &kFormat},
        .details =
            "Groups come largest wasted space first: n copies of s bytes waste (n - 1) x s. The index is all\n"
            "that is read: files of the same name and size need not have the same content.\n"
            "content: files whose content fingerprints are equal, whatever their names, from the\n"
            "fingerprints the index runs recorded (databases with \"--fingerprints on\"); the disks need\n"
            "not be plugged in. Files without a fingerprint are left out and counted on standard error.\n"
            "paths: a group's paths one per line, groups apart by an empty line; tsv: group, wasted bytes,\n"
            "size, database, path; json: one object per group.",
        .examples = {"mrv dupes --min-size 100MB", "mrv dupes --by content --db Photos --db \"USB backup\"", "mrv dupes --db Photos --db \"USB backup\" --by name,size,date"},
        .run = runDupes};
}};

}  // namespace
}  // namespace mrv::cli
