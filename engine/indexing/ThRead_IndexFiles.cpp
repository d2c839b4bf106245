#include "indexing/ThRead_IndexFiles.h"

#include <sys/stat.h>

#include <climits>
#include <new>
#include <system_error>
#include <thread>

#include "catalogue/CatalogueFile.h"
#include "catalogue/IndexFilePaths.h"
#include "catalogue/IndexFolderLock.h"
#include "core/AtomicFile.h"
#include "core/BesideThread.h"
#include "core/Format.h"
#include "core/Leftovers.h"
#include "core/MountTable.h"
#include "core/SystemInfo.h"
#include "catalogue/DatabaseOptions.h"
#include "indexing/FolderTable.h"
#include "indexing/IndexEntry.h"
#include "indexing/Schedule.h"
#include "indexing/WalkTarget.h"

namespace mrv {
namespace {

// How often the final write looks again whether the search has left the
// database's entry list.
constexpr auto kSearchPoll = std::chrono::milliseconds(20);

Text panelText(const Text& word, const Text& value) { return word + u" " + value; }

int32_t clampToInt32(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }


Status noMemoryStatus(const Text& title) {
    return Status::failure("there is not enough memory for the index run" +
                           (title.empty() ? std::string() : " of \"" + toUtf8(title) + "\"") +
                           "; the previous index stays in use. Close some programs (or raise the limit, ulimit -v), "
                           "then index again");
}

}  // namespace

std::vector<Text> exclusionMasks(TextView exclude) {
    // Empty items are dropped: on Linux an empty folder would give "/*.*",
    // which leaves out everything.
    std::vector<Text> masks;
    for (Text& item : splitFolderList(exclude)) {
        if (item.back() != u'/') item.push_back(u'/');
        item += u"*.*";
        masks.push_back(std::move(item));
    }
    return masks;
}

ThRead_IndexFiles::ThRead_IndexFiles(IndexRunContext context) : ctx_(std::move(context)), walker_(*this) {}

const IndexTexts& ThRead_IndexFiles::texts() const {
    static const IndexTexts builtIn;
    return ctx_.texts ? *ctx_.texts : builtIn;
}

void ThRead_IndexFiles::abortWalk(const std::function<void()>& whileWaiting) { walker_.Abort(whileWaiting); }

void ThRead_IndexFiles::fail(Status status) {
    if (!failure_) failure_ = std::move(status);
    if (writer_) writer_->abandon();
    if (fingerprints_) fingerprints_->abandon();
    walker_.stopWalk();
}

void ThRead_IndexFiles::Execute() {
    RunState& run = ctx_.run;
    IndexProgress* progress = ctx_.progress;
    // Made first: the run may end because memory ran out, and its end must
    // still reach the main thread.
    MainThread::Prepared finish;
    try {
        finish = ctx_.mainThread.prepare([&] {
            if (progress) {
                progress->setBusy(false);
                progress->setButtonCaption(texts().indexCaption);
            }
            run.IndexRunning.store(false);
            if (run.ScheduledRun.load()) {
                for (const Text& name : ctx_.catalogue.realNames())
                    ctx_.catalogue.update(name, [](DatabaseEntry& e) { e.CheckDBIndexNow = false; });
                run.ScheduledRun.store(false);
            }
            if (progress) {
                if (failure_) progress->indexFailed(*failure_);
                progress->runFinished();
            }
        });
    } catch (const std::bad_alloc&) {
        run.IndexWriting.store(false);
        run.IndexRunning.store(false);  // not even that much memory: nothing started
        return;
    }
    try {
        noMemory_ = noMemoryStatus(u"");
        ctx_.mainThread.call([&] {
            if (progress) progress->setButtonCaption(texts().stopIndexCaption);
        });
        // The selection is made once: later changes of the check boxes do not
        // touch a running run.
        std::vector<Noted> noted;
        const bool scheduled = run.ScheduledRun.load();
        ctx_.mainThread.call([&] {
            for (const DatabaseEntry& row : ctx_.catalogue.rows())
                if (scheduled ? row.CheckDBIndexNow : row.Active)
                    noted.push_back({row.NameDatabase, row.RealName, row.Include, row.Exclude, row.TotalItems > 0, false, {}});
        });
        const MountTable mounts = MountTable::current();
        for (Noted& db : noted) {
            if (!run.IndexRunning.load() || failure_) break;
            db.forced = std::find(ctx_.forced.begin(), ctx_.forced.end(), db.realName) != ctx_.forced.end();
            // An unplugged disk must not wipe its catalogue: a folder that is
            // missing, or there but not as it was indexed, skips the database.
            IndexSkip skip{db.title, db.realName, false, "the database has no usable RealName", {}};
            bool skipped = !isSafeFileStem(db.realName);
            if (!skipped) {
                const Reachability reach = checkIncludedFolders(ctx_.paths, db.realName, db.include, mounts);
                skipped = reach.state == Reachability::Missing || reach.state == Reachability::Unreadable ||
                          (reach.state == Reachability::Offline && !db.forced);
                skip.offline = reach.state == Reachability::Offline;
                skip.reason = reach.reason;
                skip.folder = reach.folder;
                db.places = reach.places;
            }
            if (skipped) {
                ctx_.mainThread.call([&] {
                    if (progress) progress->databaseSkipped(skip);
                });
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(run.lock);
                run.BuildFile = db.realName + u".dbt";
            }
            CreateDBs(db);
        }
    } catch (const std::exception& e) {
        run.IndexWriting.store(false);
        if (writer_) writer_->abandon();
        // Out of memory, or no memory for a thread's stack: say so, and what
        // helps, rather than the library's word for it.
        const auto* system = dynamic_cast<const std::system_error*>(&e);
        const bool memory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr || (system && noThreadCouldStart(*system));
        if (!failure_ && memory && noMemory_) failure_ = std::move(noMemory_);
        if (!failure_) {
            try {
                failure_ = Status::failure(std::string("the index run failed: ") + e.what());
            } catch (const std::bad_alloc&) {
                failure_ = Status::failure("out of memory");  // short enough to need no allocation
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(run.lock);
        run.BuildFile.clear();
    }
    run.IndexWriting.store(false);
    ctx_.mainThread.call(finish);
}

void ThRead_IndexFiles::CreateDBs(const Noted& db) {
    current_ = db;
    noMemory_ = noMemoryStatus(db.title);
    walker_.setLocation(db.include);
    walker_.setPlaces(db.places);
    walker_.setExclusionMasks(exclusionMasks(db.exclude));
    walker_.Execute();
}

void ThRead_IndexFiles::OnSearchBegin() {
    // What a killed run of this database left goes first, so leftovers
    // never pile up, and a pack it had put in place keeps its predecessor.
    {
        // Writers wait for one another, but say so: the holder may be stopped.
        IndexFolderLock probe(ctx_.paths.databases, IndexFolderLock::Exclusive, [&] {
            ctx_.mainThread.call([&] {
                if (ctx_.progress) ctx_.progress->waitingForFolder(ctx_.paths.databases);
            });
        });
    }
    IndexFileWriter::finishInterruptedCommit(ctx_.paths, current_.realName);
    removeLeftoverFiles(ctx_.paths.databases, toFsName(current_.realName) + ".");
    writer_ = std::make_unique<IndexFileWriter>(ctx_.paths, current_.realName);
    itemCount_ = totalSize_ = folderCount_ = pendingCount_ = unreadable_ = 0;
    unreadableSample_.clear();
    const MountTable mounts = MountTable::current();
    volumes_.clear();
    for (const WalkTarget& t : walker_.targets()) {
        // Measured where the disk is; recorded under the folder as typed.
        volumes_.push_back(observeFolder(mounts, t.walkFrom.empty() ? t.folder : t.walkFrom));
        volumes_.back().folder = t.folder;
    }
    targetEntries_.assign(walker_.targets().size(), 0);
    lastFolder_.clear();
    folderNumber_.clear();
    pendingEntries_.clear();
    pendingFolders_.clear();
    // A stop that came before this walk could be aborted ends it at once.
    if (!ctx_.run.IndexRunning.load()) walker_.stopWalk();
    ctx_.mainThread.call([&] {
        if (!ctx_.progress) return;
        ctx_.progress->setPanelText(IndexPanel::Database, panelText(texts().databaseWord, current_.title));
        ctx_.progress->setBusy(true);
    });
    startFingerprints();
    start_ = std::chrono::steady_clock::now();
}

void ThRead_IndexFiles::startFingerprints() {
    fingerprints_.reset();
    if (!readDatabaseOptions(ctx_.paths, current_.realName).fingerprints) return;
    fingerprints_ = std::make_unique<FingerprintPass>(
        ctx_.paths, current_.realName,
        [this] { return !ctx_.run.IndexRunning.load() || walker_.stopRequested(); },
        [this](const FingerprintCounts& counts) {
            ctx_.mainThread.call([&] {
                if (ctx_.progress) ctx_.progress->fingerprintProgress(current_.title, counts);
            });
        });
    fingerprints_->setPlaces(current_.places);
    Status s = fingerprints_->start();
    if (!fingerprints_->warning().empty()) {
        ctx_.mainThread.call([&] {
            if (ctx_.progress) ctx_.progress->fingerprintWarning(fingerprints_->warning());
        });
    }
    if (!s) fingerprintsFailed(s);
}

// The index does not depend on its fingerprints: a failure drops them for
// this run (the previous side file stays) and the run goes on.
void ThRead_IndexFiles::fingerprintsFailed(const Status& status) {
    if (fingerprints_) fingerprints_->abandon();
    fingerprints_.reset();
    const std::string message = status.message() + "; the fingerprints of \"" + toUtf8(current_.title) +
                                "\" stay as the last complete run left them";
    ctx_.mainThread.call([&] {
        if (ctx_.progress) ctx_.progress->fingerprintWarning(message);
    });
}

void ThRead_IndexFiles::finishFingerprints() {
    if (!fingerprints_) return;
    const bool stopped = !ctx_.run.IndexRunning.load() || walker_.stopRequested();
    if (Status s = fingerprints_->commit(stopped); !s) fingerprintsFailed(s);
}

void ThRead_IndexFiles::OnFolderUnreadable(TextView folder, int error) {
    ++unreadable_;
    if (unreadableSample_.size() < kUnreadableSample)
        unreadableSample_.push_back(toFsName(folder) + ": " + systemErrorText(error));
}

void ThRead_IndexFiles::OnFileMatch(const FileDetails& entry) {
    ++itemCount_;
    ++targetEntries_[walker_.currentTarget()];
    totalSize_ += entry.Size;
    if (!sameText(entry.Location, lastFolder_)) {
        folderNumber_.clear();
        appendFolderNumber(folderNumber_, folderCount_);
        appendFolderLine(pendingFolders_, folderCount_, entry.Location);
        pendingFolders_ += u"\r\n";
        ++folderCount_;
        lastFolder_.assign(entry.Location);
    }
    int64_t date = wallClockSecondsOfMillis(clock_.wallMillis(entry.Written.seconds, entry.Written.nanoseconds));
    if (date == 0)
        date = wallClockSecondsOfMillis(clock_.wallMillis(entry.Created.seconds, entry.Created.nanoseconds));
    appendIndexLine(pendingEntries_, folderNumber_, entry.Name, entry.isFolder(), entry.Size, date);
    pendingEntries_ += u"\r\n";
    if (fingerprints_) {
        if (Status s = fingerprints_->add(static_cast<uint64_t>(itemCount_ - 1), entry); !s) fingerprintsFailed(s);
    }
    ++pendingCount_;
    if (pendingCount_ >= kIndexBatchLines) writeBatch();
}

Status ThRead_IndexFiles::writePending() {
    Status s = writer_->write(pendingEntries_, pendingFolders_);
    if (s) {
        pendingEntries_.clear();
        pendingFolders_.clear();
        pendingCount_ = 0;
    }
    return s;
}

void ThRead_IndexFiles::writeBatch() {
    // Batches go to the new files under their temporary names, which no
    // search reads: no need to wait for one.
    Status s = writePending();
    if (!s) {
        fail(std::move(s));
        return;
    }
    handOverProgress();
}

int32_t ThRead_IndexFiles::elapsedMs() const {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    return clampToInt32(ms.count());
}

void ThRead_IndexFiles::handOverProgress() {
    IndexBatchInfo info{current_.title, current_.realName, itemCount_, totalSize_, elapsedMs(), false, unreadable_, {}, false, {}};
    if (fingerprints_) {
        info.fingerprinting = true;
        info.fingerprints = fingerprints_->counts();
    }
    ctx_.mainThread.call([&] {
        Text duration = durationText(info.elapsedMs);
        if (IndexProgress* p = ctx_.progress) {
            p->setPanelText(IndexPanel::Found, panelText(texts().foundWord, countText(static_cast<double>(info.items))));
            p->setPanelText(IndexPanel::Size, panelText(texts().sizeWord, sizeText(info.totalSize)));
            p->setPanelText(IndexPanel::Time, panelText(texts().timeWord, duration));
        }
        DateTime now = nowDateTime();
        ctx_.catalogue.update(current_.realName, [&](DatabaseEntry& e) {
            e.TotalItems = clampToInt32(info.items);
            e.TimeIndex = duration;
            e.LastUpdate = now;
        });
        if (ctx_.chooser) ManagerItemsNextGrid02(ctx_.catalogue, *ctx_.chooser);
        if (ctx_.progress) ctx_.progress->batchWritten(info);
    });
}

void ThRead_IndexFiles::OnSearchAbort() {
    ctx_.mainThread.call([&] {
        if (ctx_.progress) ctx_.progress->setPanelText(IndexPanel::Found, texts().cancelMessage);
    });
}

void ThRead_IndexFiles::OnSearchFinish() {
    RunState& run = ctx_.run;
    if (failure_) return;  // a batch failed: the previous packed index stays
    if (walker_.walkFailed()) {
        // Cut short by an error (out of memory), not a stop: never put in place.
        if (writer_) writer_->abandon();
        if (fingerprints_) fingerprints_->abandon();
        return;
    }
    if (itemCount_ == 0 && !current_.forced && (current_.hadEntries || packHoldsEntries(ctx_.paths, current_.realName))) {
        // Nothing found where the last index found something: whatever the
        // folders' checks said, that is no index to replace it with.
        if (writer_) writer_->abandon();
        IndexSkip skip{current_.title, current_.realName, true,
                       "nothing was found in its folders, where the last index found entries", {}};
        ctx_.mainThread.call([&] {
            if (ctx_.progress) ctx_.progress->databaseSkipped(skip);
        });
        std::lock_guard<std::mutex> lock(run.lock);
        run.BuildFile.clear();
        return;
    }
    // Wait until the search has left this database's entry list, and take
    // IndexWriting in the same step.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(run.lock);
            if (run.SearchFile != run.BuildFile) {
                run.IndexWriting.store(true);
                break;
            }
        }
        std::this_thread::sleep_for(kSearchPoll);
    }
    Status s = writePending();
    if (s) {
        ctx_.mainThread.call([&] {
            if (ctx_.progress) ctx_.progress->setPanelText(IndexPanel::Found, texts().packingMessage);
        });
        s = writer_->commit();
    }
    run.IndexWriting.store(false);
    if (!s) {
        fail(std::move(s));
        return;
    }
    finishFingerprints();
    // What the included folders held, for the next run's offline check.
    // Only a guard for later runs: without it they check that the folders
    // exist, as before, so a failure to write it does not fail this run.
    for (size_t i = 0; i < volumes_.size() && i < targetEntries_.size(); ++i) volumes_[i].entries = targetEntries_[i];
    (void)writeVolumeRecord(volumeRecordPath(ctx_.paths, current_.realName), volumes_);
    const int32_t totalMs = elapsedMs();  // packing included
    IndexFinish values;
    values.totalItems = clampToInt32(itemCount_);
    values.sizeDatabase = fileSizeProbe(packedFilePath(ctx_.paths, current_.realName));
    if (values.sizeDatabase < 0) values.sizeDatabase = 0;
    struct stat st {};
    values.lastUpdate = ::stat(writer_->entryListPath().c_str(), &st) == 0
                            ? dateTimeFromUnix(st.st_mtim.tv_sec)
                            : nowDateTime();
    IndexBatchInfo info{current_.title, current_.realName, itemCount_, totalSize_, totalMs, true, unreadable_,
                        unreadableSample_, false, {}};
    if (fingerprints_) {
        info.fingerprinting = true;
        info.fingerprints = fingerprints_->counts();
    }
    ctx_.mainThread.call([&] {
        values.timeIndex = durationText(totalMs);
        const DatabaseEntry* row = ctx_.catalogue.entry(current_.realName);
        if (row) {
            DateTime next = advanceSchedule(scheduleDueTime(row->StartDate, row->StartTime), row->Every,
                                            row->TimeEvery, nowDateTime());
            values.startDate = next;
            values.startTime = next;
            Status written = finishIndexEntry(ctx_.paths, ctx_.catalogue, current_.realName, values);
            if (!written && !failure_) failure_ = written;
        }
        if (IndexProgress* p = ctx_.progress) {
            p->setPanelText(IndexPanel::Found,
                            panelText(texts().foundWord, countText(static_cast<double>(itemCount_))));
            p->setPanelText(IndexPanel::Size, panelText(texts().sizeWord, sizeText(totalSize_)));
            p->setPanelText(IndexPanel::Time, panelText(texts().timeWord, values.timeIndex));
            p->setBusy(false);
        }
        if (ctx_.chooser) ManagerItemsNextGrid02(ctx_.catalogue, *ctx_.chooser);
        if (ctx_.progress) ctx_.progress->batchWritten(info);
    });
    std::lock_guard<std::mutex> lock(run.lock);
    run.BuildFile.clear();
}

}  // namespace mrv
