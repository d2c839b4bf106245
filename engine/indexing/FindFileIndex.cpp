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

const char* const kPseudoTypes[] = {
    "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "tracefs", "debugfs", "securityfs",
    "pstore", "bpf", "configfs", "fusectl", "mqueue", "hugetlbfs", "binfmt_misc", "autofs", "nsfs",
};

bool isPseudoType(const std::string& type) {
    for (const char* t : kPseudoTypes)
        if (type == t) return true;
    return false;
}

// File-system bytes to text, without a temporary for the usual ASCII names.
void appendFsName(Text& out, std::string_view bytes) {
    for (unsigned char c : bytes) {
        if (c >= 0x80) {
            out += fromFsName(bytes);
            return;
        }
    }
    size_t at = out.size();
    out.resize(at + bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) out[at + i] = static_cast<unsigned char>(bytes[i]);
}

}  // namespace

void FindFileIndex::setLocation(TextView location, TextView currentFolder) {
    targets_ = parseWalkLocation(location, currentFolder);
}

void FindFileIndex::setExclusionMasks(std::vector<Text> masks) {
    masks_ = std::move(masks);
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

void FindFileIndex::loadMountTypes() {
    pseudoByDevice_.clear();
    // Lines: "id parent major:minor root mountpoint options [tags] - fstype source ..."
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, dev;
        fields >> id >> parent >> dev;
        size_t colon = dev.find(':');
        size_t dash = line.find(" - ");
        if (colon == std::string::npos || dash == std::string::npos) continue;
        std::istringstream tail(line.substr(dash + 3));
        std::string type;
        tail >> type;
        unsigned major = 0, minor = 0;
        try {
            major = static_cast<unsigned>(std::stoul(dev.substr(0, colon)));
            minor = static_cast<unsigned>(std::stoul(dev.substr(colon + 1)));
        } catch (...) {
            continue;
        }
        bool pseudo = isPseudoType(type);
        auto [it, added] = pseudoByDevice_.emplace(makedev(major, minor), pseudo);
        if (!added) it->second = it->second || pseudo;
    }
}

bool FindFileIndex::pseudoFileSystem(uint64_t device) const {
    auto it = pseudoByDevice_.find(device);
    return it != pseudoByDevice_.end() && it->second;
}

void FindFileIndex::Execute() {
    bool expected = false;
    if (!running_.compare_exchange_strong(expected, true)) return;
    stop_.store(false);
    abortRequested_.store(false);
    {
        std::lock_guard<std::mutex> g(abortLock_);
        abortDone_ = false;
    }
    buffer_.resize(kListingBuffer);
    std::exception_ptr failure;
    try {
        loadMountTypes();
        events_.OnSearchBegin();
        FolderPrefetch prefetch(stop_, listingLimit_);
        for (const WalkTarget& target : targets_) {
            if (stop_.load()) break;
            walkTarget(prefetch, target);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (abortRequested_.load()) {
        // The abort's own event comes first; it runs on the aborting thread.
        std::unique_lock<std::mutex> g(abortLock_);
        abortRaised_.wait(g, [this] { return abortDone_; });
    }
    try {
        events_.OnSearchFinish();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    running_.store(false);
    if (failure) std::rethrow_exception(failure);
}

void FindFileIndex::Abort(const std::function<void()>& whileWaiting) {
    if (!running_.load()) return;
    if (abortRequested_.exchange(true)) return;
    stop_.store(true);
    if (whileWaiting) {
        while (!eventLock_.try_lock()) {
            whileWaiting();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } else {
        eventLock_.lock();
    }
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

void FindFileIndex::walkTarget(FolderPrefetch& prefetch, const WalkTarget& target) {
    location_ = target.folder;
    path_ = toFsName(target.folder);
    if (pruned(location_)) return;
    FolderPrefetch::Slot root;
    root.path = path_;
    root.followLink = true;  // the target itself may be a link to a folder: the user named it
    visit(prefetch, root, 1, target);
}

bool FindFileIndex::report(const ListedEntry& e, std::string_view name, FileDetails& details) {
    if (stop_.load()) return false;
    name_.clear();
    appendFsName(name_, name);
    if (excluded(name_)) return true;
    details.Name = name_;
    details.Attributes = e.attributes;
    details.Size = e.size;
    details.Written = e.written;
    details.Accessed = e.accessed;
    details.Created = e.created;
    std::lock_guard<std::mutex> lock(eventLock_);
    if (stop_.load()) return false;
    events_.OnFileMatch(details);
    return true;
}

void FindFileIndex::visit(FolderPrefetch& prefetch, FolderPrefetch::Slot& slot, int level, const WalkTarget& target) {
    if (stop_.load()) return;
    const FolderListing& listing = prefetch.take(slot, buffer_);
    if (!listing.opened) return;
    const bool listEntries = level >= target.minLevel;
    const bool descend = target.subfolders && (target.maxLevel == 0 || level < target.maxLevel);

    FileDetails details;
    details.Location = location_;
    // The subfolders to walk (name bytes, device), in listing order.
    std::vector<std::pair<std::string, uint64_t>> subfolders;
    uint64_t device = listing.device;
    auto take = [&](const ListedEntry& e, std::string_view name) {
        if (listEntries && !report(e, name, details)) return false;
        if (e.isFolder && descend && !(e.device != device && pseudoFileSystem(e.device)))
            subfolders.emplace_back(name, e.device);
        return !stop_.load();
    };
    if (!listing.tooLarge) {
        for (const ListedEntry& e : listing.entries)
            if (!take(e, listing.name(e))) return;
        prefetch.release(slot);
    } else {
        prefetch.release(slot);
        if (!forEachFolderEntry(slot.path, slot.followLink, buffer_, stop_, device, take)) return;
    }
    if (!descend || stop_.load()) return;

    // All subfolders but the first go to the helper to read ahead.
    std::vector<FolderPrefetch::SlotPtr> children;
    std::vector<const std::string*> names;
    const size_t pathLength = path_.size(), locationLength = location_.size();
    for (const auto& [name, subDevice] : subfolders) {
        appendFsName(location_, name);
        location_.push_back(u'/');
        bool skip = pruned(location_);
        location_.resize(locationLength);
        if (skip) continue;
        auto child = std::make_shared<FolderPrefetch::Slot>();
        child->path.reserve(pathLength + name.size() + 1);
        child->path.append(path_).append(name).push_back('/');
        children.push_back(std::move(child));
        names.push_back(&name);
    }
    if (children.size() > 1) prefetch.offer({children.begin() + 1, children.end()});
    for (size_t i = 0; i < children.size(); ++i) {
        if (stop_.load()) return;
        path_.append(*names[i]).push_back('/');
        appendFsName(location_, *names[i]);
        location_.push_back(u'/');
        visit(prefetch, *children[i], level + 1, target);
        children[i].reset();
        path_.resize(pathLength);
        location_.resize(locationLength);
    }
}

}  // namespace mrv
