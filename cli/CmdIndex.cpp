// mrv index [DB ...]: an index run over the named databases, or the checked
// ones, with the desktop program's builder. Progress goes to standard error:
// on a terminal one line rewritten at every written batch; elsewhere (a
// pipe, a log) only each database's summary line, or with --progress a line
// per batch (some 200 for a million entries). Ctrl-C stops like "Stop
// Index": the current database is finished with what was found (a
// consistent partial index) and no further one starts. A second Ctrl-C
// ends the process at once; the index files then still hold the previous
// complete index.
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "Command.h"
#include "DatabaseArg.h"
#include "core/Format.h"
#include "indexing/IndexBuilder.h"
#include "indexing/IndexTextsFromInterface.h"

namespace mrv::cli {
namespace {

constexpr OptionSpec kForce{.name = "--force", .help = "index the named databases even when their disk looks offline"};
constexpr OptionSpec kVerbose{.name = "--verbose", .shortName = 'v', .help = "name the folders that could not be read"};
constexpr OptionSpec kProgress{.name = "--progress",
                               .help = "a progress line per 5,000 entries, also into a pipe or a log"};

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
    interrupted = 1;
    std::signal(SIGINT, SIG_DFL);  // a second Ctrl-C ends the process
}

// How the lines of the batches between a database's start and its summary
// reach standard error.
enum class BatchLines {
    None,       // a pipe or a log: the summary line only
    Rewritten,  // a terminal: one line, rewritten in place
    Each,       // --progress: a line per batch
};

// The terminal's width in columns, 0 when unknown.
size_t terminalColumns() {
    winsize size{};
    return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

// The first `columns` characters of UTF-8 text: a rewritten line that wraps
// could not be rewritten, "\r" goes back to the start of its last row only.
std::string cutToColumns(const std::string& line, size_t columns) {
    size_t characters = 0;
    for (size_t i = 0; i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 && ++characters > columns) return line.substr(0, i);
    return line;
}

// "fingerprints: 1,234 files (1,000 unchanged), 2.5 GB read"
std::string fingerprintText(const FingerprintCounts& c) {
    return "fingerprints: " + toUtf8(countText(static_cast<double>(c.files))) + " file" + (c.files == 1 ? "" : "s") +
           " (" + toUtf8(countText(static_cast<double>(c.reused))) + " unchanged), " + toUtf8(sizeText(c.bytesRead)) +
           " read";
}

class StderrProgress : public IndexProgress {
public:
    StderrProgress(bool verbose, BatchLines batchLines) : verbose_(verbose), batchLines_(batchLines) {}

    void batchWritten(const IndexBatchInfo& info) override {
        std::string line = "mrv index: " + toUtf8(info.title) + ": " +
                           toUtf8(countText(static_cast<double>(info.items))) + " entries, " +
                           toUtf8(sizeText(info.totalSize)) + ", " + toUtf8(durationText(info.elapsedMs));
        if (info.fingerprinting) line += ", " + fingerprintText(info.fingerprints);
        if (!info.final) {
            if (batchLines_ == BatchLines::Each) {
                std::fprintf(stderr, "%s\n", line.c_str());
            } else if (batchLines_ == BatchLines::Rewritten) {
                // Cut a column short of the width: a line that fills the
                // last column leaves the cursor waiting to wrap.
                const size_t columns = terminalColumns();
                std::fprintf(stderr, "\r%s\x1b[K", (columns > 1 ? cutToColumns(line, columns - 1) : line).c_str());
                lineOpen_ = true;
            }
            std::fflush(stderr);
            return;
        }
        endLine();
        std::fprintf(stderr, "%s (done)\n", line.c_str());
        if (info.fingerprinting && info.fingerprints.unreadable > 0)
            std::fprintf(stderr, "mrv index: %s: %s file%s could not be read (or changed while read) and %s no fingerprint\n",
                         toUtf8(info.title).c_str(), toUtf8(countText(static_cast<double>(info.fingerprints.unreadable))).c_str(),
                         info.fingerprints.unreadable == 1 ? "" : "s", info.fingerprints.unreadable == 1 ? "has" : "have");
        ++databases;
        entries += info.items;
        unreadable += info.unreadableFolders;
        if (info.unreadableFolders > 0)
            std::fprintf(stderr, "mrv index: %s: %s folder%s could not be read and %s left out%s\n",
                         toUtf8(info.title).c_str(), toUtf8(countText(static_cast<double>(info.unreadableFolders))).c_str(),
                         info.unreadableFolders == 1 ? "" : "s", info.unreadableFolders == 1 ? "is" : "are",
                         verbose_ ? ":" : " (--verbose names them)");
        if (verbose_) {
            for (const std::string& folder : info.unreadableSample) std::fprintf(stderr, "  %s\n", folder.c_str());
            if (static_cast<int64_t>(info.unreadableSample.size()) < info.unreadableFolders)
                std::fprintf(stderr, "  and %lld more\n",
                             static_cast<long long>(info.unreadableFolders - static_cast<int64_t>(info.unreadableSample.size())));
        }
    }
    // Between batches a disk of large files would show nothing for minutes:
    // the rewritten line follows the fingerprinting too.
    void fingerprintProgress(const Text& title, const FingerprintCounts& counts) override {
        if (batchLines_ != BatchLines::Rewritten) return;
        const std::string line = "mrv index: " + toUtf8(title) + ": " + fingerprintText(counts);
        const size_t columns = terminalColumns();
        std::fprintf(stderr, "\r%s\x1b[K", (columns > 1 ? cutToColumns(line, columns - 1) : line).c_str());
        std::fflush(stderr);
        lineOpen_ = true;
    }
    void fingerprintWarning(const std::string& message) override {
        endLine();
        std::fprintf(stderr, "mrv index: warning: %s\n", message.c_str());
    }
    void databaseSkipped(const IndexSkip& skip) override {
        endLine();
        ++skipped;
        std::fprintf(stderr, "mrv index: %s: skipped, %s; its index stays as it was%s\n", toUtf8(skip.title).c_str(),
                     skip.reason.c_str(),
                     skip.offline ? " (if the folder really was emptied or replaced, index it with --force)" : "");
    }
    void waitingForFolder(const std::string& folder) override {
        endLine();
        std::fprintf(stderr, "mrv index: waiting for another program that holds %s (a stopped index run or search?)\n",
                     folder.c_str());
    }
    void indexFailed(const Status& failure) override {
        endLine();
        std::fprintf(stderr, "mrv: %s\n", failure.message().c_str());
        failed = true;
    }
    int databases = 0, skipped = 0;
    int64_t entries = 0, unreadable = 0;
    bool failed = false;

    // Clears the rewritten line, if one stands, before other text.
    void endLine() {
        if (lineOpen_) std::fprintf(stderr, "\r\x1b[K");
        lineOpen_ = false;
    }

private:
    bool verbose_;
    BatchLines batchLines_;
    bool lineOpen_ = false;
};

int runIndex(Invocation& inv) {
    ProgramLock lock;
    if (!lockForChange(inv.paths, lock)) return ExitFileError;
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFileError;
    if (catalogue.empty()) return usageError("index: there are no databases; add one with \"mrv add\"");
    // The run writes the catalogue at the end of every database: refuse a
    // damaged one before anything is walked.
    if (!prepareForChange(inv.paths, catalogue)) return ExitFileError;

    std::vector<Text> forced;
    const std::vector<std::string>& dbArgs = inv.args.positional;
    if (inv.args.has(kForce) && dbArgs.empty())
        return usageError("index: --force needs the databases named (mrv index --force DB ...)");
    if (!dbArgs.empty()) {
        // The named databases take the place of the check boxes for this run.
        std::vector<Text> named;
        for (const std::string& arg : dbArgs) {
            std::string error;
            int row = findDatabaseArg(catalogue, arg, error);
            if (row < 0) return usageError("index: " + error);
            named.push_back(catalogue.at(row).RealName);
        }
        for (const Text& rn : catalogue.realNames()) {
            bool chosen = std::find(named.begin(), named.end(), rn) != named.end();
            catalogue.update(rn, [chosen](DatabaseEntry& e) { e.Active = chosen; });
        }
        if (inv.args.has(kForce)) forced = named;
    }
    bool anyChecked = false;
    for (const DatabaseEntry& e : catalogue.rows()) anyChecked = anyChecked || e.Active;
    if (!anyChecked) return usageError("index: no database is checked; name the databases to index (see \"mrv list\")");

    MainThread mainThread;
    RunState run;
    const BatchLines batchLines = inv.args.has(kProgress)   ? BatchLines::Each
                                  : ::isatty(STDERR_FILENO) ? BatchLines::Rewritten
                                                            : BatchLines::None;
    StderrProgress progress(inv.args.has(kVerbose), batchLines);
    IndexBuilder builder(run, mainThread, inv.paths, catalogue, nullptr, &progress);
    builder.setTexts(indexTextsFromInterface());
    builder.setForced(forced);

    interrupted = 0;
    auto previous = std::signal(SIGINT, onInterrupt);
    builder.btnIndexClick();
    bool stopping = false;
    mainThread.waitUntil([&] {
        if (interrupted && !stopping) {
            stopping = true;
            progress.endLine();
            std::fprintf(stderr, "mrv index: stopping; the current database keeps what was found so far\n");
            builder.requestStop();
        }
        return builder.finished();
    });
    builder.waitUntilFinished();
    std::signal(SIGINT, previous == SIG_ERR ? SIG_DFL : previous);
    progress.endLine();

    std::string summary = std::to_string(progress.databases) + " database" + (progress.databases == 1 ? "" : "s") +
                          " indexed, " + toUtf8(countText(static_cast<double>(progress.entries))) + " entries";
    if (progress.skipped > 0) summary += ", " + std::to_string(progress.skipped) + " skipped";
    if (progress.unreadable > 0)
        summary += ", " + toUtf8(countText(static_cast<double>(progress.unreadable))) + " unreadable folder" +
                   (progress.unreadable == 1 ? "" : "s");
    std::fprintf(stderr, "mrv index: %s%s\n", summary.c_str(), stopping ? " (stopped)" : "");
    if (progress.failed) return ExitFileError;
    if (stopping) return 128 + SIGINT;
    if (progress.databases == 0) {
        std::fprintf(stderr, "mrv index: no database was indexed\n");
        return ExitNothing;
    }
    return ExitOk;
}

CommandRegistration indexCommand{[] {
    return Command{
        .name = "index",
        .synopsis = "[--force] [--verbose] [--progress] [DB ...]",
        .summary = "indexes the named databases, or the checked ones",
        .options = {&kForce, &kVerbose, &kProgress},
        .details =
            "A database whose included folder is missing is skipped and keeps its index. So is one whose\n"
            "folder is there but not as it was indexed: an empty mount point of an unplugged disk, another\n"
            "file system, or an empty folder where the last index found entries. --force indexes it anyway.\n"
            "Progress goes to standard error: on a terminal one line rewritten as the run goes on, into a\n"
            "pipe or a log only each database's summary line (--progress adds the others).\n"
            "Ctrl-C stops after the current database, which keeps what was found so far.",
        .examples = {"mrv index", "mrv index Music Photos", "mrv index --force \"USB stick\"",
                     "mrv index --progress Music 2>> index.log"},
        .run = runIndex};
}};

}  // namespace
}  // namespace mrv::cli
