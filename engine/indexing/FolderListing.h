#pragma once
// Reading folders for the walk, on two threads at once.
//
// A folder's listing (getdents64, then statx of every entry relative to the
// open folder) is the walk's whole cost, nearly all of it in the kernel. The
// walking thread reads the folders in walk order; a helper thread reads ahead
// the folders the walk will reach later (the later subfolders of the folders
// already read, nearest first), so both cores list and stat while the order
// of the reports stays exactly the walk's. The helper keeps at most about
// 64000 entries read ahead (some 6 MB), then waits; a folder of more than
// 65536 entries is never held whole: the walking thread reads it again
// entry by entry, so a huge flat folder costs no memory.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "indexing/FileDetails.h"

namespace mrv {

struct ListedEntry {
    uint32_t nameAt = 0, nameLength = 0;
    bool isFolder = false;
    uint32_t attributes = 0;
    int64_t size = 0;  // 0 for folders
    FileTime written, accessed, created;
    uint64_t device = 0;
};

struct FolderListing {
    bool opened = false;  // false: the folder could not be opened
    bool tooLarge = false;  // more entries than a listing holds: read it entry by entry
    uint64_t device = 0;  // of the folder itself
    std::string names;    // the entries' name bytes, back to back
    std::vector<ListedEntry> entries;
    std::string_view name(const ListedEntry& e) const { return {names.data() + e.nameAt, e.nameLength}; }
};

inline constexpr size_t kMaxListingEntries = 65536;

// Reads a folder entry by entry ("." and ".." left out, links not followed;
// entries that vanish before their statx are left out), calling `entry` for
// each until it returns false. `path` ends with "/"; a target may be a link
// to a folder (`followLink`), a subfolder may not. Stops early when `stop` is
// set. False when the folder cannot be opened; `device` gets its device.
bool forEachFolderEntry(const std::string& path, bool followLink, std::vector<char>& buffer,
                        const std::atomic<bool>& stop, uint64_t& device,
                        const std::function<bool(const ListedEntry&, std::string_view name)>& entry);

// The whole listing, or `tooLarge` past `maxEntries`.
void listFolder(const std::string& path, bool followLink, FolderListing& out, std::vector<char>& buffer,
                const std::atomic<bool>& stop, size_t maxEntries = kMaxListingEntries);

class FolderPrefetch {
public:
    struct Slot {
        std::string path;
        bool followLink = false;
        enum State { Waiting, Walker, Helper, Read } state = Waiting;  // under the lock
        FolderListing listing;
    };
    using SlotPtr = std::shared_ptr<Slot>;

    explicit FolderPrefetch(const std::atomic<bool>& stop, size_t maxListing = kMaxListingEntries);
    ~FolderPrefetch();
    FolderPrefetch(const FolderPrefetch&) = delete;
    FolderPrefetch& operator=(const FolderPrefetch&) = delete;

    // Folders the walk reaches after the one it is in, in walk order: they go
    // before every folder offered earlier (those come later in the walk).
    void offer(const std::vector<SlotPtr>& later);
    // The listing of a folder the walk has reached: read on this thread unless
    // the helper has started it (then waits for it).
    FolderListing& take(Slot& slot, std::vector<char>& buffer);
    // The walk is done with a slot's listing: frees it.
    void release(Slot& slot);
    // Ends the helper (also when the walk stops early).
    void shutDown();

private:
    void helperLoop();

    const std::atomic<bool>& stop_;
    const size_t maxListing_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<SlotPtr> ahead_;  // folders not yet claimed, nearest first
    size_t readAhead_ = 0;       // entries read by the helper and not yet released
    bool closing_ = false;
    std::thread helper_;
};

}  // namespace mrv
