/*
 * Turns /proc/self/mountinfo lines into MountEntry records with their escapes undone, sorts file
 * system types into kinds by fixed lists, and finds the entry that holds a path or sits exactly at
 * one. fixedDiskRoots joins the table, those kinds and a caller's removable test into the
 * first-run list. isRemovableSource, volumeIdentity and volumeSpace ask sysfs, udev's /dev/disk
 * links, libblkid and statvfs about one source or path. The local helpers return an empty string
 * on any failure, and callers treat empty as unknown.
 */
#include "core/MountTable.h"

#include <dirent.h>
#include <limits.h>
#include <blkid/blkid.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace mrv {

namespace {

// Types match whole and exactly, so a FUSE type counts only under its full "fuse.name". mountKind
// tries pseudo, then network, then disk, and anything unlisted is Other.
constexpr std::string_view kPseudoTypes[] = {
    "proc",   "sysfs",     "devtmpfs",    "devpts", "cgroup",  "cgroup2", "tracefs", "debugfs",
    "securityfs", "pstore", "bpf",        "configfs", "fusectl", "mqueue",  "hugetlbfs", "binfmt_misc",
    "autofs", "nsfs",      "efivarfs",    "selinuxfs", "rpc_pipefs", "nfsd", "fuse.portal",
};
constexpr std::string_view kNetworkTypes[] = {
    "nfs",     "nfs4",   "cifs",    "smb3",    "smbfs",      "ncpfs", "9p",    "afs",  "ceph",
    "glusterfs", "lustre", "gfs2",   "ocfs2",   "davfs",      "coda",  "orangefs", "beegfs",
    "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.davfs2", "fuse.gvfsd-fuse", "fuse.glusterfs",
    "fuse.ceph", "fuse.curlftpfs", "fuse.gcsfuse", "fuse.goofys", "fuse.smbnetfs", "fuse.afpfs",
};
constexpr std::string_view kDiskTypes[] = {
    "ext2",   "ext3",   "ext4",    "xfs",  "btrfs",   "vfat",   "msdos", "exfat", "ntfs",  "ntfs3",
    "f2fs",   "jfs",    "reiserfs", "fuseblk", "hfs", "hfsplus", "nilfs2", "bcachefs", "zfs", "udf",
    "iso9660", "minix", "apfs",
};

template <size_t N>
bool among(const std::string_view (&list)[N], std::string_view type) {
    return std::find(std::begin(list), std::end(list), type) != std::end(list);
}

std::string withoutClosingSlash(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return std::string(path);
}

std::string realPath(const std::string& p) {
    char buffer[PATH_MAX];
    // Empty stands for any failure, so callers test for empty. On success every link is resolved,
    // so two spellings of one device compare equal.
    return ::realpath(p.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string readSmallFile(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

// /dev/disk/by-* names escape blanks and the like as \xHH.
std::string unescapeHex(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // This needs all four characters, with two hex digits: "My\x20Disk" gives "My Disk".
        // Anything else is copied as it stands.
        if (i + 4 <= s.size() && s.compare(i, 2, "\\x") == 0 &&
            s.substr(i + 2, 2).find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
            out.push_back(static_cast<char>(std::strtol(s.substr(i + 2, 2).c_str(), nullptr, 16)));
            i += 3;
            continue;
        }
        out.push_back(s[i]);
    }
    return out;
}

// The name under `folder` whose link resolves to `device`.
std::string linkNameFor(const std::string& folder, const std::string& device) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return {};
    std::string found;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // `folder` must end with "/", as the name is joined straight on. The first match in
        // readdir order wins, and an unreadable folder gives an empty name.
        if (realPath(folder + name) == device) {
            found = unescapeHex(name);
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

MountKind mountKind(std::string_view type) {
    if (among(kPseudoTypes, type)) return MountKind::Pseudo;
    if (among(kNetworkTypes, type)) return MountKind::Network;
    if (among(kDiskTypes, type)) return MountKind::Disk;
    return MountKind::Other;
}

MountTable MountTable::parse(std::string_view text) {
    MountTable table;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::vector<std::string_view> f;
        // `at` may reach the line's size, so the last field is kept: min bounds it when find
        // returns npos. Runs of blanks yield no empty fields.
        for (size_t at = 0; at <= line.size();) {
            const size_t blank = std::min(line.find(' ', at), line.size());
            if (blank > at) f.push_back(line.substr(at, blank - at));
            at = blank + 1;
        }
        const auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
        // A usable line has its first "-" after at least six fields (id, parent, major:minor,
        // root, point, options) and before at least two (type, source). Any other line is skipped
        // without a word.
        if (f.size() < 5 || dash == f.end() || std::distance(dash, f.end()) < 3 || dash - f.begin() < 6) continue;
        const std::string_view dev = f[2];
        const size_t colon = dev.find(':');
        if (colon == std::string_view::npos) continue;
        char* stop = nullptr;
        const std::string majorText(dev.substr(0, colon)), minorText(dev.substr(colon + 1));
        const unsigned long major = std::strtoul(majorText.c_str(), &stop, 10);
        // Trailing text after either number leaves `stop` short of the string's end, and the line
        // is dropped.
        if (*stop) continue;
        const unsigned long minor = std::strtoul(minorText.c_str(), &stop, 10);
        if (*stop) continue;
        MountEntry e;
        // For "36 35 98:0 /mnt1 /mnt2 rw master:1 - ext3 /dev/root rw" this gives device
        // makedev(98, 0), root "/mnt1", point "/mnt2", type "ext3" and source "/dev/root".
        e.device = makedev(major, minor);
        e.root = unescapeOctal(f[3]);
        e.point = withoutClosingSlash(unescapeOctal(f[4]));
        e.type = std::string(*(dash + 1));
        e.source = unescapeOctal(*(dash + 2));
        table.entries_.push_back(std::move(e));
    }
    return table;
}

MountTable MountTable::current() {
    std::ifstream in("/proc/self/mountinfo", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse(text);
}

const MountEntry* MountTable::mountOf(std::string_view path) const {
    const std::string p = withoutClosingSlash(path);
    const MountEntry* best = nullptr;
    for (const MountEntry& e : entries_) {
        // A point holds the path only at a folder boundary: "/mnt/usb" holds "/mnt/usb/a" but not
        // "/mnt/usb2/a", and "/" holds every path.
        const bool holds = e.point == "/" || p == e.point ||
                           (p.size() > e.point.size() && p.compare(0, e.point.size(), e.point) == 0 &&
                            p[e.point.size()] == '/');
        // ">=" lets a later mount on the same point win: with "/", "/home" and a later "/home",
        // the path "/home/a/" gives the second "/home". The path is compared as given, so ".." or
        // links in it are not resolved here.
        if (holds && (!best || e.point.size() >= best->point.size())) best = &e;
    }
    return best;
}

const MountEntry* MountTable::mountAt(std::string_view path) const {
    const std::string p = withoutClosingSlash(path);
    const MountEntry* found = nullptr;
    for (const MountEntry& e : entries_)
        if (e.point == p) found = &e;
    return found;
}

bool isRemovableSource(const std::string& source) {
    if (!source.starts_with("/dev/")) return false;
    const std::string device = realPath(source);
    const std::string name = device.substr(device.find_last_of('/') + 1);
    // A source that does not resolve leaves `device` empty. npos + 1 is then 0, so `name` is empty
    // too and the answer is false.
    if (name.empty()) return false;
    if (name.starts_with("sr")) return true;  // optical
    // /sys/class/block/sdb1 -> .../usb2/.../block/sdb/sdb1: the flags sit on
    // the disk, one folder up from a partition.
    const std::string sysPath = realPath("/sys/class/block/" + name);
    if (sysPath.empty()) return false;
    if (sysPath.find("/usb") != std::string::npos) return true;
    // When the parent folder is named "block", `sysPath` is already a whole disk (…/block/sdb).
    // Otherwise it is a partition and its parent is the disk: …/block/sdb/sdb1 gives …/block/sdb.
    const std::string disk = std::filesystem::path(sysPath).parent_path().filename() == "block"
                                 ? sysPath
                                 : std::filesystem::path(sysPath).parent_path().string();
    for (const std::string& folder : {sysPath, disk}) {
        if (readSmallFile(folder + "/removable") == "1") return true;
        if (readSmallFile(folder + "/device/type") == "SD") return true;  // an SD card, not built-in eMMC
    }
    return false;
}

std::vector<std::string> fixedDiskRoots(const MountTable& mounts,
                                        const std::function<bool(const MountEntry&)>& removable) {
    // The first pass collects each device mounted with root "/", so a mount of only part of that
    // same file system can be told apart below.
    std::set<uint64_t> mountedWhole;
    for (const MountEntry& e : mounts.entries())
        if (e.root == "/") mountedWhole.insert(e.device);
    std::vector<const MountEntry*> disks;
    for (const MountEntry& e : mounts.entries()) {
        // iso9660 and udf are on the disk list but are left out here.
        if (mountKind(e.type) != MountKind::Disk || e.type == "iso9660" || e.type == "udf") continue;
        // ZFS names its datasets ("rpool/ROOT/ubuntu"); every other disk file
        // system has a device node as its source.
        if (e.type != "zfs" && !e.source.starts_with("/dev/")) continue;
        if (e.source.starts_with("/dev/loop") || e.source.starts_with("/dev/sr")) continue;
        if (e.root != "/" && mountedWhole.count(e.device)) continue;  // a bind mount of a part
        if (removable(e)) continue;
        disks.push_back(&e);
    }
    // Sorting by point puts each point before any point below it, as a prefix sorts first. The
    // sort is stable, so entries on the same point keep table order.
    std::stable_sort(disks.begin(), disks.end(),
                     [](const MountEntry* a, const MountEntry* b) { return a->point < b->point; });
    std::vector<std::string> roots;
    std::set<uint64_t> devices;
    for (const MountEntry* e : disks) {
        // The trailing "/" makes starts_with compare whole folders: "/mnt/ab/" does not start with
        // "/mnt/a/".
        const std::string root = e->point == "/" ? "/" : e->point + "/";
        const bool below = std::any_of(roots.begin(), roots.end(), [&](const std::string& r) { return root.starts_with(r); });
        // A root below a listed one, or a second mount of a device already listed, is skipped.
        // With fixed disk mounts at "/", "/boot" and "/home", "/" comes first, and the result is
        // just "/".
        if (below || !devices.insert(e->device).second) continue;
        roots.push_back(root);
    }
    return roots;
}

std::string unescapeOctal(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string_view oct = s.substr(i + 1, 3);
            if (oct.size() == 3 && oct.find_first_not_of("01234567") == std::string_view::npos) {
                // "\040" gives 0*64 + 4*8 + 0 = 32, a blank, so "My\040Disk" becomes "My Disk".
                out.push_back(static_cast<char>((oct[0] - '0') * 64 + (oct[1] - '0') * 8 + (oct[2] - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

std::string escapeOctal(std::string_view s, std::string_view special) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        if (c == '\\' || special.find(c) != std::string_view::npos) {
            const auto u = static_cast<unsigned char>(c);
            // The unsigned byte is written as three octal digits: a blank (32) gives 32>>6 = 0,
            // (32>>3)&7 = 4 and 32&7 = 0, so "\040".
            out += {'\\', static_cast<char>('0' + (u >> 6)), static_cast<char>('0' + ((u >> 3) & 7)),
                    static_cast<char>('0' + (u & 7))};
        } else {
            out += c;
        }
    }
    return out;
}

VolumeIdentity volumeIdentity(const std::string& source) {
    if (!source.starts_with("/dev/")) return {};
    const std::string device = realPath(source);
    if (device.empty()) return {};
    // udev's links come first. Only the UUID link decides `known`, while the label link is kept
    // even when there is no UUID link.
    VolumeIdentity id{linkNameFor("/dev/disk/by-uuid/", device), linkNameFor("/dev/disk/by-label/", device), false};
    id.known = !id.uuid.empty();
    if (id.known) return id;
    // No udev links (a container, a minimal system): the superblock says,
    // when the device may be read.
    blkid_probe probe = blkid_new_probe_from_filename(device.c_str());
    if (!probe) return id;
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_UUID | BLKID_SUBLKS_LABEL);
    // blkid_do_safeprobe returns 0 only when one file system was found. Any other result leaves
    // `known` false.
    if (blkid_do_safeprobe(probe) == 0) {
        const auto value = [&](const char* name) {
            const char* data = nullptr;
            size_t size = 0;
            // The size counts the closing NUL.
            return blkid_probe_lookup_value(probe, name, &data, &size) == 0 && data ? std::string(data) : std::string();
        };
        id.uuid = value("UUID");
        if (id.label.empty()) id.label = value("LABEL");
        id.known = true;  // read: a file system without a UUID is known to have none
    }
    blkid_free_probe(probe);
    return id;
}

VolumeSpace volumeSpace(const std::string& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return {};
    // Block counts are in units of f_frsize: 1 000 blocks of 4 096 bytes give 4 096 000.
    const auto bytes = [&](uint64_t blocks) { return static_cast<int64_t>(blocks * st.f_frsize); };
    return {bytes(st.f_blocks), bytes(st.f_bavail)};
}

}  // namespace mrv
