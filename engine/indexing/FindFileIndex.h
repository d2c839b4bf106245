#pragma once
// FindFileIndex: the directory walk behind an index run.
//
// For each target folder of the location (WalkTarget.h), in order, the walk
// reports every entry of a folder (in the order the file system lists them,
// "." and ".." left out) before it descends into that folder's subfolders,
// depth first. Each folder is listed once: its subfolders are remembered from
// that listing for the descent (FolderListing.h: helper threads read the
// later folders ahead; only a folder too large to hold may be read twice).
//
// - Symbolic links are entries (kind from the link itself) and are never
//   followed, so no walk can loop.
// - Mount points met below a target of pseudo file systems (proc, sysfs,
//   cgroup, ...), network file systems (nfs, cifs, sshfs, ...) and removable
//   media (USB, SD, optical) are reported as entries of their parent but not
//   descended; a target inside one is walked (the user named it). Such a
//   mount point is looked at with the kernel's cached attributes only, so a
//   dead server cannot stall the walk.
// - A folder that cannot be listed (no permission, vanished) is passed over;
//   OnFolderUnreadable tells which and why.
// - Exclusion masks are full-path masks (MaskMatch.h) tested in order against
//   Location + Name, with "." appended to a name that has none: a mask
//   starting with ">" lets the entry pass, any other (a leading "<" dropped)
//   leaves it out; the first mask that matches decides. Exclusion does not
//   change what is walked; a folder whose every descendant is excluded by a
//   mask "<folder>/*.*" is simply not read, which reports exactly the same.
//
// Events: OnSearchBegin before the first folder; OnFileMatch per reported
// entry (under the walk's lock); OnSearchFinish after the last folder, also
// after an abort or an error thrown by a handler (rethrown after it);
// OnSearchAbort once per abort, on the thread that asked for it, never while
// an OnFileMatch runs, and always before OnSearchFinish (so a host sees the
// cancel notice before whatever the finish shows).
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/MountTable.h"
#include "core/Text.h"
#include "indexing/FileDetails.h"
#include "indexing/FolderListing.h"
#include "indexing/DiskPlace.h"
#include "indexing/WalkTarget.h"

namespace mrv {

class FindFileEvents {
public:
    virtual ~FindFileEvents() = default;
    virtual void OnSearchBegin() {}
    virtual void OnFileMatch(const FileDetails& /*entry*/) {}
    virtual void OnSearchFinish() {}
    virtual void OnSearchAbort() {}
    // A folder could not be listed; `error` is its errno. On the walking
    // thread, under the walk's lock like OnFileMatch.
    virtual void OnFolderUnreadable(TextView /*folder*/, int /*error*/) {}
};

class FindFileIndex : private FolderPlan {
public:
    explicit FindFileIndex(FindFileEvents& events) : events_(events) {}
    FindFileIndex(const FindFileIndex&) = delete;
    FindFileIndex& operator=(const FindFileIndex&) = delete;

    // Settings; change them only while no walk runs.
    void setLocation(TextView location, TextView currentFolder = {});
    // Walks the targets whose disk is mounted elsewhere now at that place,
    // recording their entries under the folders as typed.
    void setPlaces(const DiskPlaces& places);
    void setTargets(std::vector<WalkTarget> targets) { targets_ = std::move(targets); }
    void setExclusionMasks(std::vector<Text> masks);
    const std::vector<WalkTarget>& targets() const { return targets_; }
    // Folders with more entries than this are not held in memory whole but
    // read entry by entry (FolderListing.h).
    void setListingLimit(size_t entries) { listingLimit_ = entries; }

    // Runs the whole walk on the calling thread. Does nothing while a walk
    // runs already.
    void Execute();

    // Asks the running walk to stop: sets the stop mark, waits until no
    // OnFileMatch runs, raises OnSearchAbort and returns without waiting for
    // the walk to end. Does nothing when no walk runs or it was aborted
    // already. `whileWaiting` is called while the walk's lock is busy: the
    // main thread passes its hand-over drain, since an OnFileMatch handler
    // may be waiting for it.
    void Abort(const std::function<void()>& whileWaiting = {});

    // From an event handler on the walking thread: end the walk at the next
    // check, without OnSearchAbort (a failed write, a stop noticed there).
    void stopWalk() { stop_.store(true); }

    bool running() const { return running_.load(); }
    // During OnSearchFinish: the walk ended by an exception (out of memory),
    // so what was reported is not the whole tree and must not be kept.
    bool walkFailed() const { return walkFailed_.load(); }
    // The current walk was asked to stop (it ends at its next check).
    bool stopRequested() const { return stop_.load(); }
    // The index in targets() of the target being walked (on the walking
    // thread, from an event handler).
    size_t currentTarget() const { return currentIndex_; }

    // The mounts the walk goes by; by default this machine's, read when the
    // walk begins. Tests give their own.
    void setMounts(std::function<MountTable()> mounts) { mounts_ = std::move(mounts); }
    void setRemovable(std::function<bool(const MountEntry&)> removable) { removable_ = std::move(removable); }

private:
    void walkTarget(FolderPrefetch& prefetch, const WalkTarget& target, uint32_t index);
    void visit(FolderPrefetch& prefetch, FolderPrefetch::Slot& slot);
    // FolderPlan: asked by the reading threads too; reads only what stays
    // fixed during the walk (the target, the masks' prefixes, the mounts).
    bool descends(int level) const override;
    bool enters(const ListedEntry& e, uint64_t parentDevice, TextView location) const override;
    const std::vector<std::string>* mountPointsIn(const std::string& folderPath) const override;
    bool excluded(TextView name);
    // Raises OnFileMatch for one entry unless a mask leaves it out; false
    // when the walk is to stop. The caller holds eventLock_.
    bool report(const ListedEntry& e, std::string_view name, FileDetails& details);
    bool pruned(TextView folderPath) const;
    void loadMounts();

    FindFileEvents& events_;
    std::vector<WalkTarget> targets_;
    std::vector<Text> masks_;
    std::vector<Text> prunePrefixes_;  // folders whose whole content the masks leave out
    size_t listingLimit_ = kMaxListingEntries;

    std::atomic<bool> running_{false};
    std::atomic<bool> walkFailed_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> abortRequested_{false};
    std::mutex eventLock_;
    std::mutex abortLock_;
    std::condition_variable abortRaised_;
    bool abortDone_ = false;  // under abortLock_

    const WalkTarget* current_ = nullptr;  // the target being walked
    size_t currentIndex_ = 0;
    // Walk state, on the walking thread only.
    Text location_;      // the current folder as text, ending with "/"
    Text name_;          // the entry being reported
    Text fullPath_;      // scratch for the mask test
    std::vector<char> buffer_;
    // Devices of pseudo, network and removable mounts: never entered from
    // another device. And the names of their mount points, by the folder
    // (path bytes ending with "/") that holds them.
    std::unordered_set<uint64_t> boundaryDevices_;
    std::unordered_map<std::string, std::vector<std::string>> boundaryNames_;
    std::function<MountTable()> mounts_;
    std::function<bool(const MountEntry&)> removable_;
};

}  // namespace mrv
