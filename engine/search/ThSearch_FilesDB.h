#pragma once
// The search worker: one instance runs one search on its own thread. For each
// database of the request it waits while the index builder writes, streams
// the entry list, keeps the lines that pass the name query and the date, size
// and path conditions in a sorted, duplicate-free match list, and hands that
// list to the host in one batch — or, with "Content" checked, runs the file
// pass over it, which hands accepted files over one at a time. Then the end
// steps: elapsed time, idle caption, `SearchRunning` cleared, `SearchStop`
// set.
//
// Threads: the worker touches no host object itself; every SearchSink call
// runs on the main thread. Most wait for it (MainThread::call); the start,
// a batch (the step owns its list) and the end are queued without waiting
// (MainThread::post), in order, so the worker need not be woken between its
// last batch and its end.
//
// The builder and the worker keep apart through the run state: the worker
// publishes `SearchFile` and checks `IndexWriting` in one step under the run
// state's lock, and while the builder writes it sleeps and checks again once
// a second, never holding the lock while it sleeps or reads.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/AppPaths.h"
#include "core/MainThread.h"
#include "core/MappedFile.h"
#include "core/RunState.h"
#include "indexing/FolderTable.h"
#include "search/EntryListScan.h"
#include "search/OpenedDatabases.h"
#include "search/SearchRequest.h"
#include "search/SearchSink.h"
#include "search/SearchTexts.h"

namespace mrv {

class FilePass;

class ThSearch_FilesDB {
public:
    ThSearch_FilesDB(SearchRequest request, AppPaths paths, RunState& state, MainThread& mainThread,
                     SearchSink& sink, SearchTexts texts = {});
    // Called on the main thread: lets a running worker end (serving its
    // hand-overs meanwhile) and joins it.
    ~ThSearch_FilesDB();
    ThSearch_FilesDB(const ThSearch_FilesDB&) = delete;
    ThSearch_FilesDB& operator=(const ThSearch_FilesDB&) = delete;

    // Sets `SearchRunning`, clears `SearchStop` and starts the thread. A stop
    // is asked by setting `SearchStop` (or stop()); then wait with
    // mainThread.waitUntil([&] { return worker.finished(); }).
    void start();
    // Before start(): the worker watches a stop flag of its own, set by
    // stop(), rather than the run state's `SearchStop`, which the next
    // search clears while this one may still be ending (see retire).
    void useOwnStop() { stopFlag_ = &ownStop_; }
    // Before start(): the worker's thread, and the scan's threads it starts,
    // run below the host's priority (yieldToInteractive), for a window
    // whose thread must paint while the search keeps both cores busy.
    void yieldToHost() { yieldToHost_ = true; }
    void stop() { stopFlag_->store(true); }
    // Main thread: lets a search go without waiting for its end, for one
    // that replaces it (search while typing: a wait here is a stall of the
    // window). It is stopped, and nothing it still hands over reaches the
    // sink or the run state's flags. It ends on its own thread; let it go
    // once finished().
    void retire();
    // Before start(): this search begins only when `previous` has ended,
    // waiting on its own thread, so that two searches never read at once
    // (the index builder is told of one search file only).
    void startAfter(const ThSearch_FilesDB& previous) { previous_ = previous.done_; }
    // The whole search on the calling thread (start() runs it on the worker
    // thread). Usable on the main thread too: hand-overs then run at once.
    void run();
    bool finished() const { return done_->load(); }
    // Main thread: serves hand-overs until the worker ended, then joins it.
    void wait();

    // How long to sleep between checks of `IndexWriting` (1000 ms).
    void setPollInterval(std::chrono::milliseconds interval) { pollInterval_ = interval; }
    // Databases kept open from earlier searches, used and added to; they
    // outlive this worker. None: each database is opened for this search.
    void useOpened(OpenedDatabases* kept) { kept_ = kept; }

private:
    // One database: open, scan, deliver. None of them sets a flag of the
    // run state; run() alone does, and passes the stop flag down.
    void searchDatabase(const SearchDatabase& db, const LineCollator& collator, FilePass* filePass,
                        const std::atomic<bool>& stop);
    struct OpenDatabase {
        std::shared_ptr<const MappedFile> list;  // none when it could not be read (said already)
        FolderTable folders;
        std::shared_ptr<const NameCache> names;                 // the copy of the names, when kept
        std::shared_ptr<OpenedDatabases::Opened> keptAs;        // where it is kept, if it is
    };
    // Waits for the builder, checks the pair and opens the list and its
    // folder table; false when there is nothing to deliver.
    bool open(const SearchDatabase& db, const std::atomic<bool>& stop, OpenDatabase& out);
    // The list's matches, sorted; the list is let go.
    EntryListScan scanOpened(const SearchDatabase& db, OpenDatabase& opened, const LineCollator& collator,
                             const std::atomic<bool>& stop);
    // In one batch, or one by one through the file pass.
    void deliver(const SearchDatabase& db, EntryListScan& scan, const FolderTable& folders, FilePass* filePass,
                 const std::atomic<bool>& stop);
    bool waitForBuilder(const Text& fileName, const std::atomic<bool>& stop);
    void runEndSteps(int32_t elapsedMs, const FilePass* filePass, bool stopped);
    void hand(std::function<void()> step) { mainThread_.call(std::move(step)); }

    // Between the worker and the host's sink: the steps hold it, so it
    // outlives a worker let go while one of its steps is still queued.
    class Relay;

    SearchRequest request_;
    AppPaths paths_;
    RunState& state_;
    MainThread& mainThread_;
    std::shared_ptr<Relay> relay_;
    SearchSink& sink_;  // *relay_
    SearchTexts texts_;
    std::chrono::milliseconds pollInterval_{1000};
    OpenedDatabases* kept_ = nullptr;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> done_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<const std::atomic<bool>> previous_;  // the search to wait for, if any
    std::atomic<bool> ownStop_{false};
    std::atomic<bool>* stopFlag_ = &state_.SearchStop;
    int64_t foundTotal_ = 0;
    bool yieldToHost_ = false;
};

}  // namespace mrv
