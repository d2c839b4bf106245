#pragma once
// The index button's engine half (btnIndexClick) and the schedule timer's
// (tmrScheduledTimer), over one ThRead_IndexFiles at a time. Main thread.
//
// Start: refused while a search runs (the host shows the stop notice); does
// nothing with an empty catalogue; else sets IndexRunning and starts the
// builder thread. Stop (the same button while a run is in progress, the
// close, Ctrl-C in `mrv index`): clears IndexRunning, aborts the walk and
// waits for the builder thread, draining only the hand-over queue meanwhile,
// so neither side can block the other.
#include <atomic>
#include <memory>
#include <thread>

#include "indexing/ThRead_IndexFiles.h"

namespace mrv {

class IndexBuilder {
public:
    // Everything is owned by the host and must outlive the builder.
    IndexBuilder(RunState& run, MainThread& mainThread, AppPaths paths, Catalogue& catalogue,
                 DatabaseChooser* chooser = nullptr, IndexProgress* progress = nullptr);
    ~IndexBuilder();  // stops a run in progress and waits for it
    IndexBuilder(const IndexBuilder&) = delete;
    IndexBuilder& operator=(const IndexBuilder&) = delete;

    // The texts the run writes; set them before a run and after a language
    // change (main thread).
    void setTexts(IndexTexts texts) { texts_ = std::move(texts); }
    const IndexTexts& texts() const { return texts_; }
    // Databases the next runs index even when their disk looks offline
    // (VolumeRecord.h): the user confirmed the folder was emptied or replaced.
    void setForced(std::vector<Text> realNames) { forced_ = std::move(realNames); }

    enum class Click {
        StopNotice,  // a search runs: show the stop notice; nothing started
        Started,
        Stopped,
        Nothing,     // empty catalogue
    };
    Click btnIndexClick();

    // The 5-second tick: marks the due databases and starts a scheduled run
    // over them. Returns what the index button did, or Nothing.
    Click tmrScheduledTimer(DateTime now = nowDateTime());
    // A run over the named databases only, as a scheduled run goes (an
    // offline one is passed over); Nothing while a run or a search is on.
    Click indexNow(const std::vector<Text>& realNames);

    // Asks the run to stop (IndexRunning cleared, walk aborted) and returns
    // without waiting for the thread. On the main thread it drains the
    // hand-overs while the walk's lock is busy; another thread (a signal
    // watcher) just waits for the lock while the main thread drains.
    void requestStop();
    // The current walk has been told to stop.
    bool stopRequested() const { return work_ && work_->walkStopRequested(); }
    // Waits for the builder thread to end, draining the hand-overs. Main thread.
    void waitUntilFinished();

    // The builder thread has ended (or never started).
    bool finished() const { return threadDone_.load(); }
    // The failure of the last run, if it had one.
    std::optional<Status> lastFailure() const;

private:
    void join();

    RunState& run_;
    MainThread& mainThread_;
    AppPaths paths_;
    Catalogue& catalogue_;
    DatabaseChooser* chooser_;
    IndexProgress* progress_;
    IndexTexts texts_;
    std::vector<Text> forced_;
    std::unique_ptr<ThRead_IndexFiles> work_;
    std::thread thread_;
    std::atomic<bool> threadDone_{true};
};

}  // namespace mrv
