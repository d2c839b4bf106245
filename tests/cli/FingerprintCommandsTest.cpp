// mrv with fingerprints: the on|off options of add and edit, dupes by
// content with the trees moved away, and verify's findings and exit
// statuses, on small trees indexed by mrv itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

namespace fs = std::filesystem;

// Files are checked in the walk's order, which the file system chooses.
std::vector<std::string> sortedLines(const std::string& text) {
    // Only text ended by a line feed becomes a line, so "a\nb" gives just {"a"}; an output must
    // end in '\n' for its last line to count.
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    // Sorting lets two outputs be compared whatever order the walk listed the files in.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Each test starts with Disk indexed with fingerprints on and Backup added without them; the
// backup file has photo.jpg's content under another name, and other.jpg matches it only in size.
class FingerprintCommands : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(dir / "disk/photo.jpg", std::string(20000, 'p'));
        writeFile(dir / "disk/other.jpg", std::string(20000, 'q'));  // same size, other content
        // The line feed in the name comes back escaped as "\n" in the tsv of dupes.
        writeFile(dir / "backup/renamed\nwith line feed.jpg", std::string(20000, 'p'));
        // The include list is folders each ended by ';'; an ASSERT failing here stops the test
        // before its body runs.
        ASSERT_EQ(mrv({"add", "--title", "Disk", "--include", dir / "disk;", "--fingerprints", "on"}).exit, 0);
        ASSERT_EQ(mrv({"add", "--title", "Backup", "--include", dir / "backup;"}).exit, 0);
    }
    // Every run gets this fixture's own program folder, so no two tests share a catalogue.
    ProcessResult mrv(std::vector<std::string> args) { return runMrv(MRV_EXECUTABLE, home.path(), std::move(args)); }
    TempDir home, dir;
};

// "yes" and an empty value are usage errors (exit 2) and the valid pair succeeds; the options must
// then live in .dbo files, not in Databases.ini.
TEST_F(FingerprintCommands, OptionsAreCheckedAndKeptBesideTheCatalogue) {
    const struct {
        std::vector<std::string> args;
        int exit;
    } cases[] = {
        {{"edit", "Backup", "--fingerprints", "yes"}, 2},
        {{"edit", "Backup", "--index-when-plugged", ""}, 2},
        {{"edit", "Backup", "--fingerprints", "on", "--index-when-plugged", "on"}, 0},
    };
    // The option and value are printed so a failing case names itself.
    for (const auto& c : cases) EXPECT_EQ(mrv(c.args).exit, c.exit) << c.args[2] << " " << c.args[3];
    const std::string ini = readFile(home / "databases/Databases.ini");
    // The option's name, as UTF-16LE bytes, must not appear anywhere in the catalogue file.
    EXPECT_EQ(ini.find(utf16le("ingerprint")), std::string::npos) << "the catalogue file keeps its fixed block";
    int options = 0;
    // A bool adds 0 or 1, so this counts the .dbo files.
    for (const auto& e : fs::directory_iterator(home / "databases")) options += e.path().extension() == ".dbo";
    // One from Disk's add and one from Backup's successful edit.
    EXPECT_EQ(options, 2);
}

TEST_F(FingerprintCommands, DupesByContentWithTheDisksAwayAndVerifyOnceBack) {
    // Backup must have fingerprints before the index run, or its copy of photo.jpg could not be
    // matched by content.
    ASSERT_EQ(mrv({"edit", "Backup", "--fingerprints", "on"}).exit, 0);
    ProcessResult r = mrv({"index"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.err.find("fingerprints: 2 files"), std::string::npos) << r.err;
    // With both trees moved away, dupes must answer from the index alone.
    fs::rename(dir / "disk", dir / "shelf-disk");
    fs::rename(dir / "backup", dir / "shelf-backup");

    r = mrv({"dupes", "--by", "content", "--format", "tsv"});
    ASSERT_EQ(r.exit, 0) << r.err;
    // Group 1 holds photo.jpg and its renamed copy; other.jpg has the same 20000 bytes of size but
    // not the same content, so it is absent.
    EXPECT_EQ(r.out, "1\t20000\t20000\tDisk\t" + dir / "disk/photo.jpg\n" + "1\t20000\t20000\tBackup\t" +
                         dir / "backup/renamed\\nwith line feed.jpg\n");
    r = mrv({"verify", "Disk"});
    // Exit 3 with nothing on standard output when the database's folder is not there.
    EXPECT_EQ(r.exit, 3) << "the disk is not plugged in: " << r.err;
    EXPECT_EQ(r.out, "");

    // Only Disk comes back; Backup stays moved away.
    fs::rename(dir / "shelf-disk", dir / "disk");
    r = mrv({"verify", "Disk"});
    // Nothing changed since the index: exit 0 and no findings.
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "");
    {
        // One byte changed, the time put back.
        struct stat st {};
        // The times are read first so they can be put back after the write.
        ASSERT_EQ(::stat((dir / "disk/other.jpg").c_str(), &st), 0);
        std::fstream f(dir / "disk/other.jpg", std::ios::in | std::ios::out | std::ios::binary);
        // Overwriting at offset 100 changes one byte and keeps the size at 20000.
        f.seekp(100);
        f.put('Q');
        f.close();
        // With size and modification time as indexed, only the fingerprint can tell, so other.jpg
        // is reported as corrupted rather than edited.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "disk/other.jpg").c_str(), times, 0), 0);
    }
    // photo.jpg now has 9 bytes and a new time, so it counts as edited; new.jpg is not in the
    // index at all.
    writeFile(dir / "disk/photo.jpg", "retouched");
    writeFile(dir / "disk/new.jpg", "new");
    r = mrv({"verify", "Disk"});
    // Exit 1 when verify finds anything.
    EXPECT_EQ(r.exit, 1) << r.err;
    // Without --verbose the edited photo.jpg is not listed; corrupted and new are.
    EXPECT_EQ(r.out, "corrupted\t" + dir / "disk/other.jpg\n" + "new\t" + dir / "disk/new.jpg\n");
    r = mrv({"verify", "Disk", "--verbose"});
    // --verbose adds the edited line; the lines are sorted because their order follows the walk.
    EXPECT_EQ(sortedLines(r.out), sortedLines("edited\t" + dir / "disk/photo.jpg\n" + "corrupted\t" + dir / "disk/other.jpg\n" +
                                              "new\t" + dir / "disk/new.jpg\n"));
    r = mrv({"dupes", "--by", "content"});
    // Dupes still runs on the unchanged index and exits 0.
    EXPECT_EQ(r.exit, 0) << "verify writes nothing: the index still holds the old contents";
}

}  // namespace
}  // namespace mrv::test
