#include "indexing/FingerprintPass.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace mrv {
namespace {

constexpr auto kReportEvery = std::chrono::milliseconds(250);
constexpr int kFilesPerClock = 32;

// File systems whose inode numbers are made up at each mount.
constexpr long kMsdosMagic = 0x4d44, kExfatMagic = 0x2011BAB0, kFuseMagic = 0x65735546;

}  // namespace

FingerprintPass::FingerprintPass(const AppPaths& paths, TextView realName, std::function<bool()> stopped,
                                 std::function<void(const FingerprintCounts&)> progress)
    : paths_(paths), realName_(realName), stopped_(std::move(stopped)), progress_(std::move(progress)) {}

Status FingerprintPass::start() {
    const std::string path = fingerprintFilePath(paths_, realName_);
    if (Status s = FingerprintFile::read(path, previous_); !s) warning_ = s.message();
    previousUsed_.assign(previous_.size(), false);
    lastReport_ = std::chrono::steady_clock::now();
    return writer_.open(path, &previous_);
}

bool FingerprintPass::inodeStable(uint64_t device) {
    // Files come folder by folder, nearly always from one device.
    if (device == lastDevice_ && lastDeviceKnown_) return lastStable_;
    lastDevice_ = device;
    lastDeviceKnown_ = true;
    lastStable_ = stableOn(device);
    return lastStable_;
}

bool FingerprintPass::stableOn(uint64_t device) {
    auto it = stableByDevice_.find(device);
    if (it != stableByDevice_.end()) return it->second;
    struct statfs fs {};
    bool stable = true;
    path_.assign(folderPath_);
    path_.append(name_);
    if (::statfs(path_.c_str(), &fs) == 0) {
        const long type = static_cast<long>(fs.f_type);
        stable = type != kMsdosMagic && type != kExfatMagic && type != kFuseMagic;
    }
    stableByDevice_.emplace(device, stable);
    return stable;
}

// After a file: the clock is asked every few files (asked for each reused
// file, it cost a good part of such a file's turn here). Blocks of a file
// being read are large: each of them asks it.
void FingerprintPass::reportFile() {
    if (++sinceClock_ < kFilesPerClock) return;
    sinceClock_ = 0;
    report(false);
}

void FingerprintPass::report(bool force) {
    if (!progress_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastReport_ < kReportEvery) return;
    lastReport_ = now;
    progress_(counts_);
}

Status FingerprintPass::add(uint64_t entry, const FileDetails& details) {
    if ((details.Attributes & AttrArchive) == 0 || (details.Attributes & AttrReparsePoint) != 0) return Status::success();
    if (!sameText(details.Location, folder_)) {
        folder_.assign(details.Location);
        folderKey_.clear();
        appendFsName(folderKey_, details.Location);
        folderPath_.clear();
        if (places_.moved())
            appendFsName(folderPath_, places_.now(details.Location));
        else
            folderPath_ = folderKey_;
        if (folderFd_ >= 0) ::close(folderFd_);
        folderFd_ = -1;
        folderOpened_ = false;
        // Looked up once for the folder's files, which then go by name.
        previousFolder_ = previous_.findFolder(folderKey_);
    }
    if (!details.RawName.empty()) {
        name_.assign(details.RawName);
    } else {
        name_.clear();
        appendFsName(name_, details.Name);
    }
    // The walk's look at the file tells all a reuse needs; only a walk that
    // could not say (no inode) costs a second look.
    FileStamp now{details.Size, details.Written, details.Changed, details.Inode};
    uint64_t device = details.Device;
    if (details.Inode == 0) {
        // A statx relative to the folder skips the lookup of the whole path.
        // The folder is opened once for its files, and only when the walk
        // did not look at them: it nearly always does, and an open and a
        // close of every folder cost 13 000 system calls a re-index of
        // 200 000 entries.
        if (!folderOpened_) {
            folderFd_ = ::open(folderPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            folderOpened_ = true;
        }
        struct statx st {};
        if (folderFd_ < 0 ||
            ::statx(folderFd_, name_.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
                    STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_INO, &st) != 0 ||
            !S_ISREG(st.stx_mode)) {
            ++counts_.unreadable;
            return Status::success();
        }
        now = FileStamp{static_cast<int64_t>(st.stx_size), FileTime{st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec},
                        FileTime{st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec}, st.stx_ino};
        device = makedev(st.stx_dev_major, st.stx_dev_minor);
    }
    const bool stable = inodeStable(device);
    // The record keeps the folder as stored (where the disk was first met),
    // so that it is reused wherever the disk is mounted next.
    const int64_t found = previousFolder_ >= 0 ? previous_.find(static_cast<uint32_t>(previousFolder_), name_) : -1;
    if (found >= 0) {
        previousUsed_[static_cast<size_t>(found)] = true;  // replaced by what follows, in any case
        FingerprintRecord old = previous_.at(static_cast<size_t>(found));
        const bool same = old.stamp.size == now.size && sameTime(old.stamp.modified, now.modified) &&
                          sameTime(old.stamp.changed, now.changed) && (!stable || !old.inodeStable || old.stamp.inode == now.inode);
        if (same) {
            old.entry = entry;
            old.stamp = now;
            old.inodeStable = stable;
            old.folder = folderKey_;
            old.name = name_;
            ++counts_.files;
            ++counts_.reused;
            reportFile();
            return writer_.add(old);
        }
    }
    path_.assign(folderPath_);
    path_.append(name_);
    const ContentRead got = reader_.read(path_, stopped_, [this](int64_t bytes) {
        counts_.bytesRead += bytes;
        report(false);
    });
    if (got.outcome == ReadOutcome::Stopped) return Status::success();
    if (got.outcome != ReadOutcome::Done) {
        ++counts_.unreadable;
        return Status::success();
    }
    ++counts_.files;
    reportFile();
    FingerprintRecord made{entry, got.stamp, stable, got.print, folderKey_, name_};
    return writer_.add(made);
}

Status FingerprintPass::commit(bool stopped) {
    if (stopped) {
        for (size_t i = 0; i < previous_.size(); ++i) {
            if (previousUsed_[i]) continue;
            FingerprintRecord r = previous_.at(i);
            r.entry = kNoEntry;
            if (Status s = writer_.add(r); !s) return s;
        }
    }
    IndexIdentity identity;
    if (Status s = packedIndexIdentity(paths_, realName_, identity); !s) {
        writer_.abandon();
        return s;
    }
    report(true);
    return writer_.commit(identity);
}

void FingerprintPass::abandon() { writer_.abandon(); }

FingerprintPass::~FingerprintPass() {
    if (folderFd_ >= 0) ::close(folderFd_);
}

}  // namespace mrv
