// mrv verify DB: reads the plugged-in disk of a database with fingerprints
// and says, one line each, which files changed while their size and time
// stayed (corrupted), changed with them (edited, with --verbose), are gone,
// or are new since the index. Writes nothing.
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "CatalogueIndex.h"
#include "Command.h"
#include "DatabaseArg.h"
#include "analysis/DiskVerify.h"
#include "core/Format.h"
#include "results/ResultExport.h"

namespace mrv::cli {
namespace {

// Read twice by runVerify: to let edited findings through to standard output, and to decide
// whether the summary adds the "(--verbose lists them)" hint.
constexpr OptionSpec kVerbose{
    .name = "--verbose", .shortName = 'v', .help = "list the ordinary edits too (content changed with the time)"};

// Set only by onInterrupt and read by the stop callback given to verifyDisk; runVerify resets it
// to 0 before each run so an earlier Ctrl-C cannot stop this one.
volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
    interrupted = 1;
    std::signal(SIGINT, SIG_DFL);  // a second Ctrl-C ends the process
}

const char* kindWord(VerifyKind kind) {
    switch (kind) {
        case VerifyKind::Corrupted: return "corrupted";
        case VerifyKind::Edited: return "edited";
        case VerifyKind::Gone: return "gone";
        case VerifyKind::New: return "new";
        case VerifyKind::Unreadable: return "unreadable";
    }
    // Reached only for a value outside the five listed kinds; the finding line then starts with an
    // empty word.
    return "";
}

// Goes through double because countText takes one, so very large counts may lose exact digits.
std::string count(int64_t n) { return toUtf8(countText(static_cast<double>(n))); }

int runVerify(Invocation& inv) {
    const ParsedArgs& o = inv.args;
    if (o.positional.size() != 1) return usageError("verify needs exactly one DB (a RealName or a title)");
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFileError;
    std::string error;
    const int row = findDatabaseArg(catalogue, o.positional.front(), error);
    if (row < 0) return usageError(error);
    const DatabaseEntry database = catalogue.at(row);
    const bool verbose = o.has(kVerbose);
    // Progress is drawn only when standard error is a terminal, so a redirected log gets no
    // carriage-return lines.
    const bool terminal = ::isatty(STDERR_FILENO);
    bool lineOpen = false;
    // Erases a progress line still on screen (carriage return, then clear to the end of the line),
    // so the next finding or the summary starts at column zero.
    const auto endLine = [&] {
        if (lineOpen) std::fprintf(stderr, "\r\x1b[K");
        lineOpen = false;
    };

    interrupted = 0;
    // The previous handler is kept and put back once verifyDisk returns; if installing failed, the
    // default handler is restored instead.
    auto previous = std::signal(SIGINT, onInterrupt);
    const VerifyResult r = verifyDisk(
        inv.paths, database, [] { return interrupted != 0; },
        [&](const VerifyFinding& f) {
            // Edited findings are still counted in the result, which is what the summary and the
            // exit status use; without --verbose they are only left out of the listing.
            if (f.kind == VerifyKind::Edited && !verbose) return;
            endLine();
            Text line = fromUtf8(kindWord(f.kind));
            line += u"\t";
            // The path is escaped as a tsv field, so a tab or newline in a file name cannot split
            // a finding across fields or lines.
            appendEscapedField(line, f.path);
            if (!f.detail.empty()) line += u"\t" + fromUtf8(f.detail);
            const std::string bytes = toUtf8(line) + "\n";
            std::fwrite(bytes.data(), 1, bytes.size(), stdout);
            // Flushed for each finding so it reaches the terminal before the next progress line on
            // standard error.
            flushOutput();
        },
        [&](const VerifyProgress& p) {
            if (!terminal) return;
            // The trailing clear-to-end escape removes leftover characters when this line is
            // shorter than the one it overwrites.
            std::fprintf(stderr, "\rmrv verify: %s of %s files, %s of %s read\x1b[K", count(p.files).c_str(),
                         count(p.totalFiles).c_str(), toUtf8(sizeText(p.bytesRead)).c_str(),
                         toUtf8(sizeText(p.totalBytes)).c_str());
            std::fflush(stderr);
            lineOpen = true;
        });
    std::signal(SIGINT, previous == SIG_ERR ? SIG_DFL : previous);
    endLine();
    // The disk check comes first, so an unplugged disk gives ExitFileError (3) and a database
    // without fingerprints gives ExitUsage (2).
    if (!r.diskReadable) return fileError("verify \"" + toUtf8(database.NameDatabase) + "\": " + r.problem);
    if (r.noFingerprints) return usageError("verify: " + r.problem);
    flushOutput();
    // For example, 1 file checked, 2 edited and no --verbose reads "1 file read: 0 corrupted, 2
    // edited (--verbose lists them), 0 gone, 0 new".
    std::string summary = count(r.checked) + " file" + (r.checked == 1 ? "" : "s") + " read: " +
                          count(r.corrupted) + " corrupted, " + count(r.edited) + " edited" +
                          (r.edited > 0 && !verbose ? " (--verbose lists them)" : "") + ", " + count(r.gone) +
                          " gone, " + count(r.added) + " new";
    if (r.unreadable > 0) summary += ", " + count(r.unreadable) + " unreadable";
    if (r.withoutFingerprint > 0) summary += "; " + count(r.withoutFingerprint) + " without a fingerprint (only looked for)";
    std::fprintf(stderr, "mrv verify: %s%s\n", summary.c_str(), r.stopped ? " (stopped)" : "");
    // An interrupted run returns 130 (128 plus SIGINT's 2) before the findings are looked at, even
    // if some were listed.
    if (r.stopped) return 128 + SIGINT;
    // Any finding gives 1 and none gives 0, as the command's help text states.
    return r.foundSomething() ? ExitNothing : ExitOk;
}

CommandRegistration verifyCommand{[] {
    return Command{
        .name = "verify",
        .synopsis = "DB [--verbose]",
        .summary = "reads a database's disk again and checks it against its fingerprints",
        .options = {&kVerbose},
        .details =
            "For a database indexed with \"--fingerprints on\", whose disk is plugged in (at any place). One\n"
            "line per finding, the kind, a tab and the path (escaped as tsv escapes a field):\n"
            "  corrupted   content changed while size and modification time stayed: the disk, not a program\n"
            "  edited      content changed with the time: an ordinary edit (listed with --verbose)\n"
            "  gone        in the index, not on the disk\n"
            "  new         on the disk in a folder of the index, not in the index\n"
            "  unreadable  there, but could not be read (the reason follows)\n"
            "Nothing is written, neither the index nor the fingerprints. Exit status 0: nothing found;\n"
            "1: something found; 3: the disk could not be read (not plugged in); 2: the database has no\n"
            "fingerprints.",
        .examples = {"mrv verify \"USB backup\"", "mrv verify Photos --verbose > photos-changes.txt"},
        .run = runVerify};
}};

}  // namespace
}  // namespace mrv::cli
