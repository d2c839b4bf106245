#pragma once
// Where the disk of each included folder is mounted now.
//
// A USB disk indexed at /media/ann/PHOTOS2 comes back another day at
// /run/media/ann/PHOTOS2. Its database keeps the folders as the user typed
// them, and its index files keep paths under them, so that two generations
// of the catalogue compare like with like; only where a path is shown,
// opened or read does the disk's current mount point take the place of the
// typed folder.
//
// A folder moves only with a file system that has a UUID in its volume
// record: the file system holding that UUID is looked for among the mounts,
// and the folder is its recorded inner path below that mount (a mount of a
// part of the file system serves when it holds the folder). A folder whose
// typed place holds its file system stays there; a folder on a disk without
// a UUID, or whose disk is mounted nowhere, is not moved.
#include <functional>
#include <string>
#include <vector>

#include "core/AppPaths.h"
#include "core/MountTable.h"
#include "core/Text.h"

namespace mrv {

struct FolderVolume;
class FolderTable;

struct FolderMove {
    Text typed;  // the included folder as typed, ending with "/"
    Text now;    // where it is now, ending with "/"

    bool operator==(const FolderMove&) const = default;
};

class DiskPlaces {
public:
    std::vector<FolderMove> moves;

    bool moved() const { return !moves.empty(); }
    // A stored path (of a folder or file under an included folder) where it
    // is now: the longest typed folder it starts with replaced by its place.
    // Paths under no moved folder come back as they are.
    Text now(TextView stored) const;
    // The move of this included folder, or null.
    const FolderMove* moveOf(TextView typed) const;
};

// Where the file system with this UUID is mounted and holds the folder
// `inner` (its path inside the file system, ending with "/"): the first
// such folder that exists, ending with "/"; empty when there is none.
using IdentityProbe = std::function<VolumeIdentity(const std::string& source)>;
std::string placeOfVolume(const MountTable& mounts, const std::string& uuid, const std::string& inner,
                          const IdentityProbe& identity = volumeIdentity);

// The moves of the folders of a volume record (the included folders of the
// last index run).
DiskPlaces findDiskPlaces(const std::vector<FolderVolume>& recorded, const MountTable& mounts);
// The same, reading the database's volume record, and the mount table only
// when the record names a disk that could move.
DiskPlaces findDiskPlaces(const AppPaths& paths, TextView realName);

// A folder table with the paths where they are now: a copy only when some
// folder moved.
void relocateFolders(FolderTable& table, const DiskPlaces& places);

}  // namespace mrv
