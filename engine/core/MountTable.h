#pragma once
// The mounted file systems, as /proc/self/mountinfo lists them, and what the
// program needs to know of each: whether the walk may descend into it, which
// are fixed disks for the first run, and what identifies a disk between two
// index runs (its UUID and label).
//
// A mountinfo line: "id parent major:minor root point options [tags] - type
// source superoptions"; root, point and source escape blanks, tabs, new
// lines and "\" as \ooo.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mrv {

struct MountEntry {
    uint64_t device = 0;  // makedev(major, minor): st_dev of files on it
    std::string root;     // the folder of the file system mounted here ("/" unless a bind mount or subvolume)
    std::string point;    // where, without a closing "/" (but "/" itself)
    std::string type;     // "ext4", "nfs4", "fuse.sshfs", ...
    std::string source;   // "/dev/sda1", "server:/export", "rpool/ROOT/ubuntu", ...
};

enum class MountKind {
    Disk,     // a file system on a disk of this machine
    Network,  // nfs, cifs, sshfs and the like: may hang when the server is gone
    Pseudo,   // proc, sysfs, ...: made up by the kernel, nothing to catalogue
    Other,    // tmpfs, overlay, squashfs images, ...
};
MountKind mountKind(std::string_view type);

class MountTable {
public:
    static MountTable parse(std::string_view mountinfo);
    // This process's view; empty when /proc is not there.
    static MountTable current();

    const std::vector<MountEntry>& entries() const { return entries_; }
    // The mount that holds `path` (absolute, with or without a closing "/"):
    // the last one whose point is the longest prefix, as a later mount hides
    // an earlier one on the same point. Null for an empty table.
    const MountEntry* mountOf(std::string_view path) const;
    // The mount whose point is exactly `path` (a closing "/" ignored), or null.
    const MountEntry* mountAt(std::string_view path) const;

private:
    std::vector<MountEntry> entries_;
};

// The mount table's escapes: a backslash and the characters of `special` as \ooo
// (the table escapes blanks, tabs, new lines), and back.
std::string escapeOctal(std::string_view s, std::string_view special);
std::string unescapeOctal(std::string_view s);

// Whether the block device behind a mount's source is removable media: a USB
// or SD card reader, an optical drive, or a disk the kernel marks removable.
bool isRemovableSource(const std::string& source);

// The first-run list of fixed disks: mount points (each ending with "/") of
// the disk file systems whose source is not removable, optical or a loop
// image, each file system once, in mount-point order. A mount point below
// another listed one is left out: the walk reaches it from there. A mount
// whose root is not "/" is a bind mount of part of a file system only when
// that file system is also mounted with root "/"; otherwise it is the
// file system's main mount (a btrfs subvolume such as "/@", a ZFS dataset).
std::vector<std::string> fixedDiskRoots(const MountTable& mounts,
                                        const std::function<bool(const MountEntry&)>& removable);

// The UUID and label of the file system on a block device source: from
// udev's links in /dev/disk/by-uuid and /dev/disk/by-label, else read from
// the device itself (libblkid) where this process may read it. `known` is
// false when neither could tell (no udev and no read access, or a source
// that is no device): the file system then cannot be told from another.
struct VolumeIdentity {
    std::string uuid;
    std::string label;
    bool known = false;
};
VolumeIdentity volumeIdentity(const std::string& source);

// The size of the file system that holds `path` and the space free on it
// for an ordinary user, in bytes; both -1 when statvfs fails.
struct VolumeSpace {
    int64_t total = -1;
    int64_t free = -1;
};
VolumeSpace volumeSpace(const std::string& path);

}  // namespace mrv
