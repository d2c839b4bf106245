#include "indexing/FindFileIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <thread>

#include "indexing/MaskMatch.h"

namespace mrv {

namespace {

// Folders deeper than this are read through their full path instead of an
// open parent descriptor, so a very deep tree cannot run out of descriptors.
constexpr int kMaxHeldFolders = 64;
// One getdents64 call fills up to this many bytes of entries (about 1500
// typical names): few calls per folder without a large buffer per level.
constexpr size_t kListingBuffer = 64 * 1024;

constexpr unsigned kStatxMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_ATIME |
                                STATX_CTIME | STATX_BTIME;
// Never trigger an automount just by listing its mount point.
constexpr int kStatxFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT;
constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct linux_dirent64_view {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

const char* const kPseudoTypes[] = {
    "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "tracefs", "debugfs", "securityfs",
    "pstore", "bpf", "configfs", "fusectl", "mqueue", "hugetlbfs", "binfmt_misc", "autofs", "nsfs",
};

bool isPseudoType(const std::string& type) {
    for (const char* t : kPseudoTypes)
        if (type == t) return true;
    return false;
}

class FdCloser {
public:
    explicit FdCloser(int& fd) : fd_(fd) {}
    ~FdCloser() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int& fd_;
};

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

uint64_t deviceOf(const struct statx& st) { return makedev(st.stx_dev_major, st.stx_dev_minor); }

FileTime fileTime(const struct statx_timestamp& t) { return FileTime{t.tv_sec, t.tv_nsec}; }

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
        for (const WalkTarget& target : targets_) {
            if (stop_.load()) break;
            walkTarget(target);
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

void FindFileIndex::walkTarget(const WalkTarget& target) {
    location_ = target.folder;
    path_ = toFsName(target.folder);
    if (pruned(location_)) return;
    // The target itself may be a link to a folder: the user named it.
    int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    struct statx st {};
    uint64_t device = 0;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE, &st) == 0) device = deviceOf(st);
    visit(fd, device, 1, target);
}

void FindFileIndex::visit(int fd, uint64_t device, int level, const WalkTarget& target) {
    FdCloser closer(fd);
    if (stop_.load()) return;
    const bool listEntries = level >= target.minLevel;
    const bool descend = target.subfolders && (target.maxLevel == 0 || level < target.maxLevel);
    const size_t depth = static_cast<size_t>(level);
    while (levels_.size() <= depth) levels_.emplace_back();
    auto& subfolders = levels_[depth];
    subfolders.clear();

    FileDetails details;
    details.Location = location_;
    for (;;) {
        long got = ::syscall(SYS_getdents64, fd, buffer_.data(), buffer_.size());
        if (got <= 0) break;  // end, or a folder that cannot be listed (further)
        for (long at = 0; at < got;) {
            auto* d = reinterpret_cast<linux_dirent64_view*>(buffer_.data() + at);
            at += d->d_reclen;
            const char* rawName = d->d_name;
            if (rawName[0] == '.' && (rawName[1] == 0 || (rawName[1] == '.' && rawName[2] == 0))) continue;
            if (stop_.load()) return;
            struct statx st {};
            if (::statx(fd, rawName, kStatxFlags, kStatxMask, &st) != 0) continue;  // vanished, or no access
            const bool isFolder = S_ISDIR(st.stx_mode);
            std::string_view nameBytes(rawName);
            if (listEntries) {
                name_.clear();
                appendFsName(name_, nameBytes);
                if (!excluded(name_)) {
                    uint32_t attributes = isFolder ? uint32_t{AttrDirectory} : 0u;
                    if (S_ISREG(st.stx_mode)) attributes |= AttrArchive;
                    if (S_ISLNK(st.stx_mode)) attributes |= AttrReparsePoint;
                    if (rawName[0] == '.') attributes |= AttrHidden;
                    if ((st.stx_mode & S_IWUSR) == 0) attributes |= AttrReadOnly;
                    details.Name = name_;
                    details.Attributes = attributes;
                    // A folder's size is the block size of its listing on
                    // Linux: it must not reach the index or the totals.
                    details.Size = isFolder ? 0 : static_cast<int64_t>(st.stx_size);
                    details.Written = fileTime(st.stx_mtime);
                    details.Accessed = fileTime(st.stx_atime);
                    details.Created = (st.stx_mask & STATX_BTIME) ? fileTime(st.stx_btime) : fileTime(st.stx_ctime);
                    std::lock_guard<std::mutex> lock(eventLock_);
                    if (stop_.load()) return;
                    events_.OnFileMatch(details);
                }
            }
            if (isFolder && descend) subfolders.emplace_back(nameBytes, deviceOf(st));
        }
    }
    if (!descend || subfolders.empty()) return;

    if (level >= kMaxHeldFolders) {
        ::close(fd);
        fd = -1;
    }
    const size_t pathLength = path_.size(), locationLength = location_.size();
    for (size_t i = 0; i < levels_[depth].size(); ++i) {
        if (stop_.load()) return;
        const auto& [name, subDevice] = levels_[depth][i];
        if (subDevice != device && pseudoFileSystem(subDevice)) continue;
        path_.append(name);
        path_.push_back('/');
        appendFsName(location_, name);
        location_.push_back(u'/');
        if (!pruned(location_)) {
            int child = fd >= 0 ? ::openat(fd, name.c_str(), kOpenFolder) : ::open(path_.c_str(), kOpenFolder);
            if (child >= 0) visit(child, subDevice, level + 1, target);
        }
        path_.resize(pathLength);
        location_.resize(locationLength);
    }
}

}  // namespace mrv
