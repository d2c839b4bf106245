// Which disk to plug in, from a database's volume record.
#include <gtest/gtest.h>

#include "indexing/UnpluggedDisk.h"
#include "indexing/VolumeRecord.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

// A vfat mount-point record with three entries, and the folder absent, must name the disk by its
// label, else its UUID, else the folder path.
TEST(UnpluggedDisk, NamesTheDiskByLabelThenUuidThenFolder) {
    test::TempDir dir;
    const AppPaths paths = AppPaths::forFolder(dir.path());
    test::makeDirs(paths.databases);
    // The folder is never created here, so it reads as an unplugged disk.
    const std::string folder = dir / "photos/";  // not there: the disk is out
    const Text include = fromUtf8(folder + ";");
    struct Case {
        const char* label;
        const char* uuid;
        std::string named;
    };
    const Case cases[] = {
        {.label = "PHOTOS2", .uuid = "1234-ABCD", .named = "PHOTOS2"},
        {.label = "", .uuid = "1234-ABCD", .named = "1234-ABCD"},
        {.label = "", .uuid = "", .named = folder},
    };
    for (const Case& c : cases) {
        FolderVolume v;
        v.folder = fromUtf8(folder);
        v.mountPoint = true;
        v.type = "vfat";
        v.label = c.label;
        v.uuid = c.uuid;
        v.entries = 3;
        ASSERT_TRUE(writeVolumeRecord(volumeRecordPath(paths, u"aaaaaaaaaaaaa"), {v}));
        EXPECT_EQ(unpluggedDiskName(paths, u"aaaaaaaaaaaaa", include, MountTable::current()), c.named) << c.named;
    }

    // Plugged in again, as indexed: nothing to say.
    test::writeFile(folder + "a.jpg", "x");
    // The folder now exists and the record is rebuilt from the way it is observed now with one
    // entry, so there is no disk to name.
    FolderVolume there = observeFolder(MountTable::current(), fromUtf8(folder));
    there.entries = 1;
    ASSERT_TRUE(writeVolumeRecord(volumeRecordPath(paths, u"aaaaaaaaaaaaa"), {there}));
    EXPECT_EQ(unpluggedDiskName(paths, u"aaaaaaaaaaaaa", include, MountTable::current()), std::nullopt);
}

}  // namespace
}  // namespace mrv
