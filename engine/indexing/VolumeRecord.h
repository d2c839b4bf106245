#pragma once
// What each included folder of a database looked like at its last index run,
// kept in <RealName>.dbv beside its index files, so that the next run can
// tell an unplugged disk from a folder that was emptied: the mount-point
// folder of a disk that is not plugged in still exists (an fstab "nofail"
// entry, a folder under /mnt or /media), and walking it would replace the
// disk's whole catalogue with nothing.
//
// It also keeps what identifies the disk wherever it is mounted next (its
// file system's UUID, and where in that file system the folder is) and how
// full the disk was.
//
// <RealName>.dbv, UTF-16LE with the mark FF FE, every line ending CR LF:
//   line 1   "Morvane volumes 2"
//   line 2+  one included folder per line, nine fields joined by TAB:
//              kind     "mount" (the folder was a mount point) or "folder"
//              type     the file system's type ("ext4", "vfat", ...)
//              uuid     the file system's UUID, empty when it has none or
//                       it could not be read
//              label    the file system's label, empty when it has none
//              entries  entries the run found below the folder, decimal
//              total    the file system's size in bytes, decimal, -1 unknown
//              free     its free space in bytes at the run, decimal, -1 unknown
//              inner    the folder's path inside its file system, ending
//                       with "/", with TAB, LF, CR and "\" written as \ooo
//              folder   the folder as walked, ending with "/" (last, as the
//                       only field that could hold anything)
// A record of version 1 ("Morvane volumes 1") has the first five fields and
// the folder; it still reads, with the others unknown. Lines that do not
// parse are ignored. The file is written anew at the end of every index run;
// exchange archives do not carry it, and a database without one is only
// checked for folders that are missing.
#include <cstdint>
#include <string>
#include <vector>

#include "core/AppPaths.h"
#include "core/MountTable.h"
#include "core/Status.h"
#include "core/Text.h"
#include "indexing/DiskPlace.h"

namespace mrv {

struct FolderVolume {
    Text folder{};  // ending with "/"
    bool mountPoint = false;
    std::string type{}, uuid{}, label{};
    int64_t entries = 0;
    int64_t total = -1, free = -1;  // bytes; -1 unknown
    std::string inner{};            // the folder inside its file system, ending with "/"; empty unknown

    bool operator==(const FolderVolume&) const = default;
};

std::string volumeRecordPath(const AppPaths& paths, TextView realName);  // <RealName>.dbv

Status writeVolumeRecord(const std::string& path, const std::vector<FolderVolume>& folders);
// Empty when there is no record (or none that parses).
std::vector<FolderVolume> readVolumeRecord(const std::string& path);

// The folder as it is now (entries left at 0), its disk identified and
// measured.
FolderVolume observeFolder(const MountTable& mounts, TextView folder);

// Whether a database can be indexed now without losing its catalogue. A
// folder whose disk is mounted at another place now (DiskPlace.h) is checked
// there.
struct Reachability {
    enum State {
        Online,   // every included folder is there and holds what it held
        Missing,  // an included folder does not exist (or is no folder)
        Offline,  // an included folder exists but not as it was indexed
        Unreadable,  // an included folder exists but cannot be listed
    } state = Online;
    Text folder;         // the folder concerned
    std::string reason;  // one sentence that names the folder, UTF-8
    DiskPlaces places;   // folders whose disk is mounted elsewhere now (checked there)
    bool online() const { return state == Online; }
};
// `include` is the database's Include text; `recorded` its last record.
// `lastEntries` stands in for the record of a folder it does not name (an
// imported database, a record deleted or damaged): the entries its last index
// held, negative when it held some of an unknown count; an empty folder then
// is taken for an unplugged disk's mount point too.
Reachability checkIncludedFolders(TextView include, const std::vector<FolderVolume>& recorded,
                                  const MountTable& mounts, int64_t lastEntries = 0);
// Whether the database's pack holds any entry (what its last index found,
// when nothing else says).
bool packHoldsEntries(const AppPaths& paths, TextView realName);
// The same, reading the database's record and its pack.
Reachability checkIncludedFolders(const AppPaths& paths, TextView realName, TextView include,
                                  const MountTable& mounts);

// Whether a database's disk is there now, and how a user knows that disk:
// by the label of the first recorded folder whose file system has a label
// or a UUID, else by that UUID (empty when no disk was identified).
struct DiskState {
    bool online = true;
    Reachability reach;
    std::string name, type;  // "PHOTOS2", "ext4"
    int64_t total = -1;      // its size in bytes at the last index; -1 unknown
};
DiskState diskState(const AppPaths& paths, TextView realName, TextView include, const MountTable& mounts);

// The disks a database's folders were on at its last index, each once, with
// how full it was: two folders on one disk must not count its size twice.
struct DiskSpace {
    std::string name, type;  // label, else UUID (empty when neither), "ext4"
    std::string uuid;
    Text folder;             // the first recorded folder on it
    int64_t total = -1, free = -1;
};
std::vector<DiskSpace> diskSpaces(const std::vector<FolderVolume>& recorded);
// The same from the database's volume record (none for a RealName that is
// no safe file name).
std::vector<DiskSpace> diskSpaces(const AppPaths& paths, TextView realName);

}  // namespace mrv
