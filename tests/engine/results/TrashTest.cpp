// Found files moved to the trash under their own names, whatever bytes they hold.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/TextFile.h"
#include "results/Trash.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

using test::TempDir;

TEST(Trash, NamesOfAnyBytesGoToTheHomeTrashWithTheirInfo) {
    TempDir dir;
    const TrashPlaces places{.dataHome = dir / "data", .uid = static_cast<unsigned>(::getuid())};
    test::makeDirs(places.dataHome + "/");
    const std::string name = "caf\xE9 line\nfeed 100%.txt";
    test::writeFile(dir / "found/" + name, "first");
    test::makeDirs(dir / "found/a folder/inside/");

    ASSERT_TRUE(moveToTrash(dir / "found/" + name, places).ok());
    const std::string trash = places.dataHome + "/Trash/";
    EXPECT_FALSE(fileExists(dir / "found/" + name));
    EXPECT_EQ(test::readFile(trash + "files/" + name), "first");
    const std::string info = test::readFile(trash + "info/" + name + ".trashinfo");
    const std::string encodedFolder = dir.path();  // a temp folder's name needs no escapes
    EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + encodedFolder + "found/caf%E9%20line%0Afeed%20100%25.txt\n"))
        << info;
    EXPECT_NE(info.find("\nDeletionDate=2"), std::string::npos) << info;

    // The same name again gets a name of its own; a folder goes whole, and a
    // closing "/" is no part of its name.
    test::writeFile(dir / "found/" + name, "second");
    ASSERT_TRUE(moveToTrash(dir / "found/" + name, places).ok());
    EXPECT_EQ(test::readFile(trash + "files/" + name + ".2"), "second");
    EXPECT_TRUE(fileExists(trash + "info/" + name + ".2.trashinfo"));
    ASSERT_TRUE(moveToTrash(dir / "found/a folder/", places).ok());
    EXPECT_TRUE(folderExists(trash + "files/a folder/inside"));

    // What is not there is reported, and leaves no info file behind.
    const Status missing = moveToTrash(dir / "found/gone", places);
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.message().find("gone"), std::string::npos);
    EXPECT_FALSE(fileExists(trash + "info/gone.trashinfo"));
}

}  // namespace
}  // namespace mrv
