/*
 * Starts, stops and waits for the index run's thread. A click either stops a running run or builds
 * a ThRead_IndexFiles from the run context and runs its Execute on a new thread. IndexRunning in
 * the shared run state tells whether a run is on, and threadDone_ tells whether its thread has
 * returned, so stopping and waiting check it before joining.
 */
#include "indexing/IndexBuilder.h"

#include <system_error>

#include "indexing/Schedule.h"

namespace mrv {

IndexBuilder::IndexBuilder(RunState& run, MainThread& mainThread, AppPaths paths, Catalogue& catalogue,
                           DatabaseChooser* chooser, IndexProgress* progress)
    : run_(run), mainThread_(mainThread), paths_(std::move(paths)), catalogue_(catalogue), chooser_(chooser),
      progress_(progress) {}

// Stops and waits first, because the thread captures this and must not outlive the builder.
IndexBuilder::~IndexBuilder() {
    if (thread_.joinable()) {
        requestStop();
        waitUntilFinished();
    }
}

IndexBuilder::Click IndexBuilder::btnIndexClick() {
    // While a search runs, a click neither starts nor stops a run; the caller shows a notice.
    if (run_.SearchRunning.load()) return Click::StopNotice;
    if (run_.IndexRunning.load()) {
        requestStop();
        waitUntilFinished();
        if (progress_) progress_->setButtonCaption(texts_.indexCaption);
        return Click::Stopped;
    }
    if (catalogue_.empty()) return Click::Nothing;
    // Joins a finished earlier run's thread, because assigning to a joinable std::thread would
    // call std::terminate.
    join();
    run_.IndexRunning.store(true);
    work_ = std::make_unique<ThRead_IndexFiles>(
        IndexRunContext{run_, mainThread_, paths_, catalogue_, chooser_, progress_, &texts_, forced_});
    // Cleared before the thread starts, so a stop request from now on reaches abortWalk.
    threadDone_.store(false);
    try {
        thread_ = std::thread([this] {
            work_->Execute();
            threadDone_.store(true);
        });
    } catch (const std::system_error& e) {
        // No memory for the run's thread: nothing was touched.
        run_.IndexRunning.store(false);
        threadDone_.store(true);
        if (progress_) {
            progress_->indexFailed(Status::failure(std::string("cannot start the index run's thread (") + e.what() +
                                                   "): there is not enough memory; the index files were not "
                                                   "touched. Close some programs (or raise the limit, ulimit -v) "
                                                   "and index again"));
            progress_->runFinished();
        }
        return Click::Nothing;
    }
    if (progress_) progress_->setButtonCaption(texts_.stopIndexCaption);
    return Click::Started;
}

IndexBuilder::Click IndexBuilder::tmrScheduledTimer(DateTime now) {
    // A run starts only when the schedule marked at least one database; if a run is already going,
    // btnIndexClick stops it.
    if (markDueDatabases(catalogue_, run_, now) == 0) return Click::Nothing;
    return btnIndexClick();
}

IndexBuilder::Click IndexBuilder::indexNow(const std::vector<Text>& realNames) {
    if (markDatabases(catalogue_, run_, realNames) == 0) return Click::Nothing;
    return btnIndexClick();
}

void IndexBuilder::requestStop() {
    run_.IndexRunning.store(false);
    if (!work_ || threadDone_.load()) return;
    if (mainThread_.isMainThread())
        work_->abortWalk([this] { mainThread_.drain(); });
    else
        work_->abortWalk({});
}

void IndexBuilder::waitUntilFinished() {
    // Waits through the main thread's waitUntil until threadDone_ is set, so the join below only
    // collects a thread that has returned.
    mainThread_.waitUntil([this] { return threadDone_.load(); });
    join();
}

void IndexBuilder::join() {
    if (thread_.joinable()) thread_.join();
}

std::optional<Status> IndexBuilder::lastFailure() const {
    return work_ ? work_->failure() : std::nullopt;
}

}  // namespace mrv
