/*
 * Maps the folders recorded at a database's last index run to where their disk is mounted now.
 * findDiskPlaces reads the volume record, checks each folder with a UUID against the mounts, and
 * asks placeOfVolume for a mount of that file system which holds the folder's inner path. Each
 * folder found elsewhere becomes a FolderMove in DiskPlaces. DiskPlaces::now then rewrites stored
 * paths, and relocateFolders applies it to a whole folder table.
 */
#include "indexing/DiskPlace.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "catalogue/IndexFilePaths.h"
#include "indexing/FolderTable.h"
#include "indexing/VolumeRecord.h"

namespace mrv {
namespace {

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool startsWith(TextView s, TextView prefix) { return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix; }

}  // namespace

Text DiskPlaces::now(TextView stored) const {
    const FolderMove* best = nullptr;
    // The longest typed prefix wins: with moves for /a/ and /a/b/, the stored path /a/b/c uses the
    // move of /a/b/.
    for (const FolderMove& m : moves)
        if (startsWith(stored, m.typed) && (!best || m.typed.size() > best->typed.size())) best = &m;
    if (!best) return Text(stored);
    return best->now + Text(stored.substr(best->typed.size()));
}

const FolderMove* DiskPlaces::moveOf(TextView typed) const {
    for (const FolderMove& m : moves)
        if (m.typed == typed) return &m;
    return nullptr;
}

std::string placeOfVolume(const MountTable& mounts, const std::string& uuid, const std::string& inner,
                          const IdentityProbe& identity) {
    if (uuid.empty() || !inner.starts_with('/')) return {};
    // One probe per device, however often it is mounted.
    std::map<std::string, std::string> uuidOf;
    for (const MountEntry& m : mounts.entries()) {
        if (mountKind(m.type) != MountKind::Disk) continue;
        // try_emplace probes each device source once and reuses the UUID for its other mounts.
        auto [it, fresh] = uuidOf.try_emplace(m.source);
        if (fresh) it->second = identity(m.source).uuid;
        if (it->second != uuid) continue;
        // A mount of part of the file system holds the folder only below
        // its root.
        std::string rest;
        if (m.root == "/") {
            rest = inner.substr(1);
        } else {
            // Example: root /data, inner /data/photos/, point /mnt/x gives rest photos/ and place
            // /mnt/x/photos/.
            const std::string root = m.root.ends_with('/') ? m.root : m.root + "/";
            if (!inner.starts_with(root)) continue;
            rest = inner.substr(root.size());
        }
        std::string place = m.point == "/" ? std::string("/") : m.point + "/";
        place += rest;
        if (!place.ends_with('/')) place += '/';
        // A mount whose folder does not exist is passed over, and the next mount of the same UUID
        // is tried.
        if (isFolder(place)) return place;
    }
    return {};
}

DiskPlaces findDiskPlaces(const std::vector<FolderVolume>& recorded, const MountTable& mounts) {
    DiskPlaces places;
    for (const FolderVolume& then : recorded) {
        // Skips folders without a UUID or inner path, and a folder already given a move by an
        // earlier record.
        if (then.uuid.empty() || then.inner.empty() || places.moveOf(then.folder)) continue;
        const std::string typed = toFsName(then.folder);
        if (isFolder(typed) && observeFolder(mounts, then.folder).uuid == then.uuid) continue;  // where it was
        const std::string place = placeOfVolume(mounts, then.uuid, then.inner);
        // A place equal to the typed folder is no move.
        if (!place.empty() && place != typed) places.moves.push_back({then.folder, fromFsName(place)});
    }
    return places;
}

DiskPlaces findDiskPlaces(const AppPaths& paths, TextView realName) {
    if (!isSafeFileStem(realName)) return {};
    const std::vector<FolderVolume> recorded = readVolumeRecord(volumeRecordPath(paths, realName));
    // Most databases live on disks that never move: no mount table is
    // probed for them.
    if (std::none_of(recorded.begin(), recorded.end(), [](const FolderVolume& v) { return !v.uuid.empty(); }))
        return {};
    return findDiskPlaces(recorded, MountTable::current());
}

void relocateFolders(FolderTable& table, const DiskPlaces& places) {
    if (!places.moved()) return;
    FolderTable moved;
    // Keeps each folder's number and rewrites only its path.
    for (size_t i = 0; i < table.size(); ++i) moved.add(table.numberAt(i), places.now(table.pathAt(i)));
    table = std::move(moved);
}

}  // namespace mrv
