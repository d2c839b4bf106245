#include "search/ThSearch_FilesDB.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <system_error>

#include "catalogue/IndexFilePaths.h"
#include "core/BesideThread.h"
#include "catalogue/UnpackedIndex.h"
#include "core/Format.h"
#include "core/TextFile.h"
#include "indexing/DiskPlace.h"
#include "indexing/IndexEntry.h"
#include "core/MappedFile.h"
#include "search/EntryListScan.h"
#include "search/FilePass.h"

namespace mrv {

namespace {

Text foundText(const SearchTexts& texts, int64_t count) { return texts.Found + u" " + numberText(count); }

// Clears `SearchFile` when a database is done, whatever way it ends.
struct SearchFileRelease {
    RunState& state;
    ~SearchFileRelease() {
        std::lock_guard<std::mutex> g(state.lock);
        state.SearchFile.clear();
    }
};

// The file pass reaches the host through the worker's hand-overs: accepted
// rows in batches and gauge moves, each at most every 50 ms, so a pass over
// 100 000 files does not cost 100 000 waits for the main thread.
class FilePassBridge : public FilePassHost {
public:
    FilePassBridge(MainThread& main, SearchSink& sink, const MatchList& matches, const Text& title,
                   const FolderTable& folders, EntryDateLayout layout, int64_t& foundTotal)
        : main_(main), sink_(sink), matches_(matches), title_(title), folders_(folders), layout_(layout),
          foundTotal_(foundTotal) {}

    void gaugeStart(int64_t maximum) override { main_.call([&] { sink_.gaugeStart(maximum); }); }
    void gaugePosition(int64_t position) override {
        if (!due(lastGauge_)) return;
        flushRows();
        main_.call([&] { sink_.gaugePosition(position); });
    }
    void gaugeEnd() override {
        flushRows();
        main_.call([&] { sink_.gaugeEnd(); });
    }
    void deliverRow(std::size_t index, int64_t row) override {
        if (index >= matches_.size()) return;
        foundTotal_ = row + 1;
        rows_.push_back({matches_[index], title_, folders_, layout_, row});
        if (due(lastRows_)) flushRows();
    }

private:
    static constexpr auto kEvery = std::chrono::milliseconds(50);
    bool due(std::chrono::steady_clock::time_point& last) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last < kEvery) return false;
        last = now;
        return true;
    }
    void flushRows() {
        if (rows_.empty()) return;
        main_.call([&] { sink_.deliverRows(rows_); });
        rows_.clear();
    }

    MainThread& main_;
    SearchSink& sink_;
    const MatchList& matches_;
    const Text& title_;
    const FolderTable& folders_;
    EntryDateLayout layout_;
    int64_t& foundTotal_;
    std::vector<SearchRowDelivery> rows_;
    std::chrono::steady_clock::time_point lastGauge_{}, lastRows_{};
};

}  // namespace

// Main thread only, as every step runs there; wantsFolderLines, asked on
// the worker's thread, only reads the host's constant answer.
class ThSearch_FilesDB::Relay final : public SearchSink {
public:
    explicit Relay(SearchSink& target) : target_(target) {}
    bool retired = false;

    bool wantsFolderLines() const override { return target_.wantsFolderLines(); }
    void searchStarted() override {
        if (!retired) target_.searchStarted();
    }
    void deliverBatch(SearchBatch& batch) override {
        if (!retired) target_.deliverBatch(batch);
    }
    void deliverRow(const SearchRowDelivery& row) override {
        if (!retired) target_.deliverRow(row);
    }
    void deliverRows(const std::vector<SearchRowDelivery>& rows) override {
        if (!retired) target_.deliverRows(rows);
    }
    void gaugeStart(int64_t maximum) override {
        if (!retired) target_.gaugeStart(maximum);
    }
    void gaugePosition(int64_t position) override {
        if (!retired) target_.gaugePosition(position);
    }
    void gaugeEnd() override {
        if (!retired) target_.gaugeEnd();
    }
    void readError(const Text& message, const std::string& detail) override {
        if (!retired) target_.readError(message, detail);
    }
    void databaseWaiting(const Text& title) override {
        if (!retired) target_.databaseWaiting(title);
    }
    void databaseDamaged(const Text& title, const std::string& detail) override {
        if (!retired) target_.databaseDamaged(title, detail);
    }
    void searchFinished(const SearchEnd& end) override {
        if (!retired) target_.searchFinished(end);
    }

private:
    SearchSink& target_;
};

ThSearch_FilesDB::ThSearch_FilesDB(SearchRequest request, AppPaths paths, RunState& state,
                                   MainThread& mainThread, SearchSink& sink, SearchTexts texts)
    : request_(std::move(request)), paths_(std::move(paths)), state_(state), mainThread_(mainThread),
      relay_(std::make_shared<Relay>(sink)), sink_(*relay_), texts_(std::move(texts)) {
    request_.putRangesInOrder();
}

ThSearch_FilesDB::~ThSearch_FilesDB() {
    if (thread_.joinable()) wait();
}

void ThSearch_FilesDB::start() {
    state_.SearchStop = false;
    state_.SearchRunning = true;
    *done_ = false;
    try {
        thread_ = startBeside([this] {
            if (yieldToHost_) yieldToInteractive();
            run();
        });
    } catch (const std::system_error&) {
        // No memory for the search's thread: it ends at once, with a message.
        mainThread_.post([relay = relay_] { relay->searchStarted(); });
        mainThread_.post([relay = relay_, title = texts_.ErrorReadDB] {
            relay->readError(title, "there is not enough memory to start the search; close some programs (or raise "
                                  "the limit, ulimit -v) and search again");
        });
        runEndSteps(0, nullptr, false);
    }
}

void ThSearch_FilesDB::wait() {
    mainThread_.waitUntil([this] { return finished(); });
    if (thread_.joinable()) thread_.join();
}

void ThSearch_FilesDB::retire() {
    stop();
    relay_->retired = true;
}

void ThSearch_FilesDB::run() {
    // The search this one replaces sees its stop within milliseconds.
    while (previous_ && !previous_->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    previous_.reset();
    const auto started = std::chrono::steady_clock::now();
    foundTotal_ = 0;
    mainThread_.post([relay = relay_] { relay->searchStarted(); });

    LineCollator collator(request_.CollationLocale);
    std::unique_ptr<FilePass> filePass;
    if (request_.content.needsFilePass()) filePass = std::make_unique<FilePass>(request_.content);

    // The flags are read here and passed down: the steps of a database
    // only look at the stop flag they are given.
    const std::atomic<bool>& stop = *stopFlag_;
    bool stopped = false;
    for (const SearchDatabase& db : request_.Databases) {
        if (stop) {
            stopped = true;
            break;
        }
        // Out of memory (or of room for a thread's stack) ends the search
        // with a message, not the process; the rows handed over stay.
        bool outOfMemory = false;
        try {
            searchDatabase(db, collator, filePass.get(), stop);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        } catch (const std::system_error&) {  // no thread could start
            outOfMemory = true;
        }
        if (outOfMemory) {
            const std::string detail = "there is not enough memory to search the database \"" + toUtf8(db.Title) +
                                       "\"; close some programs (or raise the limit, ulimit -v) and search again";
            hand([&] { sink_.readError(texts_.ErrorReadDB, detail); });
            break;
        }
    }
    stopped = stopped || stop;

    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    runEndSteps(static_cast<int32_t>(std::min<int64_t>(elapsed.count(), INT32_MAX)), filePass.get(), stopped);
}

bool ThSearch_FilesDB::waitForBuilder(const Text& fileName, const std::atomic<bool>& stop) {
    {
        std::lock_guard<std::mutex> g(state_.lock);
        state_.SearchFile = fileName;
        if (!state_.IndexWriting) return true;
    }
    for (;;) {
        // A stop need not wait for the builder: nothing is read then. The
        // sleep comes in slices, so a stop is seen within 20 ms rather than
        // a second: typing stops the running search at every pause.
        constexpr std::chrono::milliseconds kSlice{20};
        for (std::chrono::milliseconds slept{0}; slept < pollInterval_ && !stop; slept += kSlice)
            std::this_thread::sleep_for(std::min(kSlice, pollInterval_ - slept));
        if (stop) return false;
        std::lock_guard<std::mutex> g(state_.lock);
        if (!state_.IndexWriting) return true;
    }
}

void ThSearch_FilesDB::searchDatabase(const SearchDatabase& db, const LineCollator& collator, FilePass* filePass,
                                      const std::atomic<bool>& stop) {
    if (!isSafeFileStem(db.RealName)) return;
    SearchFileRelease release{state_};
    OpenDatabase opened;
    if (!open(db, stop, opened)) return;
    EntryListScan scan = scanOpened(db, opened, collator, stop);
    deliver(db, scan, opened.folders, filePass, stop);
}

bool ThSearch_FilesDB::open(const SearchDatabase& db, const std::atomic<bool>& stop, OpenDatabase& out) {
    if (!waitForBuilder(db.RealName + u".dbt", stop)) return false;  // stopped while the builder wrote
    std::string stamp;
    if (kept_ != nullptr) {
        stamp = OpenedDatabases::stamp(paths_, db.RealName);
        if (const std::shared_ptr<OpenedDatabases::Opened> kept = kept_->find(db.RealName, stamp)) {
            out.list = kept->list;
            out.folders = kept->folders;
            out.names = kept->names;
            out.keptAs = kept;
            return true;
        }
    }
    // The pair is checked against its pack, and both files are opened
    // before any index run may replace them; read without the lock (its
    // holder may be stopped), they are looked at again after opening, and
    // the lock is waited for when they changed meanwhile.
    for (bool mayReadUnlocked : {true, false}) {
        UnpackedIndex pair(paths_, db.RealName, [&] { hand([&] { sink_.databaseWaiting(db.Title); }); },
                           mayReadUnlocked);
        if (pair.state() == UnpackedIndex::NotIndexed) return false;  // never indexed: nothing to say
        if (pair.state() == UnpackedIndex::Damaged) {
            hand([&] { sink_.databaseDamaged(db.Title, pair.problem()); });
            return false;
        }
        if (Status open = MappedFile::open(entryListPath(paths_, db.RealName), out.list); !open) {
            // Said, and the database delivered as empty.
            hand([&] { sink_.readError(texts_.ErrorReadDB, open.message()); });
            out.list.reset();
            return true;
        }
        if (Status table = readFolderTable(folderTablePath(paths_, db.RealName), out.folders); !table) {
            // Rows are never listed without their folder.
            hand([&] { sink_.databaseDamaged(db.Title, table.message()); });
            return false;
        }
        if (pair.unchangedSince(out.list->identity())) {
            // A disk mounted at another place since its index: its rows show
            // where it is now.
            relocateFolders(out.folders, findDiskPlaces(paths_, db.RealName));
            if (kept_ != nullptr) {
                out.keptAs = std::make_shared<OpenedDatabases::Opened>(
                    OpenedDatabases::Opened{out.list, out.folders, nullptr});
                kept_->keep(db.RealName, std::move(stamp), out.keptAs);
            }
            return true;
        }
        out.list.reset();
        out.folders.clear();
    }
    return true;
}

EntryListScan ThSearch_FilesDB::scanOpened(const SearchDatabase& db, OpenDatabase& opened,
                                           const LineCollator& collator, const std::atomic<bool>& stop) {
    FolderTable& folders = opened.folders;
    HelperThread folderLines;
    // A table read again keeps the lines found by an earlier search.
    if (opened.list && sink_.wantsFolderLines() && !folders.linesFound())
        folderLines = startHelper([&folders] { (void)folders.size(); });
    EntryListScan scan;
    NameCacheUse names;
    names.path = nameCachePath(paths_, db.RealName);
    if (opened.keptAs) {
        names.kept = &opened.names;
        names.givePagesBack = false;  // the next search reads them again
    }
    if (opened.list) scanEntryList(opened.list, request_, folders, stop, scan, names);
    // The copy this search loaded or made serves the next ones.
    if (opened.keptAs && opened.names && !opened.keptAs->names) opened.keptAs->names = opened.names;
    if (folderLines.joinable()) folderLines.join();
    opened.list.reset();  // the match list keeps what it needs of it
    if (scan.withoutFolder > 0) {
        const std::string detail = std::to_string(scan.withoutFolder) + " entries of " +
                                   entryListPath(paths_, db.RealName) +
                                   " have no folder in its folder table and were left out; index the database again";
        hand([&] { sink_.databaseDamaged(db.Title, detail); });
    }
    if (!request_.Unordered) scan.matches.finish(collator, &stop);
    return scan;
}

void ThSearch_FilesDB::deliver(const SearchDatabase& db, EntryListScan& scan, const FolderTable& folders,
                               FilePass* filePass, const std::atomic<bool>& stop) {
    MatchList& matches = scan.matches;
    if (!request_.content.replacesBatchDelivery()) {
        foundTotal_ += static_cast<int64_t>(matches.size());
        // Handed over without waiting: the step owns the list, so the worker
        // goes on to the next database, or ends, while the host takes the
        // rows, and a window's main thread wakes once for the last batch
        // and the end together (a wake-up between threads costs milliseconds
        // on a busy or virtual machine).
        struct Delivery {
            Text title, realName;
            MatchList matches;
            FolderTable folders;
            EntryDateLayout layout;
            int64_t total;
            Text text;
        };
        auto delivery = std::make_shared<Delivery>(Delivery{db.Title, db.RealName, std::move(matches), folders,
                                                            scan.layout, foundTotal_, foundText(texts_, foundTotal_)});
        mainThread_.post([relay = relay_, delivery] {
            SearchBatch batch{delivery->title,   delivery->realName, delivery->matches, delivery->folders,
                              delivery->layout, delivery->total,    delivery->text};
            relay->deliverBatch(batch);
        });
    } else if (filePass != nullptr) {
        FilePassBridge bridge(mainThread_, sink_, matches, db.Title, folders, scan.layout, foundTotal_);
        auto fullPathOf = [&](size_t i) {
            TextView num, nm, folder;
            if (!IndexLineView(matches[i]).numberAndName(num, nm) || !folders.find(num, folder)) return Text();
            return Text(folder) + Text(nm);
        };
        filePass->run(matches.size(), fullPathOf, bridge, stop);
    }
}

void ThSearch_FilesDB::runEndSteps(int32_t elapsedMs, const FilePass* filePass, bool stopped) {
    SearchEnd end;
    end.ElapsedMilliseconds = elapsedMs;
    end.TimeText = texts_.Time + u" " + durationText(elapsedMs);
    end.SelectedText = texts_.Selected + u" 0";
    end.IdleCaption = texts_.Search;
    if (filePass != nullptr) end.FoundPhrases = filePass->foundPhrases();
    end.FoundTotal = foundTotal_;
    end.Stopped = stopped;
    // The search counts as running until the host has taken its end, so a
    // click on Stop meanwhile stops it (and gets its rows), not a new one.
    // A retired search's flags are those of the search that replaced it.
    mainThread_.post([relay = relay_, &state = state_, end] {
        if (relay->retired) return;
        relay->searchFinished(end);
        state.SearchRunning = false;
        state.SearchStop = true;
    });
    *done_ = true;
}

}  // namespace mrv
