/*
 * Turns the reachability check of a database's included folders into the name of the disk to plug
 * in, looked up in its volume record by the folder that failed.
 */
#include "indexing/UnpluggedDisk.h"

#include "indexing/VolumeRecord.h"

namespace mrv {

std::optional<std::string> unpluggedDiskName(const AppPaths& paths, TextView realName, TextView include,
                                             const MountTable& mounts) {
    const Reachability r = checkIncludedFolders(paths, realName, include, mounts);
    // Unreadable counts as plugged in, so only Missing and Offline go on to name a disk.
    if (r.state == Reachability::Online || r.state == Reachability::Unreadable) return std::nullopt;
    // The record's folders end with "/"; the Include text's may not.
    const auto bare = [](TextView f) { return f.ends_with(u'/') ? f.substr(0, f.size() - 1) : f; };
    for (const FolderVolume& v : readVolumeRecord(volumeRecordPath(paths, realName))) {
        if (bare(v.folder) != bare(r.folder)) continue;
        if (!v.label.empty()) return v.label;
        if (!v.uuid.empty()) return v.uuid;
    }
    return toUtf8(r.folder);
}

}  // namespace mrv
