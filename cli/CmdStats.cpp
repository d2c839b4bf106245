// mrv stats: what takes the space on a catalogued disk.
#include <cstdio>
#include <string>

#include "CatalogueIndex.h"
#include "Command.h"
#include "DatabaseArg.h"
#include "analysis/DiskStats.h"
#include "core/Format.h"
#include "indexing/VolumeRecord.h"
#include "results/ResultExport.h"

namespace mrv::cli {
namespace {

// runStats parses the value as a whole number and rejects anything below 1. diskStats then gets it
// as the length limit of each list.
constexpr OptionSpec kTop{.name = "--top", .arity = 1, .values = "N", .help = "lines per part (default 20)"};

// Writes one tab-separated line: kind, escaped key, file count, bytes, and the size as text. When
// bytes is 0 or less, the size text is a plain "0".
void printLine(const char* kind, TextView key, int64_t files, int64_t bytes) {
    Text text = Text(fromUtf8(kind)) + u"\t";
    appendEscapedField(text, key);
    const std::string line = toUtf8(text) + "\t" + std::to_string(files) + "\t" + std::to_string(bytes) + "\t" +
                             (bytes > 0 ? toUtf8(sizeText(bytes)) : std::string("0")) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// An included folder's disk as its last index found it: "disk", the
// folder, size and free bytes, and "PHOTOS2 (ext4): 931 GB, 120 GB free at
// the last index", and where the folder is now (empty when its disk is not
// there).
void printDisk(const FolderVolume& v, TextView now) {
    // The two number columns carry total and free as they are. The words mention free space only
    // when it is not negative.
    Text text = u"disk\t";
    appendEscapedField(text, v.folder);
    // The name falls back from the label to the UUID to "the disk".
    const std::string name = !v.label.empty() ? v.label : !v.uuid.empty() ? v.uuid : "the disk";
    Text words = fromUtf8(name + " (" + v.type + "): ") + sizeText(v.total);
    if (v.free >= 0) words += u", " + sizeText(v.free) + u" free";
    words += u" at the last index";
    text += u"\t" + numberText(v.total) + u"\t" + numberText(v.free) + u"\t";
    appendEscapedField(text, words);
    text += u"\t";
    appendEscapedField(text, now);
    const std::string line = toUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// Prints "total" and "folders", then one "disk" line per measured volume, then the extension,
// folder and file lists in that order.
int runStats(Invocation& inv) {
    const ParsedArgs& o = inv.args;
    if (o.positional.size() != 1) return usageError("stats needs one DB");
    int64_t top = 20;
    if (o.has(kTop) && (!parseInt64(fromUtf8(o.value(kTop)), top) || top < 1))
        return usageError("--top needs a whole number of 1 or more");
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFileError;
    OpenedDatabase db;
    // openDatabase returns a negative value when the database opened. Otherwise its result is the
    // exit code to return.
    if (const int code = openDatabase(inv.paths, catalogue, o.positional[0], db); code >= 0) return code;
    const DiskStats s = diskStats(db.index, db.roots, static_cast<size_t>(top));
    printLine("total", u"", s.files, s.bytes);
    std::printf("folders\t\t%lld\n", static_cast<long long>(s.folders));
    // The disk's state is found once and used for every volume line below.
    const DiskState disk = diskState(inv.paths, db.entry.RealName, db.entry.Include, MountTable::current());
    for (const FolderVolume& v : readVolumeRecord(volumeRecordPath(inv.paths, db.entry.RealName)))
        if (v.total >= 0) printDisk(v, disk.online ? disk.reach.places.now(v.folder) : Text());
    for (const StatsLine& l : s.byExtension) printLine("extension", l.key, l.files, l.bytes);
    for (const StatsLine& l : s.byTopFolder) printLine("folder", l.key, l.files, l.bytes);
    for (const StatsLine& l : s.largestFiles) printLine("file", l.key, l.files, l.bytes);
    return ExitOk;
}

CommandRegistration statsCommand{[] {
    return Command{
        .name = "stats",
        .synopsis = "DB [--top N]",
        .summary = "counts and sizes by extension and by folder, and the largest files",
        .options = {&kTop},
        .details =
            "Tab-separated: a line \"total\" and one \"folders\" (their count), then \"extension\", \"folder\"\n"
            "(the folders right below the included ones) and \"file\" lines, the largest first, each with\n"
            "its key, the number of files, the bytes and the size as text. Read from the index alone.\n"
            "After \"folders\", a \"disk\" line for each included folder whose disk the last index measured:\n"
            "the folder, the disk's size and free bytes, the same in words, and where the folder is now\n"
            "(another place when its disk is mounted elsewhere; empty when the disk is not there).",
        .examples = {"mrv stats Archive", "mrv stats Archive --top 5 | grep ^folder"},
        .run = runStats};
}};

}  // namespace
}  // namespace mrv::cli
