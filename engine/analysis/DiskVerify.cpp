/*
 * Checks a disk's files against the database's index and fingerprints in three passes, reading
 * nothing until the disk is found reachable and both the index and its fingerprints have opened.
 * The first pass only counts files and fingerprinted bytes for the progress totals. The second
 * looks up each listed file: missing ones are Gone, and fingerprinted ones are read again and
 * compared, giving Corrupted or Edited. It also records which names each folder holds. The third
 * lists each of those folders on disk, and any file that is neither listed nor excluded by the
 * database's masks is New. All findings go out through `found`, and `report` throttles calls to
 * `progress`.
 */
#include "analysis/DiskVerify.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <unordered_map>
#include <vector>

#include "analysis/IndexContents.h"
#include "analysis/IndexFingerprints.h"
#include "core/AtomicFile.h"
#include "core/MountTable.h"
#include "indexing/ContentFingerprint.h"
#include "indexing/MaskMatch.h"
#include "indexing/ThRead_IndexFiles.h"
#include "indexing/VolumeRecord.h"

namespace mrv {
namespace {

// The least gap between two progress calls that are not forced, so `progress` runs at most four
// times a second.
constexpr auto kReportEvery = std::chrono::milliseconds(250);

// The walk's exclusion rule (FindFileIndex): "<folder>/*.*" masks, matched
// against the full path with "." appended to a name without one; a mask
// written ">..." takes a path back in.
bool excluded(const std::vector<Text>& masks, TextView folder, TextView name) {
    // With no masks nothing is excluded, and the path is not even built.
    if (masks.empty()) return false;
    Text full = Text(folder) + Text(name);
    if (name.find(u'.') == TextView::npos) full.push_back(u'.');
    for (const Text& m : masks) {
        TextView mask = m;
        // Masks are tried in list order, and the first one that matches decides: a ">" mask keeps
        // the file, while any other mask excludes it.
        if (!mask.empty() && mask[0] == u'>') {
            if (maskMatch(full, mask.substr(1))) return false;
            continue;
        }
        if (!mask.empty() && mask[0] == u'<') mask.remove_prefix(1);
        if (maskMatch(full, mask)) return true;
    }
    return false;
}

}  // namespace

VerifyResult verifyDisk(const AppPaths& paths, const DatabaseEntry& database, const std::function<bool()>& stopped,
                        const std::function<void(const VerifyFinding&)>& found,
                        const std::function<void(const VerifyProgress&)>& progress) {
    VerifyResult result;
    // Nothing is opened or read unless every included folder can be reached, because an unplugged
    // disk would otherwise show every file as Gone.
    const Reachability reach = checkIncludedFolders(paths, database.RealName, database.Include, MountTable::current());
    if (!reach.online()) {
        result.diskReadable = false;
        result.problem = reach.reason + "; plug the disk in (or mount the share) and verify again";
        return result;
    }
    IndexContents index;
    if (Status s = IndexContents::openCurrent(paths, database.RealName, index); !s) {
        result.diskReadable = false;
        result.problem = s.message();
        return result;
    }
    // Read where the disk is now (fingerprints join the entries by their
    // place in the list, not by path).
    index.showAt(reach.places);
    const IndexFingerprints prints = loadIndexFingerprints(paths, database.RealName, index);
    // Without fingerprints no check runs at all, and a warning from loading them is shown in place
    // of the general advice.
    if (!prints.available) {
        result.noFingerprints = true;
        result.problem = !prints.warning.empty()
                             ? prints.warning
                             : "\"" + toUtf8(database.NameDatabase) +
                                   "\" has no fingerprints: turn on \"Fingerprint file contents\" for it "
                                   "(mrv edit DB --fingerprints on) and index it once";
        return result;
    }

    VerifyProgress counts;
    size_t position = 0;
    // `position` counts folders too, because fingerprints are matched to entries by their place in
    // the whole list. Only fingerprinted files add to totalBytes, since only they are read.
    index.forEach([&](const IndexedEntry& e) {
        const size_t at = position++;
        if (e.isFolder) return;
        ++counts.totalFiles;
        if (prints.at(at)) counts.totalBytes += prints.stamps[at].size;
    });
    auto last = std::chrono::steady_clock::now();
    // report(true) always calls `progress`; report(false) calls it only when 250 ms have passed
    // since the last call.
    const auto report = [&](bool force) {
        if (!progress) return;
        const auto now = std::chrono::steady_clock::now();
        if (!force && now - last < kReportEvery) return;
        last = now;
        progress(counts);
    };
    report(true);

    // The names each folder of the index holds, for the files new since.
    std::unordered_map<TextView, std::vector<TextView>> namesIn;
    std::vector<TextView> folderOrder;
    ContentReader reader;
    std::string path;
    position = 0;
    index.forEach([&](const IndexedEntry& e) {
        const size_t at = position++;
        // Each entry's name, folders included, is filed under its folder before any check that
        // skips it. `folderOrder` keeps the folders in the order they first appear.
        auto [it, added] = namesIn.try_emplace(e.folder);
        if (added) folderOrder.push_back(e.folder);
        it->second.push_back(e.name);
        // forEach cannot be left early, so after a stop the remaining entries are only filed under
        // their folders.
        if (e.isFolder || result.stopped) return;
        if (stopped && stopped()) {
            result.stopped = true;
            return;
        }
        ++counts.files;
        path.clear();
        appendFsName(path, e.folder);
        appendFsName(path, e.name);
        const Text shown = Text(e.folder) + Text(e.name);
        struct stat st {};
        // lstat does not follow links, so a symbolic link is checked as itself and not as its
        // target.
        if (::lstat(path.c_str(), &st) != 0) {
            // ENOTDIR covers a folder on the path that has become a file. Any other error makes
            // the file Unreadable, with the system's text as the detail.
            if (errno == ENOENT || errno == ENOTDIR) {
                ++result.gone;
                found({VerifyKind::Gone, shown, {}});
            } else {
                ++result.unreadable;
                found({VerifyKind::Unreadable, shown, systemErrorText(errno)});
            }
            report(false);
            return;
        }
        // A file that is there but has no fingerprint is counted, is not read and gives no
        // finding.
        if (!prints.at(at)) {
            ++result.withoutFingerprint;
            report(false);
            return;
        }
        const ContentRead got = reader.read(path, stopped, [&](int64_t bytes) {
            counts.bytesRead += bytes;
            report(false);
        });
        switch (got.outcome) {
            // The stop is only marked here; the check above skips every entry after it.
            case ReadOutcome::Stopped: result.stopped = true; return;
            case ReadOutcome::Unreadable:
            case ReadOutcome::Changed:
                ++result.unreadable;
                found({VerifyKind::Unreadable, shown,
                       got.outcome == ReadOutcome::Changed ? std::string("it changed while it was read")
                       : got.error ? systemErrorText(got.error)
                                   : std::string("it is no longer a regular file")});
                return;
            case ReadOutcome::Done: break;
        }
        ++result.checked;
        if (got.print == prints.prints[at]) return;
        const FileStamp& then = prints.stamps[at];
        // For example, if a 1000-byte file still has the fingerprinted size and time but a
        // different print, it is Corrupted. If it is now 1200 bytes, it is Edited.
        if (got.stamp.size == then.size && sameTime(got.stamp.modified, then.modified)) {
            ++result.corrupted;
            found({VerifyKind::Corrupted, shown, {}});
        } else {
            ++result.edited;
            found({VerifyKind::Edited, shown, {}});
        }
    });
    // After a stop no new files are looked for, so `added` stays 0.
    if (result.stopped) {
        report(true);
        return result;
    }

    const std::vector<Text> masks = exclusionMasks(database.Exclude);
    for (TextView folder : folderOrder) {
        if (stopped && stopped()) {
            result.stopped = true;
            break;
        }
        std::vector<TextView>& names = namesIn[folder];
        // The names are sorted so that the binary_search below can find them.
        std::sort(names.begin(), names.end());
        path.clear();
        appendFsName(path, folder);
        DIR* dir = ::opendir(path.c_str());
        if (!dir) continue;  // gone with its files, which were reported
        std::vector<Text> newNames;
        while (const dirent* d = ::readdir(dir)) {
            const std::string_view raw = d->d_name;
            if (raw == "." || raw == "..") continue;
            unsigned char type = d->d_type;
            // Some file systems give no type; then the type comes from fstatat without following
            // links, and an entry that cannot be stat'ed is skipped. Anything that is not a folder
            // counts as a file.
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
            }
            if (type == DT_DIR) continue;  // files only: a new folder's files are not in the index's folders
            const Text name = fromFsName(raw);
            if (std::binary_search(names.begin(), names.end(), TextView(name))) continue;
            if (excluded(masks, folder, name)) continue;
            newNames.push_back(name);
        }
        ::closedir(dir);
        // Sorted so that the New findings of a folder come in name order.
        std::sort(newNames.begin(), newNames.end());
        for (const Text& name : newNames) {
            ++result.added;
            found({VerifyKind::New, Text(folder) + name, {}});
        }
    }
    report(true);
    return result;
}

}  // namespace mrv
