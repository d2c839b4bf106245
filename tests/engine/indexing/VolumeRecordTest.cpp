// The volume record: what identifies each included folder's disk wherever it
// is mounted next, and how full it was, read back as written (also from the
// first version of the record) and observed on real disks.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <tuple>

#include "core/TextFile.h"
#include "indexing/VolumeRecord.h"
#include "support/LoopDisk.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

TEST(VolumeRecord, ReadsBackWhatItWrote) {
    test::TempDir dir;
    const std::string path = dir / "r.dbv";
    FolderVolume plain{.folder = u"/media/ann/PHOTOS2/",
                       .mountPoint = true,
                       .type = "ext4",
                       .uuid = "0f6b9c1e-8d5e-4c0b-9d35-1f1b0d2f6a11",
                       .label = "PHOTOS2",
                       .entries = 120345,
                       .total = 1000000000000,
                       .free = 120000000000,
                       .inner = "/"};
    // Names that would end a field or a line, and a label and folder of
    // any text.
    FolderVolume hostile{.folder = u"/mnt/d\t\u6587\U0001F4F7/",
                         .type = "vfat",
                         .label = "\xE6\x96\x87 \\x",
                         .inner = "/a\tb\\c\nd\re\\011/"};
    FolderVolume unknown{.folder = u"/srv/x/", .type = "nfs4"};
    ASSERT_TRUE(writeVolumeRecord(path, {plain, hostile, unknown}).ok());
    const std::vector<FolderVolume> read = readVolumeRecord(path);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], plain);
    EXPECT_EQ(read[1], hostile);
    EXPECT_EQ(read[2], unknown);
}

TEST(VolumeRecord, TheFirstVersionStillReadsWithTheNewFieldsUnknown) {
    test::TempDir dir;
    const std::string path = dir / "r.dbv";
    ASSERT_TRUE(writeTextLines(path, {u"Morvane volumes 1", u"mount\text4\tu-1\tDISK\t42\t/media/a/DISK/",
                                      u"folder\tvfat\t\t\tnot a number\t/x/"})
                    .ok());
    const std::vector<FolderVolume> read = readVolumeRecord(path);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], (FolderVolume{.folder = u"/media/a/DISK/",
                                     .mountPoint = true,
                                     .type = "ext4",
                                     .uuid = "u-1",
                                     .label = "DISK",
                                     .entries = 42}));
}

// Each disk once, however many included folders it holds: a size counted
// twice would claim space the user does not have.
TEST(VolumeRecord, DiskSpacesCountEachDiskOnce) {
    const auto on = [](const char16_t* folder, std::string uuid, std::string label, int64_t total, int64_t free) {
        return FolderVolume{.folder = folder, .type = "ext4", .uuid = std::move(uuid), .label = std::move(label),
                            .total = total, .free = free};
    };
    struct Case {
        const char* what;
        std::vector<FolderVolume> recorded;
        std::vector<std::tuple<std::string, int64_t, Text>> expected;  // name, total, first folder
    };
    const Case cases[] = {
        {"two folders on one disk", {on(u"/m/P/a/", "u1", "P", 900, 100), on(u"/m/P/b/", "u1", "P", 900, 99)},
         {{"P", 900, u"/m/P/a/"}}},
        {"two disks of one label", {on(u"/m/a/", "u1", "BACKUP", 900, 1), on(u"/m/b/", "u2", "BACKUP", 500, 2)},
         {{"BACKUP", 900, u"/m/a/"}, {"BACKUP", 500, u"/m/b/"}}},
        {"no label: known by the UUID", {on(u"/m/a/", "u1", "", 900, 1)}, {{"u1", 900, u"/m/a/"}}},
        {"no UUID: one type and size is one disk, whatever its free space did meanwhile",
         {on(u"/a/", "", "", 900, 1), on(u"/b/", "", "", 900, 3), on(u"/c/", "", "", 700, 1)},
         {{"", 900, u"/a/"}, {"", 700, u"/c/"}}},
        {"not measured: left out", {on(u"/a/", "u1", "P", -1, -1)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<DiskSpace> disks = diskSpaces(c.recorded);
        ASSERT_EQ(disks.size(), c.expected.size());
        for (size_t i = 0; i < disks.size(); ++i) {
            EXPECT_EQ(disks[i].name, std::get<0>(c.expected[i]));
            EXPECT_EQ(disks[i].total, std::get<1>(c.expected[i]));
            EXPECT_EQ(disks[i].folder, std::get<2>(c.expected[i]));
        }
    }
}

// A real ext4 disk: its UUID and label read from the device itself (there
// may be no udev here), its size, and where each folder is inside it,
// through its own mount point and through a bind mount of a part of it.
TEST(VolumeRecord, ObservesARealDiskWhereverItsFolderIsMounted) {
    MRV_REQUIRE_LOOP_DISKS("ext4");
    test::TempDir dir;
    const std::string uuid = "3e1f7c52-5a0d-4b8e-9c61-2d4f0a7b9e13";
    test::LoopDisk disk(dir / "disk.img", "ext4", 64, "PHOTOS2", uuid);
    ASSERT_EQ(disk.unavailable(), "");
    const std::string point = dir / "media/PHOTOS2";
    ASSERT_TRUE(disk.mount(point)) << disk.unavailable();
    test::makeDirs(point + "/2024/summer");
    const std::string bound = dir / "elsewhere";
    test::makeDirs(bound);
    ASSERT_EQ(::mount((point + "/2024").c_str(), bound.c_str(), nullptr, MS_BIND, nullptr), 0);

    const MountTable mounts = MountTable::current();
    struct Case {
        std::string folder;
        bool mountPoint;
        std::string inner;
    } cases[] = {
        {point + "/", true, "/"},
        {point + "/2024/summer/", false, "/2024/summer/"},
        {bound + "/", true, "/2024/"},
        {bound + "/summer/", false, "/2024/summer/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const FolderVolume v = observeFolder(mounts, fromUtf8(c.folder));
        EXPECT_EQ(v.type, "ext4");
        EXPECT_EQ(v.uuid, uuid);
        EXPECT_EQ(v.label, "PHOTOS2");
        EXPECT_EQ(v.mountPoint, c.mountPoint);
        EXPECT_EQ(v.inner, c.inner);
        EXPECT_GT(v.total, 40 * 1024 * 1024);
        EXPECT_LE(v.total, 64 * 1024 * 1024);
        EXPECT_GT(v.free, 0);
        EXPECT_LT(v.free, v.total);
    }
    ::umount2(bound.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace mrv
