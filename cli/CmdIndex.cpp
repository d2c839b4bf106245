// mrv index [DB ...]: an index run over the named databases, or the checked
// ones, with the desktop program's builder. Progress goes to standard error,
// one line per written batch; Ctrl-C stops like "Stop Index": the current
// database is finished with what was found (a consistent partial index) and
// no further one starts. A second Ctrl-C ends the process at once; the packed
// index files then still hold the previous complete index.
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
    void batchWritten(const IndexBatchInfo& info) override {
        std::fprintf(stderr, "mrv index: %s: %s entries, %s, %s%s\n", toUtf8(info.title).c_str(),
                     toUtf8(countText(static_cast<double>(info.items))).c_str(),
                     toUtf8(sizeText(info.totalSize)).c_str(), toUtf8(durationText(info.elapsedMs)).c_str(),
                     info.final ? " (done)" : "");
        if (info.final) {
            ++databases;
            entries += info.items;
        }
    }
    void databaseSkipped(const Text& title) override {
        std::fprintf(stderr, "mrv index: %s: skipped, an included folder is missing; its old index stays\n",
                     toUtf8(title).c_str());
    }
    void indexFailed(const Status& failure) override {
        std::fprintf(stderr, "mrv: %s\n", failure.message().c_str());
        failed = true;
    }
    int databases = 0;
    int64_t entries = 0;
    bool failed = false;
};

int runIndex(Invocation& inv) {
    for (const std::string& arg : inv.args)
        if (arg.starts_with("-")) return usageError("index: unknown option " + arg + "; usage: mrv index [DB ...]");
    ProgramLock lock;
    if (!lockForChange(inv.paths, lock)) return ExitFailure;
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFailure;
    if (catalogue.empty()) return usageError("index: there are no databases; add one with \"mrv add\"");

    if (!inv.args.empty()) {
        // The named databases take the place of the check boxes for this run.
        std::vector<Text> named;
        for (const std::string& arg : inv.args) {
            std::string error;
            int row = findDatabaseArg(catalogue, arg, error);
            if (row < 0) return usageError("index: " + error);
            named.push_back(catalogue.at(row).RealName);
        }
        for (const Text& rn : catalogue.realNames()) {
            bool chosen = std::find(named.begin(), named.end(), rn) != named.end();
            catalogue.update(rn, [chosen](DatabaseEntry& e) { e.Active = chosen; });
        }
    }
    bool anyChecked = false;
    for (const DatabaseEntry& e : catalogue.rows()) anyChecked = anyChecked || e.Active;
    if (!anyChecked) return usageError("index: no database is checked; name the databases to index (see \"mrv list\")");

    MainThread mainThread;
    RunState run;
    StderrProgress progress;
    IndexBuilder builder(run, mainThread, inv.paths, catalogue, nullptr, &progress);
    builder.setTexts(indexTextsFromInterface());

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

    std::fprintf(stderr, "mrv index: %d database%s indexed, %s entries%s\n", progress.databases,
                 progress.databases == 1 ? "" : "s", toUtf8(countText(static_cast<double>(progress.entries))).c_str(),
                 stopping ? " (stopped)" : "");
    if (progress.failed) return ExitFailure;
    return stopping ? 128 + SIGINT : ExitOk;
}

CommandRegistration indexCommand{
    {"index", "index [DB ...]          index the named databases, or the checked ones", runIndex}};

}  // namespace
}  // namespace mrv::cli
