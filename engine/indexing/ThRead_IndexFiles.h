#pragma once
// ThRead_IndexFiles: one index run, on the index builder thread.
//
// The run takes the databases to index (the checked ones, or for a scheduled
// run the ones marked due), skips those whose included folders are not all
// present (an unplugged disk must not wipe its index), and indexes the rest in
// catalogue order while IndexRunning stays set: CreateDBs walks the database
// and the walk events write its files.
//
// Per database: entry lines and new folder lines gather in memory and are
// written in batches of 5000 entries (about 600 KB of text at most) to the
// new pair under temporary names; searches meanwhile read the previous index,
// whole. At the end the rest is written, the new pair put in place and
// packed (IndexFileWriter), the catalogue row and file updated and the
// schedule advanced. A stop (IndexRunning cleared + walk aborted) still finishes the
// current database with what was found, so its files and catalogue entry
// describe the same partial index; no further database starts.
//
// Files shared with the search worker, under RunState::lock: before its
// final write (which puts the new pair in place) the builder waits until
// SearchFile differs from BuildFile, then sets IndexWriting in the same step
// under the lock, and keeps it set until the pair is packed. Searches of
// other processes keep apart through the databases folder's lock.
//
// With the option "Fingerprint file contents" on, each regular file is read
// as the walk reports it (FingerprintPass); its side file is put in place
// right after the index, a stop keeping what was fingerprinted so far.
//
// Everything that touches the catalogue, the chooser or the host's widgets is
// handed to the main thread (MainThread::call) and waited for.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/DatabaseChooser.h"
#include "core/AppPaths.h"
#include "core/MainThread.h"
#include "core/RunState.h"
#include "indexing/FindFileIndex.h"
#include "indexing/FingerprintPass.h"
#include "indexing/IndexFileWriter.h"
#include "indexing/IndexProgress.h"
#include "indexing/VolumeRecord.h"
#include "indexing/WallClock.h"

namespace mrv {

// What an index run works with; the host owns all of it.
struct IndexRunContext {
    RunState& run;
    MainThread& mainThread;
    AppPaths paths;
    Catalogue& catalogue;
    DatabaseChooser* chooser = nullptr;  // none in hosts without a Search tab
    IndexProgress* progress = nullptr;
    const IndexTexts* texts = nullptr;   // read on the main thread only
    // Databases to index even when their disk looks offline (the user says
    // the folder really was emptied or replaced).
    std::vector<Text> forced;
};

// How many unreadable folders an index run names (it counts them all).
inline constexpr size_t kUnreadableSample = 1000;

// Entries written per batch: bounds the memory between writes.
inline constexpr int64_t kIndexBatchLines = 5000;

// The exclusion masks of an exclude list: "<item>/*.*" per item.
std::vector<Text> exclusionMasks(TextView exclude);

class ThRead_IndexFiles : private FindFileEvents {
public:
    explicit ThRead_IndexFiles(IndexRunContext context);

    // The whole run; on the builder thread.
    void Execute();

    // Main thread (or any thread but the builder's): abort the current walk.
    // `whileWaiting` drains the hand-overs while the walk's lock is busy.
    void abortWalk(const std::function<void()>& whileWaiting);
    bool walkStopRequested() const { return walker_.stopRequested(); }

    // The first failure of the run (the run stopped there), if any.
    std::optional<Status> failure() const { return failure_; }

private:
    struct Noted {
        Text title, realName, include, exclude;
        bool hadEntries = false;  // its last index held some: an empty walk must not replace it
        bool forced = false;
        DiskPlaces places;  // included folders whose disk is mounted elsewhere now
    };
    void CreateDBs(const Noted& db);
    void OnSearchBegin() override;
    void OnFileMatch(const FileDetails& entry) override;
    void OnSearchFinish() override;
    void OnSearchAbort() override;
    void OnFolderUnreadable(TextView folder, int error) override;

    void writeBatch();
    Status writePending();
    void fail(Status status);
    void handOverProgress();
    int32_t elapsedMs() const;
    void startFingerprints();
    void fingerprintsFailed(const Status& status);
    void finishFingerprints();
    const IndexTexts& texts() const;

    IndexRunContext ctx_;
    FindFileIndex walker_;
    std::optional<Status> failure_;
    // Made while memory is there: when it runs out, even the message
    // could not be made.
    std::optional<Status> noMemory_;

    // The current database.
    Noted current_;
    std::unique_ptr<IndexFileWriter> writer_;
    std::unique_ptr<FingerprintPass> fingerprints_;  // when the option is on
    int64_t itemCount_ = 0, totalSize_ = 0;
    int64_t folderCount_ = 0;
    Text lastFolder_, folderNumber_;
    Text pendingEntries_, pendingFolders_;
    int64_t pendingCount_ = 0;
    std::vector<FolderVolume> volumes_;  // of the targets, as the walk began
    std::vector<int64_t> targetEntries_;
    int64_t unreadable_ = 0;
    std::vector<std::string> unreadableSample_;
    std::chrono::steady_clock::time_point start_;
    WallClock clock_;
};

}  // namespace mrv
