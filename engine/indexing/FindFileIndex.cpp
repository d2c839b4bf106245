/*
 * Runs the directory walk of an index run: Execute takes each target in order, and visit lists one
 * folder through the FolderPrefetch, reports its entries under eventLock_, then recurses into the
 * subfolders gathered for it. descends, enters and mountPointsIn answer the reading threads from
 * state fixed before the walk: the target, the prune prefixes, and the boundary mounts that
 * loadMounts fills. Abort runs on another thread: it sets stop_, takes eventLock_ to wait out a
 * report under way, and raises OnSearchAbort, which Execute waits for before OnSearchFinish.
 */
#include "indexing/FindFileIndex.h"

#include <sys/sysmacros.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <thread>

#include "indexing/FolderListing.h"
#include "indexing/MaskMatch.h"

namespace mrv {

namespace {

// One getdents64 call fills up to this many bytes of entries (about 1500
// typical names): few calls per folder.
constexpr size_t kListingBuffer = 64 * 1024;

}  // namespace

// Replaces the whole target list; setPlaces adjusts only the targets present when it runs, so it
// must come after this.
void FindFileIndex::setLocation(TextView location, TextView currentFolder) {
    targets_ = parseWalkLocation(location, currentFolder);
}

// A moved target is read from its new place (walkFrom), while walkTarget still reports its entries
// under target.folder.
void FindFileIndex::setPlaces(const DiskPlaces& places) {
    for (WalkTarget& t : targets_)
        if (const FolderMove* m = places.moveOf(t.folder)) t.walkFrom = m->now;
}

void FindFileIndex::setExclusionMasks(std::vector<Text> masks) {
    masks_ = std::move(masks);
    // Cleared before the early return below, so a single ">" mask leaves nothing pruned.
    prunePrefixes_.clear();
    // A folder's whole content is left out by a mask "<folder>/*.*" (every
    // entry below it has a "." after the folder, appended when its name has
    // none). Only sure when no mask can let an entry pass again.
    for (const Text& m : masks_)
        if (!m.empty() && m[0] == u'>') return;
    for (const Text& m : masks_) {
        TextView v = m;
        if (!v.empty() && v[0] == u'<') v.remove_prefix(1);
        if (v.size() < 4 || v.substr(v.size() - 4) != u"/*.*") continue;
        TextView folder = v.substr(0, v.size() - 3);  // with its "/"
        if (folder.find_first_of(u"*?") != TextView::npos) continue;
        prunePrefixes_.emplace_back(folder);
    }
}

// Thanks to the trailing "/", prefix "/home/a/" matches "/home/a/" and "/home/a/b/" but not
// "/home/ab/".
bool FindFileIndex::pruned(TextView folderPath) const {
    for (const Text& p : prunePrefixes_)
        if (folderPath.size() >= p.size() && folderPath.substr(0, p.size()) == p) return true;
    return false;
}

bool FindFileIndex::excluded(TextView name) {
    if (masks_.empty()) return false;
    fullPath_.assign(location_);
    fullPath_.append(name);
    if (name.find(u'.') == TextView::npos) fullPath_.push_back(u'.');
    for (const Text& m : masks_) {
        TextView mask = m;
        if (!mask.empty() && mask[0] == u'>') {
            if (maskMatch(fullPath_, mask.substr(1))) return false;
            continue;
        }
        if (!mask.empty() && mask[0] == u'<') mask.remove_prefix(1);
        if (maskMatch(fullPath_, mask)) return true;
    }
    return false;
}

// Example: a removable mount at "/media/usb" records its device and adds "usb" under the key
// "/media/". "/" has no parent folder to list it in, so only its device is kept.
void FindFileIndex::loadMounts() {
    boundaryDevices_.clear();
    boundaryNames_.clear();
    const MountTable mounts = mounts_ ? mounts_() : MountTable::current();
    for (const MountEntry& m : mounts.entries()) {
        const MountKind kind = mountKind(m.type);
        const bool boundary = kind == MountKind::Pseudo || kind == MountKind::Network ||
                              (kind == MountKind::Disk && (removable_ ? removable_(m) : isRemovableSource(m.source)));
        if (!boundary) continue;
        boundaryDevices_.insert(m.device);
        if (m.point == "/") continue;
        const size_t slash = m.point.find_last_of('/');
        boundaryNames_[m.point.substr(0, slash + 1)].push_back(m.point.substr(slash + 1));
    }
}

void FindFileIndex::Execute() {
    bool expected = false;
    // Only one walk at a time: a second caller finds running_ true and returns at once.
    if (!running_.compare_exchange_strong(expected, true)) return;
    stop_.store(false);
    abortRequested_.store(false);
    {
        std::lock_guard<std::mutex> g(abortLock_);
        abortDone_ = false;
    }
    buffer_.resize(kListingBuffer);
    std::exception_ptr failure;
    // Any exception is caught so OnSearchFinish still runs; it is rethrown at the end.
    try {
        loadMounts();
        events_.OnSearchBegin();
        FolderPrefetch prefetch(*this, stop_, listingLimit_);
        for (size_t i = 0; i < targets_.size(); ++i) {
            if (stop_.load()) break;
            walkTarget(prefetch, targets_[i], static_cast<uint32_t>(i));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Keeps the documented order: OnSearchFinish never starts before the aborting thread's
    // OnSearchAbort has returned.
    if (abortRequested_.load()) {
        // The abort's own event comes first; it runs on the aborting thread.
        std::unique_lock<std::mutex> g(abortLock_);
        abortRaised_.wait(g, [this] { return abortDone_; });
    }
    // Set before OnSearchFinish so its handler can ask walkFailed().
    walkFailed_.store(failure != nullptr);
    try {
        events_.OnSearchFinish();
    } catch (...) {
        // The walk's own failure wins over one thrown by the finish handler.
        if (!failure) failure = std::current_exception();
    }
    running_.store(false);
    if (failure) std::rethrow_exception(failure);
}

void FindFileIndex::Abort(const std::function<void()>& whileWaiting) {
    if (!running_.load()) return;
    // exchange lets only the first Abort of a walk go on.
    if (abortRequested_.exchange(true)) return;
    stop_.store(true);
    if (whileWaiting) {
        // Polling lets the caller serve what a blocked OnFileMatch handler may be waiting for; a
        // plain lock here could deadlock.
        while (!eventLock_.try_lock()) {
            whileWaiting();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } else {
        eventLock_.lock();
    }
    // The destructor runs even if OnSearchAbort throws, so the lock is freed and Execute's wait
    // always ends.
    struct Done {
        FindFileIndex& walk;
        ~Done() {
            walk.eventLock_.unlock();
            {
                std::lock_guard<std::mutex> g(walk.abortLock_);
                walk.abortDone_ = true;
            }
            walk.abortRaised_.notify_all();
        }
    } done{*this};
    events_.OnSearchAbort();
}

bool FindFileIndex::descends(int level) const {
    // maxLevel 0 means no limit. With maxLevel 2, folders at levels 0 and 1 descend, so level 2 is
    // listed but not left.
    return current_->subfolders && (current_->maxLevel == 0 || level < current_->maxLevel);
}

bool FindFileIndex::enters(const ListedEntry& e, uint64_t parentDevice, TextView location) const {
    // A boundary device is refused only when crossing into it; a target inside such a mount shares
    // its parent's device and is walked.
    if (e.device != parentDevice && boundaryDevices_.count(e.device)) return false;
    return !pruned(location);
}

const std::vector<std::string>* FindFileIndex::mountPointsIn(const std::string& folderPath) const {
    if (boundaryNames_.empty()) return nullptr;
    const auto it = boundaryNames_.find(folderPath);
    return it == boundaryNames_.end() ? nullptr : &it->second;
}

void FindFileIndex::walkTarget(FolderPrefetch& prefetch, const WalkTarget& target, uint32_t index) {
    if (pruned(target.folder)) return;
    current_ = &target;
    currentIndex_ = index;
    FolderPrefetch::Slot root;
    // Reads the moved place when one is set, but reports every entry under the folder as typed.
    root.path = toFsName(target.walkFrom.empty() ? target.folder : target.walkFrom);
    root.location = target.folder;
    root.followLink = true;  // the target itself may be a link to a folder: the user named it
    root.order = {index};
    visit(prefetch, root);
}

bool FindFileIndex::report(const ListedEntry& e, std::string_view name, FileDetails& details) {
    if (stop_.load()) return false;
    name_.clear();
    appendFsName(name_, name);
    // An excluded entry returns true: it is only skipped, and the walk goes on.
    if (excluded(name_)) return true;
    details.Name = name_;
    details.RawName = name;
    details.Attributes = e.attributes;
    details.Size = e.size;
    details.Written = e.written;
    details.Accessed = e.accessed;
    details.Created = e.created;
    details.Changed = e.changed;
    details.Device = e.device;
    details.Inode = e.inode;
    if (stop_.load()) return false;  // checked again under the lock: no report after an abort
    events_.OnFileMatch(details);
    return true;
}

void FindFileIndex::visit(FolderPrefetch& prefetch, FolderPrefetch::Slot& slot) {
    if (stop_.load()) return;
    const FolderListing& listing = prefetch.take(slot, buffer_);
    if (!listing.opened) {
        std::lock_guard<std::mutex> reporting(eventLock_);
        if (!stop_.load()) events_.OnFolderUnreadable(slot.location, listing.error);
        return;
    }
    location_ = slot.location;
    // Folders above minLevel are still descended, just not reported.
    const bool listEntries = slot.level >= current_->minLevel;

    FileDetails details;
    details.Location = location_;
    // The lock is held for a folder's reports, not taken per entry; an
    // abort still waits for no more than the report under way, since each
    // report first looks at the stop mark.
    std::unique_lock<std::mutex> reporting(eventLock_);
    if (!listing.tooLarge) {
        if (listEntries)
            for (const ListedEntry& e : listing.entries)
                if (!report(e, listing.name(e), details)) return;
        prefetch.release(slot);
    } else {
        // Read again entry by entry; the subfolders are kept from this pass.
        prefetch.release(slot);
        const bool descend = descends(slot.level);
        std::vector<FolderPrefetch::SlotPtr> children;
        uint64_t device = 0;
        Text location;
        auto take = [&](const ListedEntry& e, std::string_view name) {
            if (listEntries && !report(e, name, details)) return false;
            if (e.isFolder && descend) {
                location.assign(slot.location);
                appendFsName(location, name);
                location.push_back(u'/');
                if (enters(e, device, location))
                    children.push_back(FolderPrefetch::child(slot, name, location,
                                                             static_cast<uint32_t>(children.size())));
            }
            return !stop_.load();
        };
        if (!forEachFolderEntry(slot.path, slot.followLink, buffer_, stop_, device, take,
                                mountPointsIn(slot.path)))
            return;
        if (stop_.load()) return;
        prefetch.offer(slot, std::move(children));
    }
    // Freed before descending, so an Abort can take the lock between folders.
    reporting.unlock();
    for (FolderPrefetch::SlotPtr& child : slot.children) {
        if (stop_.load()) return;
        visit(prefetch, *child);
        // Each subtree is dropped once walked, so memory follows the current path rather than the
        // whole tree.
        child.reset();
    }
}

}  // namespace mrv
