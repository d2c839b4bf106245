// Where a recorded folder of a disk is found again: through a mount of the
// whole file system or of a part that holds it, never on another disk, and
// a stored path shown under the longest moved folder it lies in.
#include <gtest/gtest.h>

#include "indexing/DiskPlace.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

TEST(DiskPlace, FindsTheFolderThroughAnyMountThatHoldsIt) {
    test::TempDir dir;
    for (const char* folder : {"usb/2024/summer", "part/summer", "other/2024/summer"}) test::makeDirs(dir / folder);
    const std::string usb = dir / "usb", part = dir / "part", other = dir / "other";
    // The disk once whole and once a bind mount of its /2024, another disk
    // with the same folders, and a root file system that is none of them.
    const auto table = [&](bool whole, bool bound) {
        std::string info = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 8:33 / " + other + " rw - ext4 /dev/sdc1 rw\n";
        if (whole) info += "3 1 8:17 / " + usb + " rw - ext4 /dev/sdb1 rw\n";
        if (bound) info += "4 1 8:17 /2024 " + part + " rw - ext4 /dev/sdb1 rw\n";
        return MountTable::parse(info);
    };
    const IdentityProbe probe = [](const std::string& source) {
        return VolumeIdentity{source == "/dev/sdb1" ? "disk-uuid" : "uuid of " + source, "", true};
    };
    struct Case {
        const char* what;
        bool whole, bound;
        std::string inner, expected;
    } cases[] = {
        {"the whole disk", true, false, "/2024/summer/", usb + "/2024/summer/"},
        {"its root", true, false, "/", usb + "/"},
        {"a part that holds the folder", false, true, "/2024/summer/", part + "/summer/"},
        {"a part that does not", false, true, "/2023/", ""},
        {"a part whose name only begins alike", false, true, "/2024-old/", ""},
        {"not mounted", false, false, "/2024/summer/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeOfVolume(table(c.whole, c.bound), "disk-uuid", c.inner, probe), c.expected) << c.what;
    EXPECT_EQ(placeOfVolume(table(true, true), "", "/", probe), "") << "no UUID: never moved";
}

TEST(DiskPlace, PathsShowUnderTheLongestMovedFolder) {
    DiskPlaces places;
    places.moves = {{u"/media/a/", u"/run/media/a/"}, {u"/media/a/deep/", u"/mnt/deep/"}};
    EXPECT_EQ(places.now(u"/media/a/x.jpg"), u"/run/media/a/x.jpg");
    EXPECT_EQ(places.now(u"/media/a/deep/y/"), u"/mnt/deep/y/");
    EXPECT_EQ(places.now(u"/media/ab/z"), u"/media/ab/z");
    EXPECT_EQ(places.now(u"/home/z"), u"/home/z");
}

}  // namespace
}  // namespace mrv
