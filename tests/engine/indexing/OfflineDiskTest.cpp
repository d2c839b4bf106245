// An unplugged disk keeps its catalogue: a database whose folder is there
// but no longer holds what it held (an empty mount point, an emptied folder)
// is skipped like a missing one, unless the run is told to go ahead. And the
// walk stays out of network and removable mounts below its folders.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "catalogue/CatalogueFile.h"
#include "indexing/FindFileIndex.h"
#include "indexing/IndexBuilder.h"
#include "indexing/VolumeRecord.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

namespace fs = std::filesystem;

// Progress listener that keeps every skip notice a run reports, so a test can check how many
// databases were skipped, whether each was judged offline, and the reason text.
class Skips : public IndexProgress {
public:
    void databaseSkipped(const IndexSkip& s) override { skips.push_back(s); }
    std::vector<IndexSkip> skips;
};

// Each test gets a fresh temporary program folder and a catalogue with one database whose only
// included folder is `disk`. `realName` receives the name createDatabase chose. Every later lookup
// uses it: the catalogue row, the packed index file and the volume record.
class OfflineDisk : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeDirs(paths.program);
        paths.createFolders();
        DatabaseSettings s;
        s.title = u"Disk";
        // The include list is semicolon-terminated. The folder need not exist yet, since each test
        // creates or mounts it itself.
        s.include = fromUtf8(disk + ";");
        s.startDate = s.startTime = nowDateTime();
        ASSERT_TRUE(createDatabase(paths, catalogue, s, &realName).ok());
    }
    void TearDown() override {
        // Unmounts only when a test left its tmpfs mounted, for instance when a failed assertion
        // returned before its own umount. `mounted` tracks this.
        if (mounted) ::umount(disk.c_str());
    }

    // One run; returns what it skipped.
    std::vector<IndexSkip> index(std::vector<Text> forced = {}) {
        // A fresh listener, run state and builder per call, so skips from an earlier run never
        // leak into the returned list.
        Skips progress;
        RunState run;
        MainThread mainThread;
        IndexBuilder builder(run, mainThread, paths, catalogue, nullptr, &progress);
        // Forced names are databases the run must index even when their folder looks offline or
        // empty; the default empty list forces none.
        builder.setForced(std::move(forced));
        builder.btnIndexClick();
        // Progress is read only after the run has finished, so the returned skip list is complete.
        builder.waitUntilFinished();
        EXPECT_FALSE(builder.lastFailure().has_value());
        return progress.skips;
    }
    // Raw bytes of the database's .dbp file. Equal bytes before and after a run show that the
    // skipped run left the stored index untouched.
    std::string packed() const { return test::readFile(paths.databases + toUtf8(realName) + ".dbp"); }
    // Judges the database's included folders against the current mount table, as online, offline
    // or missing.
    Reachability reach() const {
        return checkIncludedFolders(paths, realName, catalogue.entry(realName)->Include, MountTable::current());
    }

    test::TempDir dir;
    AppPaths paths = AppPaths::forFolder(dir / "prog/");
    std::string disk = dir / "disk";
    Catalogue catalogue;
    Text realName;
    bool mounted = false;
};

// 30 files are indexed, then the folder is emptied but kept. The next run must treat it as offline
// and quote the last count of 30. It must leave the catalogue total and packed index as they were
// until the database is forced.
TEST_F(OfflineDisk, AnEmptiedFolderIsSkippedUntilTheRunIsForced) {
    for (int i = 0; i < 30; ++i) test::writeFile(disk + "/f" + std::to_string(i), "x");
    EXPECT_TRUE(index().empty());
    EXPECT_EQ(catalogue.entry(realName)->TotalItems, 30);
    const std::string before = packed();

    // Removing and recreating the folder gives an existing but empty folder, which is distinct
    // from a missing one.
    fs::remove_all(disk);
    fs::create_directory(disk);
    const std::vector<IndexSkip> skipped = index();
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_TRUE(skipped[0].offline);
    EXPECT_NE(skipped[0].reason.find("is empty, where the last index found 30 entries"), std::string::npos)
        << skipped[0].reason;
    EXPECT_EQ(catalogue.entry(realName)->TotalItems, 30);
    EXPECT_EQ(packed(), before);
    EXPECT_EQ(reach().state, Reachability::Offline);

    // The user says the folder really was emptied.
    EXPECT_TRUE(index({realName}).empty());
    // After the forced run the recorded total is 0, so the empty folder no longer looks like an
    // unplugged disk and reads as online.
    EXPECT_EQ(catalogue.entry(realName)->TotalItems, 0);
    EXPECT_TRUE(reach().online());

    // A folder that is gone altogether is missing, forced or not.
    fs::remove_all(disk);
    // Forcing does not help a folder that is absent: the skip is not marked offline and the state
    // is Missing.
    const std::vector<IndexSkip> missing = index({realName});
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_FALSE(missing[0].offline);
    EXPECT_EQ(reach().state, Reachability::Missing);
}

// Each case spoils the volume record in a different way after a normal run. Only the last packed
// index is left to show that the folder used to hold entries, so the reason cannot quote a count.
TEST_F(OfflineDisk, WithoutItsVolumeRecordTheLastIndexStillTellsAnEmptyFolderFromTheDisk) {
    const std::string record = volumeRecordPath(paths, realName);
    const struct {
        const char* what;
        std::function<void()> lose;
    } cases[] = {
        // An exchange archive carries no record: an imported database has none.
        {"no record", [&] { fs::remove(record); }},
        {"a damaged record", [&] { test::writeFile(record, "\xFF\xFEnot a record"); }},
        {"a record of other folders",
         [&] {
             FolderVolume other;
             other.folder = u"/elsewhere/";
             ASSERT_TRUE(writeVolumeRecord(record, {other}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case refills the folder and indexes normally first, which rebuilds the index before
        // `lose` spoils the record.
        for (int i = 0; i < 20; ++i) test::writeFile(disk + "/f" + std::to_string(i), "x");
        EXPECT_TRUE(index().empty());
        const std::string before = packed();
        // The record is spoiled before the folder is emptied, so the next run sees both at once.
        c.lose();
        fs::remove_all(disk);
        fs::create_directory(disk);
        const std::vector<IndexSkip> skipped = index();
        ASSERT_EQ(skipped.size(), 1u);
        EXPECT_TRUE(skipped[0].offline);
        EXPECT_NE(skipped[0].reason.find("is empty, where the last index found entries"), std::string::npos)
            << skipped[0].reason;
        EXPECT_EQ(packed(), before);
        EXPECT_EQ(catalogue.entry(realName)->TotalItems, 20);
    }
}

// An exclude covering the whole folder makes a run record nothing although files are there. That
// result must not overwrite the 20 stored entries unless the database is forced.
TEST_F(OfflineDisk, ARunThatFindsNothingNeverReplacesAnIndexThatHeldEntries) {
    for (int i = 0; i < 20; ++i) test::writeFile(disk + "/f" + std::to_string(i), "x");
    EXPECT_TRUE(index().empty());
    const std::string before = packed();
    // The folder is there and not empty, but the run records nothing in it.
    catalogue.update(realName, [&](DatabaseEntry& e) { e.Exclude = fromUtf8(disk + "/;"); });
    const std::vector<IndexSkip> skipped = index();
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_NE(skipped[0].reason.find("nothing was found"), std::string::npos) << skipped[0].reason;
    EXPECT_EQ(packed(), before);
    EXPECT_EQ(catalogue.entry(realName)->TotalItems, 20);
    EXPECT_TRUE(index({realName}).empty());  // unless the user says so
    EXPECT_EQ(catalogue.entry(realName)->TotalItems, 0);
}

// A 1 MiB tmpfs is mounted on the included folder and indexed. After unmounting, the empty
// directory underneath is what the run sees, and it must be reported as no longer a mount point.
// Without root the test is skipped.
TEST_F(OfflineDisk, TheEmptyMountPointOfAnUnpluggedDiskKeepsItsCatalogue) {
    fs::create_directory(disk);
    if (::mount("morvane-test", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root: " << std::strerror(errno);
    mounted = true;
    for (int i = 0; i < 12; ++i) test::writeFile(disk + "/f" + std::to_string(i), "x");
    EXPECT_TRUE(index().empty());
    EXPECT_EQ(catalogue.entry(realName)->TotalItems, 12);
    EXPECT_TRUE(reach().online());
    const std::string before = packed();

    // `mounted` is cleared right after a successful umount, so TearDown does not unmount again.
    ASSERT_EQ(::umount(disk.c_str()), 0);
    mounted = false;
    const std::vector<IndexSkip> skipped = index();
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_TRUE(skipped[0].offline);
    EXPECT_NE(skipped[0].reason.find("is no longer a mount point"), std::string::npos) << skipped[0].reason;
    EXPECT_EQ(catalogue.entry(realName)->TotalItems, 12);
    EXPECT_EQ(packed(), before);
    EXPECT_EQ(reach().state, Reachability::Offline);
}

// Walk records, as "Location + Name".
class Paths : public FindFileEvents {
public:
    // Joins Location and Name of each match, so a file directly inside the walked folder appears
    // as its full path.
    void OnFileMatch(const FileDetails& e) override { seen.push_back(toUtf8(e.Location) + toUtf8(e.Name)); }
    std::vector<std::string> seen;
};

TEST_F(OfflineDisk, TheWalkStaysOutOfNetworkAndRemovableMounts) {
    const std::string mountPoint = disk + "/mnt";
    // A source of its own: tests running beside this one mount tmpfs too,
    // and their lines must not be taken for this one's.
    const std::string source = "morvane-walk-" + std::to_string(::getpid());
    test::writeFile(disk + "/top.txt", "x");
    fs::create_directories(mountPoint);
    if (::mount(source.c_str(), mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root: " << std::strerror(errno);
    test::writeFile(mountPoint + "/inside.txt", "x");
    // The live mountinfo text is read once. Each case then reparses a copy in which only the type
    // of this test's tmpfs is changed.
    std::ifstream in("/proc/self/mountinfo");
    const std::string real((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The same mounts, with the test's tmpfs told to be of another type.
    auto as = [&](const std::string& type) {
        // In mountinfo the filesystem type and source follow the " - " separator. The first
        // matching line is rewritten, and the text stays unchanged if the line is absent.
        std::string text = real;
        const std::string line = " - tmpfs " + source + " ";
        const size_t at = text.find(line);
        if (at != std::string::npos) text.replace(at, line.size(), " - " + type + " " + source + " ");
        return MountTable::parse(text);
    };
    // tmpfs and ext4 are entered. nfs4 and fuse.sshfs, which are network types, are not. A vfat
    // mount is left out only because the removable predicate flags it.
    const struct {
        const char* type;
        bool removable;
        bool entered;
    } cases[] = {
        {.type = "tmpfs", .removable = false, .entered = true},
        {.type = "nfs4", .removable = false, .entered = false},
        {.type = "fuse.sshfs", .removable = false, .entered = false},
        {.type = "vfat", .removable = true, .entered = false},
        {.type = "ext4", .removable = false, .entered = true},
    };
    for (const auto& c : cases) {
        Paths recorded;
        FindFileIndex walk(recorded);
        walk.setLocation(fromUtf8(disk));
        walk.setMounts([&] { return as(c.type); });
        // True only in the vfat case, and only for this test's own mount, so no other mount on the
        // machine counts as removable.
        walk.setRemovable([&](const MountEntry& e) { return c.removable && e.source == source; });
        walk.Execute();
        const auto has = [&](const std::string& p) {
            return std::find(recorded.seen.begin(), recorded.seen.end(), p) != recorded.seen.end();
        };
        // The mount point directory is always recorded as an entry of its parent, whether or not
        // the walk goes into it.
        EXPECT_TRUE(has(mountPoint)) << c.type;  // the mount point itself is an entry
        EXPECT_EQ(has(mountPoint + "/inside.txt"), c.entered) << c.type;
        // Named directly, the mount is walked.
        Paths direct;
        // When the mount itself is the location, it is walked whatever its type and with no
        // removable predicate. The single expected entry shows nothing outside it is reached.
        FindFileIndex inside(direct);
        inside.setLocation(fromUtf8(mountPoint));
        inside.setMounts([&] { return as(c.type); });
        inside.Execute();
        EXPECT_EQ(direct.seen, std::vector<std::string>{mountPoint + "/inside.txt"}) << c.type;
    }
    ::umount(mountPoint.c_str());
}

}  // namespace
}  // namespace mrv
