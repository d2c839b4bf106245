#pragma once
// Reading folders for the walk, on several threads at once.
//
// A folder's listing (getdents64, then statx of every entry relative to the
// open folder) is the walk's main cost, nearly all of it in the kernel.
// Helper threads (one per core besides the walking thread's) read ahead the
// folders the walk will reach, nearest first in walk order; whoever reads a
// folder also makes its subfolders' slots, so the helpers run ahead on their
// own instead of waiting for the walking thread to hand out work. The
// walking thread reports entries in walk order, so the order of the reports
// stays exactly the walk's; when its next folder is not ready it reads one
// itself (that folder, or the nearest waiting one while a helper finishes
// its next) rather than sleep. The helpers keep at most about 64000 entries
// read ahead (some 6 MB), then rest until half is taken; a folder of more
// than 65536 entries is never held whole: the walking thread reads it again
// entry by entry, so a huge flat folder costs no memory.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Text.h"
#include "indexing/FileDetails.h"

namespace mrv {

struct ListedEntry {
    uint32_t nameAt = 0, nameLength = 0;
    bool isFolder = false;
    uint32_t attributes = 0;
    int64_t size = 0;  // 0 for folders
    FileTime written, accessed, created;
    FileTime changed;  // the status change: with the inode, what tells a file rewritten in place
    uint64_t device = 0, inode = 0;
};

struct FolderListing {
    bool opened = false;  // false: the folder could not be opened
    int error = 0;        // why not (errno)
    bool tooLarge = false;  // more entries than a listing holds: read it entry by entry
    uint64_t device = 0;  // of the folder itself
    std::string names;    // the entries' name bytes, back to back
    std::vector<ListedEntry> entries;
    std::string_view name(const ListedEntry& e) const { return {names.data() + e.nameAt, e.nameLength}; }
};

// File-system name bytes appended as text.
void appendFsName(Text& out, std::string_view bytes);

inline constexpr size_t kMaxListingEntries = 65536;

// Reads a folder entry by entry ("." and ".." left out, links not followed;
// entries that vanish before their statx are left out), calling `entry` for
// each until it returns false. `path` ends with "/"; a target may be a link
// to a folder (`followLink`), a subfolder may not. Stops early when `stop` is
// set. The entries named in `mountPoints` are looked at with cached
// attributes only (a mount point of a network file system whose server may
// be gone). False when the folder cannot be opened (errno tells why);
// `device` gets its device.
bool forEachFolderEntry(const std::string& path, bool followLink, std::vector<char>& buffer,
                        const std::atomic<bool>& stop, uint64_t& device,
                        const std::function<bool(const ListedEntry&, std::string_view name)>& entry,
                        const std::vector<std::string>* mountPoints = nullptr);

// The whole listing, or `tooLarge` past `maxEntries`.
void listFolder(const std::string& path, bool followLink, FolderListing& out, std::vector<char>& buffer,
                const std::atomic<bool>& stop, size_t maxEntries = kMaxListingEntries,
                const std::vector<std::string>* mountPoints = nullptr);

// Which subfolders a walk descends into; asked by every reading thread, so
// an implementation must only read state that stays fixed during the walk.
class FolderPlan {
public:
    virtual ~FolderPlan() = default;
    // Whether the walk descends below a folder of this level at all.
    virtual bool descends(int level) const = 0;
    // Whether the walk enters this subfolder of a folder on `parentDevice`;
    // `location` is the subfolder's text path, ending with "/".
    virtual bool enters(const ListedEntry& e, uint64_t parentDevice, TextView location) const = 0;
    // Names of the mount points in a folder (path bytes ending with "/") to
    // look at with cached attributes only; null for none.
    virtual const std::vector<std::string>* mountPointsIn(const std::string& /*folderPath*/) const { return nullptr; }
};

// How many readers a walk wants: more while its reads wait for the disk,
// one fewer again (and no more added) when the last one added made fewer
// entries come a second. Judged once a window of reads.
class ReaderCount {
public:
    ReaderCount(int start, int most) : wanted_(start), most_(most) {}
    int wanted() const { return wanted_; }
    // A window's reads, how many of them waited, and the entries a second.
    int judge(unsigned reads, unsigned waits, double rate);
    // No reader can be added (no thread starts): none is tried again.
    void settle(int wanted) {
        wanted_ = wanted;
        settled_ = true;
    }

private:
    int wanted_;
    int most_;
    bool trying_ = false;   // the last window added a reader
    bool settled_ = false;  // none is added from now on
    double lastRate_ = 0;
};

class FolderPrefetch {
public:
    struct Slot;
    using SlotPtr = std::shared_ptr<Slot>;
    struct Slot {
        std::string path;  // file-system bytes, ending with "/"
        Text location;     // the same as text
        int level = 1;
        bool followLink = false;
        std::vector<uint32_t> order;  // place in the walk: compared like words
        enum State { Waiting, Walker, Helper, Read } state = Waiting;  // under the lock
        bool readAhead = false;  // read by a helper: counts toward the read-ahead bound
        bool outOfMemory = false;  // its reading ran out: the walk fails when it reaches it
        FolderListing listing;
        // The subfolders to walk, made from the listing by whoever read it.
        std::vector<SlotPtr> children;
    };

    FolderPrefetch(const FolderPlan& plan, const std::atomic<bool>& stop, size_t maxListing = kMaxListingEntries);
    ~FolderPrefetch();
    FolderPrefetch(const FolderPrefetch&) = delete;
    FolderPrefetch& operator=(const FolderPrefetch&) = delete;

    // The listing of a folder the walk has reached, with its children made:
    // read on this thread unless a helper has started it (then waits for it).
    FolderListing& take(Slot& slot, std::vector<char>& buffer);
    // The children of a folder read entry by entry (too large to hold).
    void offer(Slot& parent, std::vector<SlotPtr> children);
    // A child slot of `parent` for the subfolder `name`.
    static SlotPtr child(const Slot& parent, std::string_view name, TextView location, uint32_t index);
    // The walk is done with a slot's listing: frees it.
    void release(Slot& slot);
    // Ends the helpers (also when the walk stops early).
    void shutDown();

private:
    struct WalkOrder {
        bool operator()(const SlotPtr& a, const SlotPtr& b) const { return a->order < b->order; }
    };
    void read(Slot& slot, std::vector<char>& buffer);
    // Gives a claimed slot a spare listing's memory; under the lock.
    void lendListing(Slot& slot);
    // Claims and reads the nearest waiting folder; called and returns locked.
    void readNextAhead(std::unique_lock<std::mutex>& g, std::vector<char>& buffer);
    void helperLoop(int number);
    // Reads a slot, then tells how the read went; not under the lock.
    void readTimed(Slot& slot, std::vector<char>& buffer);
    // Whether the last reads waited for the disk: then one more reader is
    // tried (under the lock).
    void noteRead(bool waited, size_t entries);
    // Starts helper number helpers_.size(); false when no thread can start.
    bool startHelper();

    const FolderPlan& plan_;
    const std::atomic<bool>& stop_;
    const size_t maxListing_;
    std::mutex lock_;
    std::condition_variable walkerWake_, helperWake_;
    std::set<SlotPtr, WalkOrder> ahead_;  // folders made and not yet claimed, nearest first
    size_t readAhead_ = 0;                // entries read by the helpers and not yet taken
    bool closing_ = false;
    bool full_ = false;  // read ahead as far as allowed: rest until the walk catches up
    bool walkerWaiting_ = false;
    int helpersWaiting_ = 0;
    std::vector<std::thread> helpers_;
    std::vector<FolderListing> spare_;  // released listings, memory kept
    // Readers for a disk that makes them wait: helpers numbered `wanted_`
    // and up rest. The reads since the last judgement, how many of them
    // waited, the entries they brought, and since when.
    ReaderCount readers_{1, 1};
    int wanted_ = 0;  // readers_.wanted(), helpers the walking thread's own reading aside
    unsigned reads_ = 0, waits_ = 0;
    size_t entriesRead_ = 0;
    std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
};

}  // namespace mrv
