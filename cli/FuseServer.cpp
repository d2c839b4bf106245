#define FUSE_USE_VERSION 34
#include "FuseServer.h"

#include <fuse_lowlevel.h>
#include <linux/fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/MountTable.h"
#include "indexing/VolumeRecord.h"
#include "indexing/WallClock.h"
#include "AskerProcessor.h"

namespace mrv::cli {
namespace {

// Nothing in the tree changes while it is mounted: the kernel may keep what
// it was told for a day (it forgets sooner under memory pressure).
constexpr double kCacheSeconds = 86400;
// How long one answer to "is the disk plugged in" holds: a `cat` of many
// files asks once, and plugging the disk in shows within two seconds.
constexpr auto kOnlineFor = std::chrono::seconds(2);
constexpr uint32_t kBlockSize = 4096;
// A folder's block size is what the C library's readdir asks for at once
// (at least 32 KiB): larger, a big folder lists in fewer round trips.
constexpr uint32_t kFolderBlockSize = 128 * 1024;

struct Server {
    const AppPaths* paths = nullptr;
    const MountTree* tree = nullptr;
    const std::vector<MountedDatabase>* databases = nullptr;
    uid_t uid = 0;
    gid_t gid = 0;
    bool noOpendir = false;  // set once, before the first request
    // Someone asked for a file's attributes (du, ls -l, a file manager):
    // listings hand them over with every file from then on.
    std::atomic<bool> filesStatted{false};

    std::mutex lock;  // guards what follows
    WallClock clock;
    struct Online {
        std::chrono::steady_clock::time_point until{};
        Reachability answer;
    };
    std::vector<Online> online;
};

Server& server(fuse_req_t req) { return *static_cast<Server*>(fuse_req_userdata(req)); }

MountTree::Node nodeOf(fuse_ino_t ino) { return static_cast<MountTree::Node>(ino - 1); }
fuse_ino_t inoOf(MountTree::Node n) { return static_cast<fuse_ino_t>(n) + 1; }
bool validIno(const Server& s, fuse_ino_t ino) { return ino >= 1 && ino - 1 < s.tree->size(); }

// With s.lock held.
void fillAttrLocked(Server& s, MountTree::Node n, struct stat& st) {
    const MountTree& t = *s.tree;
    st = {};
    st.st_ino = inoOf(n);
    st.st_uid = s.uid;
    st.st_gid = s.gid;
    if (t.isFolder(n)) {
        st.st_mode = S_IFDIR | 0555;
        st.st_nlink = static_cast<nlink_t>(2 + t.subfolderCount(n));
        st.st_blksize = kFolderBlockSize;
    } else {
        st.st_mode = S_IFREG | 0444;
        st.st_nlink = 1;
        st.st_size = t.size(n) < 0 ? 0 : t.size(n);
        st.st_blocks = (st.st_size + 511) / 512;
        st.st_blksize = kBlockSize;
    }
    const int64_t when = s.clock.unixOfWallSeconds(t.wallSeconds(n));
    st.st_mtim.tv_sec = st.st_atim.tv_sec = st.st_ctim.tv_sec = static_cast<time_t>(when);
}

void fillAttr(Server& s, MountTree::Node n, struct stat& st) {
    std::lock_guard guard(s.lock);
    fillAttrLocked(s, n, st);
}

void fillEntryLocked(Server& s, MountTree::Node n, fuse_entry_param& e) {
    e = {};
    e.ino = inoOf(n);
    e.attr_timeout = kCacheSeconds;
    e.entry_timeout = kCacheSeconds;
    fillAttrLocked(s, n, e.attr);
}

void fillEntry(Server& s, MountTree::Node n, fuse_entry_param& e) {
    std::lock_guard guard(s.lock);
    fillEntryLocked(s, n, e);
}

void onInit(void* data, fuse_conn_info* conn) {
    // Always readdirplus: `find` and `du` then walk without a lookup per entry.
    if (conn->capable & FUSE_CAP_READDIRPLUS) {
        conn->want |= FUSE_CAP_READDIRPLUS;
        conn->want &= ~static_cast<unsigned>(FUSE_CAP_READDIRPLUS_AUTO);
    }
    // Without opening and closing, a folder costs two round trips instead of
    // four (its listing, and the empty one that ends it): a walk of a million
    // entries in 60 000 folders halves.
    static_cast<Server*>(data)->noOpendir = (conn->capable & FUSE_CAP_NO_OPENDIR_SUPPORT) != 0;
    if (static_cast<Server*>(data)->noOpendir) conn->want |= FUSE_CAP_NO_OPENDIR_SUPPORT;
}

void onLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    Server& s = server(req);
    if (!validIno(s, parent) || !s.tree->isFolder(nodeOf(parent))) {
        fuse_reply_err(req, ENOTDIR);
        return;
    }
    const MountTree::Node n = s.tree->find(nodeOf(parent), fromFsName(name));
    if (n == MountTree::kNone) {
        // A negative answer may be kept as long: nothing will appear.
        fuse_entry_param e{};
        e.entry_timeout = kCacheSeconds;
        fuse_reply_entry(req, &e);
        return;
    }
    if (!s.tree->isFolder(n)) s.filesStatted.store(true, std::memory_order_relaxed);
    fuse_entry_param e;
    fillEntry(s, n, e);
    fuse_reply_entry(req, &e);
}

void onGetattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
    Server& s = server(req);
    if (!validIno(s, ino)) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    struct stat st;
    fillAttr(s, nodeOf(ino), st);
    fuse_reply_attr(req, &st, kCacheSeconds);
}

void onOpendir(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    Server& s = server(req);
    if (s.noOpendir) {
        fuse_reply_err(req, ENOSYS);  // the kernel opens folders on its own from now on
        return;
    }
    if (!validIno(s, ino) || !s.tree->isFolder(nodeOf(ino))) {
        fuse_reply_err(req, ENOTDIR);
        return;
    }
    fi->cache_readdir = 1;  // the kernel may keep the listing
    fi->keep_cache = 1;
    fuse_reply_open(req, fi);
}

// Both listings: offsets are child positions + 1 (0 is the start).
void list(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, bool plus) {
    Server& s = server(req);
    const MountTree& t = *s.tree;
    const MountTree::Node folder = nodeOf(ino);
    // One buffer for every listing of the thread, never cleared: a walk
    // lists every folder, and most of it would be zeroed for a few entries.
    thread_local std::unique_ptr<char[]> buffer;
    thread_local size_t capacity = 0;
    if (capacity < size) {
        buffer = std::make_unique_for_overwrite<char[]>(size);
        capacity = size;
    }
    size_t used = 0;
    thread_local std::string name;
    std::lock_guard guard(s.lock);  // once for the listing, not per entry
    const bool filesStatted = s.filesStatted.load(std::memory_order_relaxed);
    for (size_t i = static_cast<size_t>(off < 0 ? 0 : off); i < t.childCount(folder); ++i) {
        const MountTree::Node n = t.child(folder, i);
        name.clear();
        appendFsName(name, t.name(n));
        size_t need = 0;
        if (plus) {
            fuse_entry_param e{};
            if (t.isFolder(n) || filesStatted) {
                fillEntryLocked(s, n, e);
            } else {
                // A file's name and kind alone, with no node: the kernel
                // then keeps no inode of it, which is most of what a walk of
                // names such as `find` costs, and looks it up when asked.
                e.attr.st_ino = inoOf(n);
                e.attr.st_mode = S_IFREG;
            }
            need = fuse_add_direntry_plus(req, buffer.get() + used, size - used, name.c_str(), &e,
                                          static_cast<off_t>(i + 1));
        } else {
            struct stat st {};
            st.st_ino = inoOf(n);
            st.st_mode = t.isFolder(n) ? S_IFDIR : S_IFREG;
            need = fuse_add_direntry(req, buffer.get() + used, size - used, name.c_str(), &st,
                                     static_cast<off_t>(i + 1));
        }
        if (need > size - used) break;  // the next call goes on from here
        used += need;
    }
    fuse_reply_buf(req, buffer.get(), used);
}

void onReaddir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info*) { list(req, ino, size, off, false); }
void onReaddirplus(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info*) {
    list(req, ino, size, off, true);
}

Reachability reachability(Server& s, size_t source) {
    std::lock_guard guard(s.lock);
    Server::Online& o = s.online[source];
    const auto now = std::chrono::steady_clock::now();
    if (now >= o.until) {
        const MountedDatabase& db = (*s.databases)[source];
        o.answer = checkIncludedFolders(*s.paths, db.realName, db.include, MountTable::current());
        o.until = now + kOnlineFor;
    }
    return o.answer;
}

void onOpen(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    Server& s = server(req);
    if (!validIno(s, ino)) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    const MountTree::Node n = nodeOf(ino);
    if (s.tree->isFolder(n)) {
        fuse_reply_err(req, EISDIR);
        return;
    }
    if ((fi->flags & O_ACCMODE) != O_RDONLY) {
        fuse_reply_err(req, EROFS);
        return;
    }
    const size_t source = s.tree->sourceOf(n);
    const MountedDatabase& db = (*s.databases)[source];
    const std::string path = toFsName(s.tree->diskPath(n));
    const Reachability r = reachability(s, source);
    if (!r.online()) {
        const std::string disk = db.disk.empty() ? "" : " (disk " + toUtf8(db.disk) + ")";
        std::fprintf(stderr, "mrv mount: cannot read %s: database \"%s\"%s is not plugged in: %s\n", path.c_str(),
                     toUtf8(db.title).c_str(), disk.c_str(), r.reason.c_str());
        fuse_reply_err(req, EIO);
        return;
    }
    // O_NOATIME: looking at a file through the catalogue leaves no trace on
    // its disk; the kernel allows it to the file's owner only.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        std::fprintf(stderr, "mrv mount: cannot read %s: %s\n", path.c_str(), std::strerror(err));
        fuse_reply_err(req, err == ENOENT ? ENOENT : EIO);
        return;
    }
    fi->fh = static_cast<uint64_t>(fd);
    fuse_reply_open(req, fi);
}

void onRead(fuse_req_t req, fuse_ino_t, size_t size, off_t off, fuse_file_info* fi) {
    std::string buffer(size, '\0');
    const ssize_t got = ::pread(static_cast<int>(fi->fh), buffer.data(), size, off);
    if (got < 0) {
        fuse_reply_err(req, EIO);
        return;
    }
    fuse_reply_buf(req, buffer.data(), static_cast<size_t>(got));
}

void onRelease(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
    ::close(static_cast<int>(fi->fh));
    fuse_reply_err(req, 0);
}

// The disks' size and free space as their last index measured them.
void onStatfs(fuse_req_t req, fuse_ino_t) {
    Server& s = server(req);
    int64_t total = 0, free = 0;
    for (const MountedDatabase& db : *s.databases) {
        if (db.total > 0) total += db.total;
        if (db.free > 0) free += db.free;
    }
    struct statvfs st {};
    st.f_bsize = st.f_frsize = kBlockSize;
    st.f_blocks = static_cast<fsblkcnt_t>(total / kBlockSize);
    st.f_bfree = st.f_bavail = static_cast<fsblkcnt_t>(free / kBlockSize);
    st.f_files = static_cast<fsfilcnt_t>(s.tree->size());
    st.f_namemax = 255;
    st.f_flag = ST_RDONLY;
    fuse_reply_statfs(req, &st);
}

// The session's loop. Returns 0, or a negative errno.
int serveRequests(fuse_session* session) {
    const int fd = fuse_session_fd(session);
    const int flags = ::fcntl(fd, F_GETFL);
    // Not blocking, so the wait below can time out: a signal that ends the
    // session just before the wait would otherwise go unseen for a while.
    const bool nonBlocking = flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    AskerProcessor processor;  // why: see there
    fuse_buf buf{};
    int result = 0;
    while (!fuse_session_exited(session)) {
        const int got = fuse_session_receive_buf(session, &buf);
        if (got == -EAGAIN && nonBlocking) {
            pollfd wait{fd, POLLIN, 0};
            const int rest = processor.restAfterMs();
            const int waited = ::poll(&wait, 1, rest >= 0 ? rest : 1000);
            if (waited < 0 && errno != EINTR) {
                result = -errno;
                break;
            }
            if (waited == 0 && rest >= 0) processor.rested();
            continue;
        }
        if (got == -EINTR) continue;
        if (got <= 0) {
            result = got;
            break;
        }
        // The request's header tells who asks (not when it waits in a pipe).
        if (buf.mem && !(buf.flags & FUSE_BUF_IS_FD) && static_cast<size_t>(got) >= sizeof(fuse_in_header))
            processor.asked(static_cast<const fuse_in_header*>(buf.mem)->pid);
        fuse_session_process_buf(session, &buf);
        processor.answered();
    }
    std::free(buf.mem);
    fuse_session_reset(session);
    return result;
}

}  // namespace

Status serveMount(const AppPaths& paths, const MountTree& tree, const std::vector<MountedDatabase>& databases,
                  const std::string& folder, const std::function<void()>& ready) {
    Server s;
    s.paths = &paths;
    s.tree = &tree;
    s.databases = &databases;
    s.uid = ::getuid();
    s.gid = ::getgid();
    s.online.resize(databases.size());

    fuse_lowlevel_ops ops{};
    ops.init = onInit;
    ops.lookup = onLookup;
    ops.getattr = onGetattr;
    ops.opendir = onOpendir;
    ops.readdir = onReaddir;
    ops.readdirplus = onReaddirplus;
    ops.open = onOpen;
    ops.read = onRead;
    ops.release = onRelease;
    ops.statfs = onStatfs;

    std::string fsname = "fsname=mrv:";
    for (const MountedDatabase& db : databases) {
        for (const char c : toUtf8(db.title))
            if (c != ',' && c != '\\') fsname.push_back(c);  // the option list's separators
        if (&db != &databases.back()) fsname.push_back('+');
    }
    std::string options = "ro,default_permissions,noatime,subtype=mrv," + fsname;
    const char* argv[] = {"mrv", "-o", options.c_str()};
    fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(argv));
    // The session's option parsing copies the arguments into memory of its
    // own, which is ours to free on every way out.
    struct FreeArgs {
        fuse_args& args;
        ~FreeArgs() { fuse_opt_free_args(&args); }
    } freeArgs{args};
    fuse_session* session = fuse_session_new(&args, &ops, sizeof ops, &s);
    if (!session) return Status::failure("cannot start a FUSE session for " + folder + " (is fuse3 installed?)");
    if (fuse_set_signal_handlers(session) != 0) {
        fuse_session_destroy(session);
        return Status::failure("cannot take the signals that end the mount of " + folder);
    }
    if (fuse_session_mount(session, folder.c_str()) != 0) {
        fuse_remove_signal_handlers(session);
        fuse_session_destroy(session);
        return Status::failure("cannot mount at " + folder +
                               ": it must be an existing empty folder you own, and /dev/fuse must be there "
                               "(install fuse3)");
    }
    if (ready) ready();
    // Answered on one thread: every answer comes from memory, and `find`
    // asks one question at a time (the loop's other threads only keep
    // processors awake).
    const int loop = serveRequests(session);
    fuse_session_unmount(session);
    fuse_remove_signal_handlers(session);
    fuse_session_destroy(session);
    if (loop < 0) return Status::failure("the mount at " + folder + " ended with an error: " + std::strerror(-loop));
    return Status::success();
}

}  // namespace mrv::cli
