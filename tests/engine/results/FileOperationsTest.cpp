// Copy, move and delete of found files and folders on a tree made here.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "indexing/IndexEntry.h"
#include "results/FileOperations.h"
#include "results/ResultRow.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

namespace fs = std::filesystem;

bool exists(const std::string& p) { return fs::exists(fs::symlink_status(p)); }

// src/ holds: a.txt, b/a.txt, tree/ (hidden file, empty sub-folder, a link
// to the outside file, a nested file); outside.txt lies beside src/.
struct Tree {
    test::TempDir dir;
    std::string src = dir / "src/", out = dir / "out/";
    Tree() {
        test::writeFile(src + "a.txt", "top");
        test::writeFile(src + "b/a.txt", "lower");
        test::writeFile(src + "tree/.hidden", "h");
        test::writeFile(src + "tree/deep/file.bin", "deep");
        test::makeDirs(src + "tree/empty");
        test::writeFile(dir / "outside.txt", "keep me");
        EXPECT_EQ(::symlink((dir / "outside.txt").c_str(), (src + "tree/link").c_str()), 0);
        test::makeDirs(out);
    }
};

TEST(FileOperations, CopyKeepsTreesWholeLinksAsLinksAndTheLowerRowWins) {
    Tree t;
    FileOpReport r;
    copyEntries({{t.src + "a.txt", false}, {t.src + "b/a.txt", false}, {t.src + "tree", true}}, t.out, r);
    EXPECT_TRUE(r.failures.empty()) << r.failures.front();
    EXPECT_EQ(r.done, 3);
    EXPECT_EQ(test::readFile(t.out + "a.txt"), "lower");  // the same name twice: the later row stays
    EXPECT_EQ(test::readFile(t.out + "tree/.hidden"), "h");
    EXPECT_EQ(test::readFile(t.out + "tree/deep/file.bin"), "deep");
    EXPECT_TRUE(fs::is_directory(t.out + "tree/empty"));
    EXPECT_TRUE(fs::is_symlink(t.out + "tree/link"));
    EXPECT_EQ(fs::read_symlink(t.out + "tree/link"), fs::path(t.dir / "outside.txt"));
    EXPECT_EQ(test::readFile(t.src + "a.txt"), "top");  // sources untouched
    // Nothing but the copies in the target (no temporary files left).
    size_t entries = 0;
    for (auto it = fs::recursive_directory_iterator(t.out); it != fs::recursive_directory_iterator(); ++it) ++entries;
    EXPECT_EQ(entries, 7u);  // a.txt, tree, .hidden, deep, file.bin, empty, link
}

TEST(FileOperations, IntoItselfIsRefusedAndNothingIsMade) {
    Tree t;
    for (bool move : {false, true}) {
        FileOpReport r;
        (move ? moveEntries : copyEntries)({{t.src + "tree", true}}, t.src + "tree/deep", r);
        ASSERT_EQ(r.failures.size(), 1u);
        EXPECT_NE(r.failures[0].find("into itself"), std::string::npos);
        EXPECT_FALSE(exists(t.src + "tree/deep/tree"));
        EXPECT_EQ(test::readFile(t.src + "tree/deep/file.bin"), "deep");
    }
}

TEST(FileOperations, MoveRenamesMergesIntoAFolderWithContentsAndNeverLosesTheSource) {
    Tree t;
    // A folder of that name with other contents already in the target: merged.
    test::writeFile(t.out + "tree/already", "there");
    FileOpReport r;
    moveEntries({{t.src + "a.txt", false}, {t.src + "tree", true}}, t.out, r);
    EXPECT_TRUE(r.failures.empty()) << r.failures.front();
    EXPECT_EQ(r.done, 2);
    EXPECT_FALSE(exists(t.src + "a.txt"));
    EXPECT_FALSE(exists(t.src + "tree"));
    EXPECT_EQ(test::readFile(t.out + "a.txt"), "top");
    EXPECT_EQ(test::readFile(t.out + "tree/deep/file.bin"), "deep");
    EXPECT_EQ(test::readFile(t.out + "tree/already"), "there");
    EXPECT_TRUE(fs::is_symlink(t.out + "tree/link"));
    EXPECT_EQ(test::readFile(t.dir / "outside.txt"), "keep me");

    // A file whose place is taken by a folder cannot arrive: it stays where it was.
    test::makeDirs(t.out + "b-target/a.txt");
    FileOpReport blocked;
    moveEntries({{t.src + "b/a.txt", false}}, t.out + "b-target", blocked);
    EXPECT_EQ(blocked.done, 0);
    EXPECT_FALSE(blocked.failures.empty());
    EXPECT_EQ(test::readFile(t.src + "b/a.txt"), "lower");
}

TEST(FileOperations, MoveToAnotherFileSystemCopiesThenRemoves) {
    Tree t;
    char other[] = "/dev/shm/mrv-move-XXXXXX";
    struct stat a {}, b {};
    if (!::mkdtemp(other) || ::stat(other, &b) != 0 || ::stat(t.src.c_str(), &a) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    FileOpReport r;
    moveEntries({{t.src + "tree", true}, {t.src + "a.txt", false}}, other, r);
    EXPECT_TRUE(r.failures.empty()) << r.failures.front();
    EXPECT_EQ(r.done, 2);
    EXPECT_EQ(test::readFile(std::string(other) + "/tree/deep/file.bin"), "deep");
    EXPECT_TRUE(fs::is_symlink(std::string(other) + "/tree/link"));
    EXPECT_EQ(test::readFile(std::string(other) + "/a.txt"), "top");
    EXPECT_FALSE(exists(t.src + "tree"));
    EXPECT_FALSE(exists(t.src + "a.txt"));
    fs::remove_all(other);
}

TEST(FileOperations, DeleteRemovesTreesButNotWhatTheirLinksPointTo) {
    Tree t;
    FileOpReport r;
    deleteEntries({{t.src + "tree", true}, {t.src + "a.txt", false}, {t.src + "gone.txt", false}}, r);
    EXPECT_EQ(r.done, 2);
    ASSERT_EQ(r.failures.size(), 1u);  // the missing one, named
    EXPECT_NE(r.failures[0].find("gone.txt"), std::string::npos);
    EXPECT_FALSE(exists(t.src + "tree"));
    EXPECT_FALSE(exists(t.src + "a.txt"));
    EXPECT_EQ(test::readFile(t.dir / "outside.txt"), "keep me");
    EXPECT_EQ(test::readFile(t.src + "b/a.txt"), "lower");
}

TEST(FileOperations, AFoundRowCopiesUnderItsRealNameWhateverItHolds) {
    // A found row carries the name as stored in the index line; the file
    // operations get its real bytes back, line feed and non-UTF-8 byte too.
    test::TempDir dir;
    for (const std::string name : {"nl\nname.txt", "caf\xE9\ttab.txt"}) {
        const std::string src = dir / "src/", out = dir / "out/";
        test::writeFile(src + name, "content");
        test::makeDirs(out);
        Text line;
        appendIndexLine(line, u"0000000", fromFsName(name), false, 7, 0);
        FolderTable folders;
        folders.add(u"0000000", fromFsName(src));
        const ResultRow row = resultRowFromLine(line, {.Folders = folders,
                                                       .DateLayout = EntryDateLayout::WallClockSeconds,
                                                       .Database = u"Disk",
                                                       .FolderLabel = u"Folder",
                                                       .Now = 0});
        EXPECT_EQ(toFsName(row.fullPath()), src + name);
        FileOpReport r;
        copyEntries({{toFsName(row.fullPath()), false}}, out, r);
        EXPECT_TRUE(r.failures.empty()) << r.failures.front();
        EXPECT_EQ(test::readFile(out + name), "content");
        fs::remove_all(src);
        fs::remove_all(out);
    }
}

}  // namespace
}  // namespace mrv
