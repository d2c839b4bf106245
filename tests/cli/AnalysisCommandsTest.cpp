// mrv dupes, diff, ls and stats on catalogues of small trees made here,
// indexed by mrv itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/LoopDisk.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

// Each test gets a fresh program folder (home) and data folder (dir). disk holds two 5000-byte
// song.mp3 files, a 300-byte a.jpg and a 4-byte keep.txt. backup holds a third copy of the song
// and a second a.jpg, so both duplicate groups cross the two databases.
class AnalysisCommands : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(dir / "disk/song.mp3", std::string(5000, 's'));
        writeFile(dir / "disk/photos/a.jpg", std::string(300, 'p'));
        writeFile(dir / "disk/photos/keep.txt", "same");
        writeFile(dir / "disk/photos/song.mp3", std::string(5000, 's'));
        writeFile(dir / "backup/song.mp3", std::string(5000, 's'));
        writeFile(dir / "backup/photos/a.jpg", std::string(300, 'p'));
        // The trailing ';' ends the include list, written the same way as every include value in
        // these tests.
        ASSERT_EQ(mrv({"add", "--title", "Disk", "--include", dir / "disk;"}).exit, 0);
        ASSERT_EQ(mrv({"add", "--title", "Backup", "--include", dir / "backup;"}).exit, 0);
        // No database is named, and the tests below read both catalogued databases, so this single
        // run must index Disk and Backup alike.
        ProcessResult r = mrv({"index"});
        ASSERT_EQ(r.exit, 0) << r.err;
    }
    // runMrv receives home as the program folder, so runs of different tests never share a
    // catalogue.
    ProcessResult mrv(std::vector<std::string> args) { return runMrv(MRV_EXECUTABLE, home.path(), std::move(args)); }
    TempDir home, dir;
};

// The song group has three copies, so its waste is 2 × 5000 = 10000. The picture group wastes 300.
// That is why the songs come first, and a blank line separates the two groups.
TEST_F(AnalysisCommands, DupesAcrossDatabasesLargestWasteFirst) {
    ProcessResult r = mrv({"dupes"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, dir / "disk/song.mp3\n" + dir / "disk/photos/song.mp3\n" + dir / "backup/song.mp3\n\n" +
                         dir / "disk/photos/a.jpg\n" + dir / "backup/photos/a.jpg\n");
    EXPECT_NE(r.err.find("2 groups"), std::string::npos) << r.err;
    r = mrv({"dupes", "--db", "Backup"});
    // The Backup database holds each file only once, so this run finds no group.
    EXPECT_EQ(r.exit, 1);  // nothing twice within the backup
    // 1KB drops the 300-byte group. The match at index 1 puts "size" right after the JSON line's
    // opening character, and 10000 = 5000 × (3 − 1).
    r = mrv({"dupes", "--min-size", "1KB", "--format", "json"});
    EXPECT_EQ(r.out.find("\"size\":5000,\"wasted\":10000"), 1u) << r.out;
    // One newline means one JSON line, which is the single remaining group.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
}

TEST_F(AnalysisCommands, DiffOfTwoGenerationsAndOfTwoDatabases) {
    ProcessResult r = mrv({"diff", "Disk"});
    EXPECT_EQ(r.exit, 1);  // one index run: nothing earlier yet, which is no failure
    EXPECT_NE(r.err.find("no earlier index"), std::string::npos) << r.err;

    std::filesystem::remove(dir / "disk/photos/a.jpg");
    writeFile(dir / "disk/photos/new.txt", "n");
    // The same path with 5000 → 6000 bytes must show up as "changed", not as a removal plus an
    // addition.
    writeFile(dir / "disk/song.mp3", std::string(6000, 's'));
    ASSERT_EQ(mrv({"index", "Disk"}).exit, 0);
    r = mrv({"diff", "Disk"});
    ASSERT_EQ(r.exit, 0) << r.err;
    // The kind and the path of each line (a change adds sizes and dates).
    std::vector<std::string> kinds;
    std::istringstream lines(r.out);
    // This keeps the first two tab-separated fields. If there is no second tab, find returns npos,
    // the length becomes huge and substr simply runs to the end of the line.
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        kinds.push_back(line.substr(0, tab) + " " + line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
    }
    // The expected order is removals, then additions, then changes.
    EXPECT_EQ(kinds, (std::vector<std::string>{"removed " + dir / "disk/photos/a.jpg", "added " + dir / "disk/photos/new.txt",
                                               "changed " + dir / "disk/song.mp3"}))
        << r.out;
    EXPECT_NE(r.err.find("1 added, 1 removed, 1 changed"), std::string::npos) << r.err;

    // At this point a.jpg is gone from Disk but kept in Backup, so it reads as removed. keep.txt
    // is only in Disk, so it reads as added.
    r = mrv({"diff", "Backup", "Disk"});  // by the paths below their folders
    EXPECT_NE(r.out.find("added\tphotos/keep.txt\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("removed\tphotos/a.jpg\n"), std::string::npos) << r.out;
}

TEST_F(AnalysisCommands, LsAFolderItsSubtreeAndAMissingFolder) {
    ProcessResult r = mrv({"ls", "Disk"});
    ASSERT_EQ(r.exit, 0) << r.err;
    // Without --du a folder shows size 0; the numbers are right-aligned in a fixed width.
    EXPECT_NE(r.out.find("d              0 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" photos\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("-           5000 "), std::string::npos) << r.out;
    r = mrv({"ls", "Disk", "--du"});
    EXPECT_NE(r.out.find("d           5304 "), std::string::npos) << r.out;  // photos: 300 + 4 + 5000
    // -R starts the output with the folder's path and a colon.
    r = mrv({"ls", "Disk", dir / "disk/photos", "-R"});
    EXPECT_EQ(r.out.find(dir / "disk/photos/:\n"), 0u) << r.out;
    r = mrv({"ls", "Disk", dir / "disk/nothing"});
    // Exit status 2 means the named folder is absent from the catalogue. That is different from
    // the status 1 that dupes and diff give for an empty result.
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("holds no folder"), std::string::npos) << r.err;
    // The disk unplugged: the catalogue still shows it.
    std::filesystem::remove_all(dir / "disk");
    r = mrv({"ls", "Disk", dir / "disk/photos"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.out.find(" keep.txt\n"), std::string::npos) << r.out;
}

// The totals come from the catalogue: 4 files and 5000 + 300 + 4 + 5000 = 10304 bytes. photos
// holds 3 of them, totalling 5304.
TEST_F(AnalysisCommands, StatsTotalsAreTheSumOfTheFiles) {
    const ProcessResult r = mrv({"stats", "Disk"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out.find("total\t\t4\t10304\t"), 0u) << r.out;
    EXPECT_NE(r.out.find("extension\t.mp3\t2\t10000\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("folder\t" + dir / "disk/photos/\t3\t5304\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("file\t" + dir / "disk/song.mp3\t1\t5000\t"), std::string::npos) << r.out;
}

// A real disk: its label, type, size and free space as the last index saw
// them, beside the files.
TEST(StatsOfADisk, NamesTheDiskAndHowFullItWas) {
    MRV_REQUIRE_LOOP_DISKS("ext4");
    TempDir home, dir;
    LoopDisk disk(dir / "photos.img", "ext4", 64, "PHOTOS2");
    ASSERT_EQ(disk.unavailable(), "");
    const std::string point = dir / "media/PHOTOS2";
    ASSERT_TRUE(disk.mount(point)) << disk.unavailable();
    writeFile(point + "/a.jpg", std::string(300000, 'p'));
    const auto mrv = [&](std::vector<std::string> args) { return runMrv(MRV_EXECUTABLE, home.path(), std::move(args)); };
    ASSERT_EQ(mrv({"add", "--title", "Photos", "--include", point + ";"}).exit, 0);
    ProcessResult r = mrv({"index"});
    ASSERT_EQ(r.exit, 0) << r.err;
    r = mrv({"stats", "Photos"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line, diskLine;
    // Only the last line starting with "disk\t" is kept. If there is none, diskLine stays empty
    // and the size check below fails.
    while (std::getline(lines, line))
        if (line.starts_with("disk\t")) diskLine = line;
    std::vector<std::string> f;
    std::istringstream fields(diskLine);
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    // Six fields: kind, indexed path, total bytes, free bytes, a description and where the disk is
    // mounted now.
    ASSERT_EQ(f.size(), 6u) << r.out;
    EXPECT_EQ(f[1], point + "/");
    const long long total = std::stoll(f[2]), free = std::stoll(f[3]);
    // The total must fall below the image size given to LoopDisk and above 40 MiB, which leaves
    // room for what ext4 keeps for itself.
    EXPECT_GT(total, 40ll << 20);
    EXPECT_LE(total, 64ll << 20);
    EXPECT_GT(free, 0);
    // Free space must be below the total minus the 300000 bytes just written.
    EXPECT_LT(free, total - 300000);
    EXPECT_TRUE(f[4].starts_with("PHOTOS2 (ext4): ")) << f[4];
    EXPECT_TRUE(f[4].ends_with(" free at the last index")) << f[4];
    EXPECT_EQ(f[5], point + "/");  // where the disk is now
}

}  // namespace
}  // namespace mrv::test
