#include "indexing/FolderListing.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace mrv {
namespace {

constexpr unsigned kStatxMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_ATIME |
                                STATX_CTIME | STATX_BTIME | STATX_INO;
// Never trigger an automount just by listing its mount point.
constexpr int kStatxFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT;
// How far the helpers may read ahead, in entries (about 100 bytes each).
// Once there, they rest until the walk has taken half of it: resuming at
// every folder taken would wake them some 30000 times per million entries.
constexpr size_t kMaxReadAhead = 64000;
constexpr size_t kResumeReadAhead = kMaxReadAhead / 2;
// Listings kept for reuse, and the largest kept (in entries).
constexpr size_t kSpareListings = 64;
constexpr size_t kRecycledEntries = 4096;
// Readers in all when folders come from the disk rather than from memory:
// each waits for its own reads, and a disk (or the host of a virtual one)
// serves several at once. A cold million-entry walk here: 5.1 s with one
// helper, 3.6 s with three, 3.1 s with six.
constexpr int kMostHelpers = 6;
// Reads judged at a time: enough that one large folder does not decide.
constexpr unsigned kJudgedReads = 256;

// The voluntary switches of the calling thread so far: a read that made one
// waited (for the disk, as a rule); one that was only preempted made none.
long voluntarySwitches() {
    struct rusage use {};
    return ::getrusage(RUSAGE_THREAD, &use) == 0 ? use.ru_nvcsw : 0;
}

struct linux_dirent64_view {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

FileTime fileTime(const struct statx_timestamp& t) { return FileTime{t.tv_sec, t.tv_nsec}; }
uint64_t deviceOf(const struct statx& st) { return makedev(st.stx_dev_major, st.stx_dev_minor); }

}  // namespace

void appendFsName(Text& out, std::string_view bytes) {
    // Without a temporary for the usual printable ASCII names.
    for (unsigned char c : bytes) {
        if (c >= 0x7F || c < 0x20) {
            out += fromFsName(bytes);
            return;
        }
    }
    size_t at = out.size();
    out.resize(at + bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) out[at + i] = static_cast<unsigned char>(bytes[i]);
}

bool forEachFolderEntry(const std::string& path, bool followLink, std::vector<char>& buffer,
                        const std::atomic<bool>& stop, uint64_t& device,
                        const std::function<bool(const ListedEntry&, std::string_view name)>& entry,
                        const std::vector<std::string>* mountPoints) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) return false;
    struct statx self {};
    device = ::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE, &self) == 0 ? deviceOf(self) : 0;
    bool going = true;
    while (going && !stop.load(std::memory_order_relaxed)) {
        long got = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
        if (got <= 0) break;  // end, or a folder that cannot be listed (further)
        for (long at = 0; going && at < got;) {
            auto* d = reinterpret_cast<linux_dirent64_view*>(buffer.data() + at);
            at += d->d_reclen;
            const char* rawName = d->d_name;
            if (rawName[0] == '.' && (rawName[1] == 0 || (rawName[1] == '.' && rawName[2] == 0))) continue;
            if (stop.load(std::memory_order_relaxed)) break;
            struct statx st {};
            const bool cachedOnly =
                mountPoints && std::find(mountPoints->begin(), mountPoints->end(), rawName) != mountPoints->end();
            if (::statx(fd, rawName, kStatxFlags | (cachedOnly ? AT_STATX_DONT_SYNC : 0), kStatxMask, &st) != 0)
                continue;  // vanished, or no access
            ListedEntry e;
            e.isFolder = S_ISDIR(st.stx_mode);
            e.attributes = e.isFolder ? uint32_t{AttrDirectory} : 0u;
            if (S_ISREG(st.stx_mode)) e.attributes |= AttrArchive;
            if (S_ISLNK(st.stx_mode)) e.attributes |= AttrReparsePoint;
            if (rawName[0] == '.') e.attributes |= AttrHidden;
            if ((st.stx_mode & S_IWUSR) == 0) e.attributes |= AttrReadOnly;
            // A folder's size is the block size of its listing on Linux: it
            // must not reach the index or the totals.
            e.size = e.isFolder ? 0 : static_cast<int64_t>(st.stx_size);
            e.written = fileTime(st.stx_mtime);
            e.accessed = fileTime(st.stx_atime);
            e.created = (st.stx_mask & STATX_BTIME) ? fileTime(st.stx_btime) : fileTime(st.stx_ctime);
            e.changed = fileTime(st.stx_ctime);
            e.device = deviceOf(st);
            e.inode = st.stx_ino;
            going = entry(e, rawName);
        }
    }
    ::close(fd);
    return true;
}

void listFolder(const std::string& path, bool followLink, FolderListing& out, std::vector<char>& buffer,
                const std::atomic<bool>& stop, size_t maxEntries, const std::vector<std::string>* mountPoints) {
    // Cleared, not replaced: a recycled listing keeps its memory.
    out.opened = out.tooLarge = false;
    out.error = 0;
    out.device = 0;
    out.names.clear();
    out.entries.clear();
    out.opened = forEachFolderEntry(path, followLink, buffer, stop, out.device,
                                    [&out, maxEntries](const ListedEntry& entry, std::string_view name) {
                                        if (out.entries.size() >= maxEntries) {
                                            out.tooLarge = true;
                                            return false;
                                        }
                                        ListedEntry e = entry;
                                        e.nameAt = static_cast<uint32_t>(out.names.size());
                                        e.nameLength = static_cast<uint32_t>(name.size());
                                        out.names.append(name);
                                        out.entries.push_back(e);
                                        return true;
                                    },
                                    mountPoints);
    if (!out.opened) out.error = errno;
    if (out.tooLarge) {
        out.names = std::string();
        out.entries = std::vector<ListedEntry>();
    }
}

FolderPrefetch::FolderPrefetch(const FolderPlan& plan, const std::atomic<bool>& stop, size_t maxListing)
    : plan_(plan), stop_(stop), maxListing_(maxListing) {
    // One helper per core besides the walking thread's, at most three: on
    // two cores a second helper only adds switching (2.4 s of CPU against
    // 2.2 s for a million entries, no sooner done), and the walking thread
    // reads too whenever its next folder is not ready.
    // More join while reads wait for the disk (noteRead).
    unsigned cores = std::thread::hardware_concurrency();
    readers_ = ReaderCount(cores <= 2 ? 1 : static_cast<int>(std::min(cores - 1, 3u)), kMostHelpers);
    wanted_ = readers_.wanted();
    // Helpers only read ahead: when no thread can start (no memory for its
    // stack) the walk reads every folder itself.
    helpers_.reserve(static_cast<size_t>(kMostHelpers));
    std::lock_guard<std::mutex> g(lock_);
    while (static_cast<int>(helpers_.size()) < wanted_ && startHelper()) {
    }
}

bool FolderPrefetch::startHelper() {
    const int number = static_cast<int>(helpers_.size());
    try {
        helpers_.emplace_back([this, number] { helperLoop(number); });
        return true;
    } catch (const std::system_error&) {
        readers_.settle(number);
        wanted_ = number;
        return false;
    }
}

void FolderPrefetch::readTimed(Slot& slot, std::vector<char>& buffer) {
    const long before = voluntarySwitches();
    read(slot, buffer);
    const bool waited = voluntarySwitches() != before;
    std::lock_guard<std::mutex> g(lock_);
    noteRead(waited, slot.listing.entries.size());
}

void FolderPrefetch::noteRead(bool waited, size_t entries) {
    ++reads_;
    waits_ += waited ? 1 : 0;
    entriesRead_ += entries;
    if (reads_ < kJudgedReads || closing_) return;
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - since_).count();
    const int before = wanted_;
    wanted_ = readers_.judge(reads_, waits_, seconds > 0 ? static_cast<double>(entriesRead_) / seconds : 0);
    while (static_cast<int>(helpers_.size()) < wanted_ && startHelper()) {
    }
    if (wanted_ > before && helpersWaiting_ > 0) helperWake_.notify_all();
    reads_ = waits_ = 0;
    entriesRead_ = 0;
    since_ = now;
}

int ReaderCount::judge(unsigned reads, unsigned waits, double rate) {
    // Windows differ by a fifth or so on their own (folders differ): only a
    // clear fall counts against the reader added last.
    if (trying_ && rate < lastRate_ * 0.75) {
        --wanted_;
        settled_ = true;
    }
    trying_ = false;
    // A quarter of the reads waited: the disk, not the processor, sets the
    // pace, and another reader's requests can be served meanwhile.
    if (!settled_ && reads > 0 && waits * 4 >= reads && wanted_ < most_) {
        ++wanted_;
        trying_ = true;
    }
    lastRate_ = rate;
    return wanted_;
}

FolderPrefetch::~FolderPrefetch() { shutDown(); }

void FolderPrefetch::shutDown() {
    {
        std::lock_guard<std::mutex> g(lock_);
        closing_ = true;
    }
    helperWake_.notify_all();
    for (std::thread& t : helpers_)
        if (t.joinable()) t.join();
    helpers_.clear();
}

FolderPrefetch::SlotPtr FolderPrefetch::child(const Slot& parent, std::string_view name, TextView location,
                                              uint32_t index) {
    auto c = std::make_shared<Slot>();
    c->path.reserve(parent.path.size() + name.size() + 1);
    c->path.append(parent.path).append(name).push_back('/');
    c->location.assign(location);
    c->level = parent.level + 1;
    c->order.reserve(parent.order.size() + 1);
    c->order = parent.order;
    c->order.push_back(index);
    return c;
}

// Lists a claimed slot and makes its children; not under the lock.
void FolderPrefetch::read(Slot& slot, std::vector<char>& buffer) {
    listFolder(slot.path, slot.followLink, slot.listing, buffer, stop_, maxListing_, plan_.mountPointsIn(slot.path));
    const FolderListing& listing = slot.listing;
    if (!listing.opened || listing.tooLarge || !plan_.descends(slot.level)) return;
    Text location;
    uint32_t index = 0;
    for (const ListedEntry& e : listing.entries) {
        if (!e.isFolder) continue;
        std::string_view name = listing.name(e);
        location.assign(slot.location);
        appendFsName(location, name);
        location.push_back(u'/');
        if (plan_.enters(e, listing.device, location)) slot.children.push_back(child(slot, name, location, index++));
    }
}

void FolderPrefetch::offer(Slot& parent, std::vector<SlotPtr> children) {
    parent.children = std::move(children);
    if (parent.children.empty()) return;
    bool wake;
    {
        std::lock_guard<std::mutex> g(lock_);
        ahead_.insert(parent.children.begin(), parent.children.end());
        wake = helpersWaiting_ > 0;
    }
    // Waking a thread costs a system call and a switch: only when one sleeps.
    if (wake) helperWake_.notify_all();
}

FolderListing& FolderPrefetch::take(Slot& slot, std::vector<char>& buffer) {
    std::unique_lock<std::mutex> g(lock_);
    if (slot.state == Slot::Waiting) {
        slot.state = Slot::Walker;
        ahead_.erase(std::shared_ptr<Slot>(std::shared_ptr<Slot>(), &slot));
        lendListing(slot);
        g.unlock();
        readTimed(slot, buffer);
        offer(slot, std::move(slot.children));
        g.lock();
        slot.state = Slot::Read;
        return slot.listing;
    }
    while (slot.state != Slot::Read) {
        // A helper is reading it. Rather than sleep, read the nearest folder
        // still waiting, as a helper would: the walk is bound by reading,
        // and a sleep and wake-up cost more than a small folder.
        if (!stop_.load() && !full_ && !ahead_.empty()) {
            readNextAhead(g, buffer);
            continue;
        }
        walkerWaiting_ = true;
        walkerWake_.wait(g);
        walkerWaiting_ = false;
    }
    if (slot.outOfMemory) throw std::bad_alloc();  // the walk must not go on without this folder
    if (slot.readAhead) {
        readAhead_ -= slot.listing.entries.size();
        slot.readAhead = false;
        if (full_ && readAhead_ <= kResumeReadAhead) {
            full_ = false;
            if (helpersWaiting_ > 0) {
                g.unlock();
                helperWake_.notify_all();
            }
        }
    }
    return slot.listing;
}

void FolderPrefetch::release(Slot& slot) {
    // Kept for another folder unless it grew large: saves the dozen
    // allocations a listing makes while it grows, per folder.
    if (slot.listing.entries.capacity() <= kRecycledEntries) {
        std::lock_guard<std::mutex> g(lock_);
        if (spare_.size() < kSpareListings) {
            spare_.push_back(std::move(slot.listing));
            slot.listing = FolderListing();
            return;
        }
    }
    slot.listing = FolderListing();
}

void FolderPrefetch::lendListing(Slot& slot) {
    if (spare_.empty()) return;
    slot.listing = std::move(spare_.back());
    spare_.pop_back();
}

void FolderPrefetch::readNextAhead(std::unique_lock<std::mutex>& g, std::vector<char>& buffer) {
    SlotPtr slot = *ahead_.begin();
    ahead_.erase(ahead_.begin());
    slot->state = Slot::Helper;
    lendListing(*slot);
    g.unlock();
    // A helper cannot hand an exception to the walk; the slot carries it.
    try {
        readTimed(*slot, buffer);
    } catch (const std::bad_alloc&) {
        slot->outOfMemory = true;
        slot->children.clear();
    }
    g.lock();
    try {
        ahead_.insert(slot->children.begin(), slot->children.end());
    } catch (const std::bad_alloc&) {
        // Not offered to the helpers: the walk reads those folders itself.
    }
    slot->state = Slot::Read;
    slot->readAhead = true;
    readAhead_ += slot->listing.entries.size();
    if (readAhead_ >= kMaxReadAhead) full_ = true;
    if (walkerWaiting_) walkerWake_.notify_one();
    // Resting helpers (numbered wanted_ and up) wait on the same variable:
    // with any, one woken might be one of them.
    if (helpersWaiting_ > 0 && !slot->children.empty()) {
        if (static_cast<int>(helpers_.size()) > wanted_)
            helperWake_.notify_all();
        else
            helperWake_.notify_one();
    }
}

void FolderPrefetch::helperLoop(int number) {
    std::vector<char> buffer;
    try {
        buffer.resize(64 * 1024);  // as the walking thread's
    } catch (const std::bad_alloc&) {
        return;  // out of memory: the walk goes on without this helper
    }
    std::unique_lock<std::mutex> g(lock_);
    for (;;) {
        auto ready = [&] {
            return closing_ || (!stop_.load() && !ahead_.empty() && !full_ && number < wanted_);
        };
        if (!ready()) {
            ++helpersWaiting_;
            helperWake_.wait(g, ready);
            --helpersWaiting_;
        }
        if (closing_) return;
        readNextAhead(g, buffer);
    }
}

}  // namespace mrv
