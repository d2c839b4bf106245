// The mount table from real /proc/self/mountinfo texts: which file systems
// the first run offers as fixed disks, and which the walk keeps out of.
#include <gtest/gtest.h>

#include <sys/sysmacros.h>

#include "core/MountTable.h"

namespace mrv {
namespace {

// Removable: what the test says (the real check reads /sys).
bool usbStick(const MountEntry& e) { return e.source == "/dev/sdb1"; }

// fixedDiskRoots gets the parsed table and a removable-device predicate. Across these machines, a
// root file system of a disk kind is the only root returned: btrfs or ZFS subvolumes, /boot,
// /mnt/data, a bind mount and the NAS add nothing. Without one, the remaining disk is offered
// once, as "/again/" with a trailing slash, and the stick the predicate marks is left out. An
// overlay-only root gives no roots at all.
TEST(MountTable, FixedDisksOfRealMachines) {
    const struct {
        const char* name;
        // Each mountinfo text gives the mount ID, parent ID, major:minor, the root inside the file
        // system, the mount point, options, optional tags, a dash, the type, the source and the
        // super options.
        const char* mountinfo;
        std::vector<std::string> roots;
    } machines[] = {
        {.name = "Fedora, btrfs root and home subvolumes",
         .mountinfo =
             "22 1 0:35 /root / rw,relatime shared:1 - btrfs /dev/nvme0n1p3 rw,seclabel,compress=zstd:1,subvol=/root\n"
             "61 22 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
             "65 22 0:35 /home /home rw,relatime shared:32 - btrfs /dev/nvme0n1p3 rw,seclabel,subvol=/home\n"
             "68 22 259:2 / /boot rw,relatime shared:34 - ext4 /dev/nvme0n1p2 rw,seclabel\n"
             "71 68 259:1 / /boot/efi rw,relatime shared:36 - vfat /dev/nvme0n1p1 rw,fmask=0077\n"
             "90 22 0:45 / /tmp rw,nosuid,nodev shared:40 - tmpfs tmpfs rw,seclabel\n",
         .roots = {"/"}},
        {.name = "Ubuntu, btrfs @ and @home, a data disk",
         .mountinfo = "25 1 0:31 /@ / rw,relatime shared:1 - btrfs /dev/sda2 rw,ssd,subvol=/@\n"
                      "40 25 0:31 /@home /home rw,relatime shared:30 - btrfs /dev/sda2 rw,ssd,subvol=/@home\n"
                      "44 25 8:17 / /mnt/data rw,relatime shared:31 - ext4 /dev/sdc1 rw\n",
         .roots = {"/"}},
        {.name = "Ubuntu on ZFS",
         .mountinfo = "24 1 0:48 / / rw,relatime shared:1 - zfs rpool/ROOT/ubuntu_x1y2z3 rw,xattr,posixacl\n"
                      "48 24 0:50 / /boot rw,relatime shared:28 - zfs bpool/BOOT/ubuntu_x1y2z3 rw,xattr\n"
                      "52 24 0:52 / /home/ann rw,relatime shared:30 - zfs rpool/USERDATA/ann_x1y2z3 rw\n",
         .roots = {"/"}},
        {.name = "Debian with a NAS, a USB stick, a bind mount and a snap",
         .mountinfo = "28 1 254:0 / / rw,relatime - ext4 /dev/vda1 rw\n"
                      "40 28 0:55 / /mnt/nas rw,relatime shared:40 - nfs4 nas:/export rw,vers=4.2\n"
                      "45 28 8:17 / /media/ann/STICK rw,nosuid,nodev shared:50 - vfat /dev/sdb1 rw\n"
                      "46 28 254:0 /srv/www /var/www rw,relatime - ext4 /dev/vda1 rw\n"
                      "47 28 7:3 / /snap/core22/1033 ro,nodev,relatime - squashfs /dev/loop3 ro\n",
         .roots = {"/"}},
        {.name = "only a separate data disk without the root",
         .mountinfo = "44 25 8:17 / /mnt/data\\040disk rw,relatime shared:31 - ext4 /dev/sdc1 rw\n"
                      "45 28 8:33 / /media/ann/STICK rw,nosuid,nodev shared:50 - vfat /dev/sdb1 rw\n"
                      "46 28 8:17 / /again rw - ext4 /dev/sdc1 rw\n",
         .roots = {"/again/"}},
        {.name = "a Docker container: overlay only",
         .mountinfo = "600 500 0:120 / / rw,relatime master:1 - overlay overlay rw,lowerdir=/var/lib/docker/l/A\n"
                      "601 600 0:121 / /proc rw,nosuid,nodev,noexec,relatime - proc proc rw\n",
         .roots = {}},
    };
    for (const auto& m : machines) EXPECT_EQ(fixedDiskRoots(MountTable::parse(m.mountinfo), usbStick), m.roots) << m.name;
}

TEST(MountTable, KindsPointsAndEscapes) {
    // The last line does not have the mountinfo shape and is dropped, which is why four entries
    // are expected.
    const MountTable t = MountTable::parse(
        "28 1 254:0 / / rw - ext4 /dev/vda1 rw\n"
        "40 28 0:55 / /mnt/nas rw - nfs4 nas:/export rw\n"
        "41 40 0:56 / /mnt/nas/inner rw - fuse.sshfs ann@host:/ rw\n"
        "42 28 0:57 / /mnt/my\\040disk rw - ext4 /dev/sdc1 rw\n"
        "not a mountinfo line\n");
    ASSERT_EQ(t.entries().size(), 4u);
    // The device number is built from the major:minor field, here 0:55.
    EXPECT_EQ(t.entries()[1].device, makedev(0, 55));
    // mountOf picks the deepest mount point that contains the path at a folder boundary. So
    // "/mnt/nasty" is not under "/mnt/nas" and falls back to "/".
    EXPECT_EQ(t.mountOf("/mnt/nas/inner/x")->type, "fuse.sshfs");
    EXPECT_EQ(t.mountOf("/mnt/nasty")->point, "/");
    // The \040 escape in the mount point has been decoded to a space, so lookups use the real
    // folder name.
    EXPECT_EQ(t.mountOf("/mnt/my disk/a")->source, "/dev/sdc1");
    // mountAt needs an exact mount point, and a trailing slash is accepted. "/mnt" is only a
    // folder inside "/", so it has no entry.
    EXPECT_NE(t.mountAt("/mnt/nas/"), nullptr);
    EXPECT_EQ(t.mountAt("/mnt"), nullptr);
    // The kind comes from the type name alone: fuse types count as network, cgroup2 as pseudo,
    // btrfs as a disk, and tmpfs as other.
    EXPECT_EQ(mountKind("nfs4"), MountKind::Network);
    EXPECT_EQ(mountKind("fuse.sshfs"), MountKind::Network);
    EXPECT_EQ(mountKind("cgroup2"), MountKind::Pseudo);
    EXPECT_EQ(mountKind("btrfs"), MountKind::Disk);
    EXPECT_EQ(mountKind("tmpfs"), MountKind::Other);
}

}  // namespace
}  // namespace mrv
