/*
 * Writes and reads the per-database volume record, and uses it to decide whether a database's
 * included folders can be walked without losing its catalogue. observeFolder describes one folder
 * as it is now: whether it is a mount point, its file system's type, UUID and label, its place
 * inside that file system, and the disk's space. writeVolumeRecord stores a list of such
 * descriptions. checkIncludedFolders compares each included folder, at the place its disk is
 * mounted now, with what was recorded. Where the record lacks a folder, the size of the packed
 * entry list stands in for its entry count. diskState and diskSpaces read the same record to name
 * the disk and to count each disk's space once.
 */
#include "indexing/VolumeRecord.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "catalogue/IndexFilePaths.h"
#include "core/AtomicFile.h"
#include "core/TextFile.h"
#include "core/ZipDirectory.h"
#include "indexing/IndexEntry.h"
#include "indexing/WalkTarget.h"

namespace mrv {

namespace {

// The current header. A record starting with the version 1 header is still read with fewer fields,
// and any other first line makes the record read as empty.
constexpr TextView kHeader = u"Morvane volumes 2";
constexpr TextView kHeaderVersion1 = u"Morvane volumes 1";

// What would end the inner path's field or line, written as \ooo.
constexpr std::string_view kInnerSpecial = "\t\n\r";

// Whether a folder holds anything but "." and ".."; true when it cannot be
// read (a folder we may not list is not taken for an empty one).
bool holdsSomething(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return true;
    bool found = false;
    // Stops at the first name other than "." and "..", so the answer never needs the whole
    // listing.
    while (const dirent* d = ::readdir(dir)) {
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::string quoted(TextView folder) { return "\"" + toUtf8(folder) + "\""; }

// Why a folder cannot be listed; empty when it can.
std::string unlistable(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    // errno is read right after opendir fails, before any other call can change it.
    if (!dir) return systemErrorText(errno);
    ::closedir(dir);
    return {};
}

std::string entriesText(int64_t entries) {
    // A negative count (entries of unknown number) prints just "entries", so the reason reads
    // "where the last index found entries".
    return entries > 0 ? std::to_string(entries) + " entries" : std::string("entries");
}

}  // namespace

std::string volumeRecordPath(const AppPaths& paths, TextView realName) {
    return paths.databases + toFsName(realName) + ".dbv";
}

Status writeVolumeRecord(const std::string& path, const std::vector<FolderVolume>& folders) {
    Lines lines{Text(kHeader)};
    for (const FolderVolume& f : folders) {
        // Fields go in the order readVolumeRecord expects: kind, type, uuid, label, entries,
        // total, free, inner, and then the folder last, so a TAB inside the folder text cannot
        // shift the other fields.
        Text line = f.mountPoint ? u"mount" : u"folder";
        for (const std::string* field : {&f.type, &f.uuid, &f.label}) {
            line += u'\t';
            line += fromFsName(*field);
        }
        for (const int64_t number : {f.entries, f.total, f.free}) {
            line += u'\t';
            line += numberText(number);
        }
        line += u'\t';
        // inner is octal-escaped for the characters in kInnerSpecial. The folder, last on the
        // line, keeps its TABs, since the reader takes all text after the eighth TAB as the
        // folder.
        line += fromFsName(escapeOctal(f.inner, kInnerSpecial));
        line += u'\t';
        line += f.folder;
        lines.push_back(std::move(line));
    }
    return writeTextLines(path, lines);
}

std::vector<FolderVolume> readVolumeRecord(const std::string& path) {
    std::vector<FolderVolume> out;
    Lines lines;
    // A missing, unreadable or empty file gives an empty record, which the callers here treat as
    // no record at all.
    if (!fileExists(path) || !readTextLines(path, lines) || lines.empty()) return out;
    if (lines[0] != kHeader && lines[0] != kHeaderVersion1) return out;
    // Version 2 lines hold eight TAB-separated fields before the folder; version 1 lines hold five
    // (kind, type, uuid, label, entries).
    const size_t fields = lines[0] == kHeader ? 8 : 5;  // before the folder
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<TextView> f;
        TextView rest = lines[i];
        // Splits off at most `fields` fields; whatever follows, TABs included, is the folder.
        for (size_t k = 0; k < fields; ++k) {
            const size_t tab = rest.find(u'\t');
            if (tab == TextView::npos) break;
            f.push_back(rest.substr(0, tab));
            rest.remove_prefix(tab + 1);
        }
        FolderVolume v;
        // A bad line (too few fields, an unknown kind, an entries count that does not parse, or no
        // folder) is skipped on its own instead of spoiling the whole record.
        if (f.size() != fields || (f[0] != u"mount" && f[0] != u"folder") || !parseInt64(f[4], v.entries) ||
            rest.empty())
            continue;
        // Version 1 lines leave total and free at -1 and inner empty, all meaning unknown.
        if (fields == 8 && (!parseInt64(f[5], v.total) || !parseInt64(f[6], v.free))) continue;
        v.mountPoint = f[0] == u"mount";
        v.type = toFsName(f[1]);
        v.uuid = toFsName(f[2]);
        v.label = toFsName(f[3]);
        if (fields == 8) v.inner = unescapeOctal(toFsName(f[7]));
        v.folder = Text(rest);
        out.push_back(std::move(v));
    }
    return out;
}

FolderVolume observeFolder(const MountTable& mounts, TextView folder) {
    FolderVolume v;
    v.folder = Text(folder);
    const std::string path = toFsName(folder);
    // mountAt asks whether the folder is itself a mount point. mountOf finds the mount that
    // contains it, and that mount's source names the file system to identify.
    v.mountPoint = mounts.mountAt(path) != nullptr;
    if (const MountEntry* m = mounts.mountOf(path)) {
        v.type = m->type;
        const VolumeIdentity id = volumeIdentity(m->source);
        v.uuid = id.uuid;
        v.label = id.label;
        // mountOf matched the point as a prefix: the rest is the folder's
        // place below the mounted root.
        const size_t pointLength = m->point == "/" ? 0 : m->point.size();
        std::string below = path.size() > pointLength ? path.substr(pointLength) : std::string("/");
        if (!below.starts_with('/')) below.insert(below.begin(), '/');
        v.inner = (m->root == "/" ? std::string() : m->root) + below;
        if (!v.inner.ends_with('/')) v.inner += '/';
    }
    // Space is measured even when no mount entry matched, so total and free may be filled while
    // type, uuid and inner stay empty.
    const VolumeSpace space = volumeSpace(path);
    v.total = space.total;
    v.free = space.free;
    return v;
}

Reachability checkIncludedFolders(TextView include, const std::vector<FolderVolume>& recorded,
                                  const MountTable& mounts, int64_t lastEntries) {
    Reachability r;
    const std::vector<WalkTarget> targets = parseWalkLocation(include);
    // An Include that names no folder is Missing, so nothing gets walked.
    if (targets.empty()) {
        r.state = Reachability::Missing;
        r.reason = "no folder is included";
        return r;
    }
    // Each folder is checked where its disk is mounted now, which may differ from the place it was
    // indexed.
    r.places = findDiskPlaces(recorded, mounts);
    for (const WalkTarget& t : targets) {
        // r.folder tracks the folder under test, so any early return names it; it is cleared only
        // when every folder passes.
        r.folder = t.folder;
        const Text place = r.places.now(t.folder);
        const std::string path = toFsName(place);
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            r.state = Reachability::Missing;
            r.reason = quoted(place) + " does not exist (a disk that is not plugged in?)";
            return r;
        }
        // A folder we may not list is not an empty one: walking it would
        // replace the catalogue with nothing.
        if (const std::string why = unlistable(path); !why.empty()) {
            r.state = Reachability::Unreadable;
            r.reason = quoted(place) + " cannot be read (" + why + ")";
            return r;
        }
        const FolderVolume* then = nullptr;
        // When the same folder is recorded twice, the last line wins.
        for (const FolderVolume& v : recorded)
            if (v.folder == t.folder) then = &v;
        if (!then) {
            // With no record for this folder, only a nonzero lastEntries (negative when the pack
            // holds entries of unknown count) can call an empty folder Offline. With 0 the folder
            // passes unchecked.
            if (lastEntries != 0 && !holdsSomething(path)) {
                r.state = Reachability::Offline;
                r.reason = quoted(place) + " is empty, where the last index found " + entriesText(lastEntries);
                return r;
            }
            continue;
        }
        const FolderVolume now = observeFolder(mounts, place);
        // Offline is preset, so each failing branch below only sets the reason. The order matters:
        // a lost mount point is reported before a UUID change, the type is compared only when no
        // UUID was recorded, and emptiness comes last.
        r.state = Reachability::Offline;
        if (then->mountPoint && !now.mountPoint) {
            r.reason = quoted(place) + " is no longer a mount point: its disk is not mounted";
        } else if (!then->uuid.empty() && now.uuid != then->uuid) {
            r.reason = quoted(place) + " now holds another file system (UUID " +
                       (now.uuid.empty() ? std::string("none") : now.uuid) + "; indexed from " + then->uuid + ")";
        } else if (then->uuid.empty() && !then->type.empty() && now.type != then->type) {
            r.reason = quoted(place) + " is now on a file system of type " + now.type + " (indexed on " +
                       then->type + ")";
        } else if (then->entries > 0 && !holdsSomething(path)) {
            r.reason = quoted(place) + " is empty, where the last index found " + entriesText(then->entries) +
                       " below it";
        } else {
            r.state = Reachability::Online;
            continue;
        }
        return r;
    }
    r.state = Reachability::Online;
    r.folder.clear();
    return r;
}

DiskState diskState(const AppPaths& paths, TextView realName, TextView include, const MountTable& mounts) {
    DiskState s;
    // The reachability and the disk name come from separate reads of the record. The name comes
    // from the first folder with a label or a UUID, with the label preferred.
    s.reach = checkIncludedFolders(paths, realName, include, mounts);
    s.online = s.reach.online();
    // A RealName that fails isSafeFileStem leaves name, type and total at their defaults.
    if (!isSafeFileStem(realName)) return s;
    for (const FolderVolume& v : readVolumeRecord(volumeRecordPath(paths, realName))) {
        if (v.uuid.empty() && v.label.empty()) continue;
        s.name = v.label.empty() ? v.uuid : v.label;
        s.type = v.type;
        s.total = v.total;
        break;
    }
    return s;
}

std::vector<DiskSpace> diskSpaces(const std::vector<FolderVolume>& recorded) {
    std::vector<DiskSpace> disks;
    for (const FolderVolume& v : recorded) {
        // Folders whose disk size was unknown (-1, as on version 1 lines) add no disk.
        if (v.total < 0) continue;
        // A disk is known by its UUID; without one, folders on file systems
        // of one type and size are taken for one (their free space may move
        // between the two measurements of a run).
        const auto same = [&v](const DiskSpace& d) {
            return !v.uuid.empty() ? d.uuid == v.uuid : d.uuid.empty() && d.type == v.type && d.total == v.total;
        };
        if (std::any_of(disks.begin(), disks.end(), same)) continue;
        // The first folder seen on a disk supplies its folder and free space; later folders on
        // that disk are skipped.
        disks.push_back({v.label.empty() ? v.uuid : v.label, v.type, v.uuid, v.folder, v.total, v.free});
    }
    return disks;
}

std::vector<DiskSpace> diskSpaces(const AppPaths& paths, TextView realName) {
    if (!isSafeFileStem(realName)) return {};
    return diskSpaces(readVolumeRecord(volumeRecordPath(paths, realName)));
}

bool packHoldsEntries(const AppPaths& paths, TextView realName) {
    if (!isSafeFileStem(realName)) return false;
    std::vector<ZipEntryInfo> entries;
    // No pack, or one whose directory cannot be read, counts as holding nothing.
    if (!readZipDirectory(packedFilePath(paths, realName), entries)) return false;
    // The mark and the header line alone: an index of nothing.
    const uint64_t emptyList = 2 + 2 * (kEntryListHeader.size() + 2);
    for (const ZipEntryInfo& e : entries)
        if (e.name == toFsName(realName) + ".dbt") return e.size > emptyList;
    return false;
}

Reachability checkIncludedFolders(const AppPaths& paths, TextView realName, TextView include,
                                  const MountTable& mounts) {
    std::vector<FolderVolume> recorded = readVolumeRecord(volumeRecordPath(paths, realName));
    // Without a record of every included folder, the pack says whether there
    // was anything to lose.
    bool everyFolderRecorded = true;
    // An Include that names no folder leaves everyFolderRecorded true.
    for (const WalkTarget& t : parseWalkLocation(include))
        everyFolderRecorded = everyFolderRecorded && std::any_of(recorded.begin(), recorded.end(),
                                                                 [&](const FolderVolume& v) { return v.folder == t.folder; });
    // The pack is opened only when some folder lacks a record. -1 then means entries of unknown
    // count, and 0 means nothing to lose.
    const int64_t lastEntries = !everyFolderRecorded && packHoldsEntries(paths, realName) ? -1 : 0;
    return checkIncludedFolders(include, recorded, mounts, lastEntries);
}

}  // namespace mrv
