// mrv index [DB ...]: an index run over the named databases, or the checked
// ones, with the desktop program's builder. Progress goes to standard error,
// one line per written batch; Ctrl-C stops like "Stop Index": the current
// database is finished with what was found (a consistent partial index) and
// no further one starts. A second Ctrl-C ends the process at once; the index
// files then still hold the previous complete index.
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

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
    interrupted = 1;
    std::signal(SIGINT, SIG_DFL);  // a second Ctrl-C ends the process
}

class StderrProgress : public IndexProgress {
public:
    explicit StderrProgress(bool verbose) : verbose_(verbose) {}

    void batchWritten(const IndexBatchInfo& info) override {
        std::fprintf(stderr, "mrv index: %s: %s entries, %s, %s%s\n", toUtf8(info.title).c_str(),
                     toUtf8(countText(static_cast<double>(info.items))).c_str(),
                     toUtf8(sizeText(info.totalSize)).c_str(), toUtf8(durationText(info.elapsedMs)).c_str(),
                     info.final ? " (done)" : "");
        if (!info.final) return;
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
    void databaseSkipped(const IndexSkip& skip) override {
        ++skipped;
        std::fprintf(stderr, "mrv index: %s: skipped, %s; its index stays as it was%s\n", toUtf8(skip.title).c_str(),
                     skip.reason.c_str(),
                     skip.offline ? " (if the folder really was emptied or replaced, index it with --force)" : "");
    }
    void waitingForFolder(const std::string& folder) override {
        std::fprintf(stderr, "mrv index: waiting for another program that holds %s (a stopped index run or search?)\n",
                     folder.c_str());
    }
    void indexFailed(const Status& failure) override {
        std::fprintf(stderr, "mrv: %s\n", failure.message().c_str());
        failed = true;
    }
    int databases = 0, skipped = 0;
    int64_t entries = 0, unreadable = 0;
    bool failed = false;

private:
    bool verbose_;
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
    if (inv.args.has("--force") && dbArgs.empty())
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
        if (inv.args.has("--force")) forced = named;
    }
    bool anyChecked = false;
    for (const DatabaseEntry& e : catalogue.rows()) anyChecked = anyChecked || e.Active;
    if (!anyChecked) return usageError("index: no database is checked; name the databases to index (see \"mrv list\")");

    MainThread mainThread;
    RunState run;
    StderrProgress progress(inv.args.has("--verbose"));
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
            std::fprintf(stderr, "mrv index: stopping; the current database keeps what was found so far\n");
            builder.requestStop();
        }
        return builder.finished();
    });
    builder.waitUntilFinished();
    std::signal(SIGINT, previous == SIG_ERR ? SIG_DFL : previous);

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

CommandRegistration indexCommand{
    {.name = "index",
     .synopsis = "[--force] [--verbose] [DB ...]",
     .summary = "indexes the named databases, or the checked ones",
     .options = {{.name = "--force", .help = "index the named databases even when their disk looks offline"},
                 {.name = "--verbose", .shortName = 'v', .help = "name the folders that could not be read"}},
     .details = "A database whose included folder is missing is skipped and keeps its index. So is one whose\n"
                "folder is there but not as it was indexed: an empty mount point of an unplugged disk, another\n"
                "file system, or an empty folder where the last index found entries. --force indexes it anyway.\n"
                "Ctrl-C stops after the current database, which keeps what was found so far.",
     .examples = {"mrv index", "mrv index Music Photos", "mrv index --force \"USB stick\""},
     .run = runIndex}};

}  // namespace
}  // namespace mrv::cli
