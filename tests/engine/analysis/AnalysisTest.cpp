// Duplicates, changes, folders and the overview of small catalogues written
// here, line by line.
#include <gtest/gtest.h>

#include "analysis/CatalogueTree.h"
#include "analysis/DiskStats.h"
#include "analysis/Duplicates.h"
#include "analysis/FolderBrowse.h"
#include "analysis/IndexDiff.h"
#include "catalogue/CatalogueFile.h"
#include "core/TextFile.h"
#include "indexing/IndexBuilder.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

namespace mrv {
namespace {

// An index of these folders (line k = folder k) and entry lines, as an index
// run writes them ("0000001/name/a/size/date").
IndexContents index(const std::vector<std::string>& folders, const std::vector<std::string>& entries) {
    // The entry list starts with its header line; the folder table gets none.
    Lines list{u"Morvane v5.0.0.4 - Database"}, table;
    for (const std::string& e : entries) list.push_back(fromUtf8(e));
    // Folder k's line begins with folderNumberText(k), the number that entry lines refer to, so an
    // entry starting "0000001/" belongs to the second folder given.
    for (size_t k = 0; k < folders.size(); ++k) table.push_back(folderNumberText(static_cast<int64_t>(k)) + u"/" + fromUtf8(folders[k]));
    IndexContents out;
    // A parse failure marks the test failed, but the contents are still returned.
    EXPECT_TRUE(IndexContents::fromBytes(encodeUtf16Lines(list), encodeUtf16Lines(table), out).ok());
    return out;
}

TEST(Duplicates, GroupsByTheChosenKeyLargestWasteFirst) {
    // disk1 holds /a/ and /a/sub/, with "sub" entered as a folder. song.mp3 appears in /a/ at date
    // 100, in /a/sub/ at date 200 and in /b/ at date 100.
    const IndexContents disk1 = index({"/a/", "/a/sub/"}, {"0000000/sub/f/0/1", "0000000/song.mp3/a/5000/100",
                                                           "0000000/photo.jpg/a/300/100", "0000001/song.mp3/a/5000/200",
                                                           "0000001/empty/a/0/1", "0000001/other.txt/a/300/100"});
    const IndexContents disk2 = index({"/b/"}, {"0000000/song.mp3/a/5000/100", "0000000/photo.jpg/a/300/100",
                                                "0000000/empty/a/0/1"});
    const struct {
        const char* name;
        DuplicateKey key;
        std::vector<std::vector<std::string>> groups;  // paths per group, in order
    } cases[] = {
        {.name = "size",
         .key = DuplicateKey::Size,
         .groups = {{"/a/song.mp3", "/a/sub/song.mp3", "/b/song.mp3"}, {"/a/photo.jpg", "/a/sub/other.txt", "/b/photo.jpg"}}},
        {.name = "name and size",
         .key = DuplicateKey::NameSize,
         .groups = {{"/a/song.mp3", "/a/sub/song.mp3", "/b/song.mp3"}, {"/a/photo.jpg", "/b/photo.jpg"}}},
        {.name = "name, size and date",
         .key = DuplicateKey::NameSizeDate,
         .groups = {{"/a/song.mp3", "/b/song.mp3"}, {"/a/photo.jpg", "/b/photo.jpg"}}},
    };
    for (const auto& c : cases) {
        // Groups come largest waste first: three 5000-byte song.mp3 files waste 2 × 5000 = 10000,
        // ahead of the 300-byte group's 600. By name and size, other.txt drops out; adding the
        // date also drops /a/sub/song.mp3, dated 200. The last argument 1 leaves out the size-0
        // files.
        const std::vector<DuplicateGroup> groups = findDuplicates({&disk1, &disk2}, c.key, 1);
        std::vector<std::vector<std::string>> paths;
        for (const DuplicateGroup& g : groups) {
            paths.emplace_back();
            for (const DuplicateFile& f : g.files) paths.back().push_back(toUtf8(f.path()));
            EXPECT_EQ(g.wasted, static_cast<int64_t>(g.files.size() - 1) * g.size) << c.name;
        }
        EXPECT_EQ(paths, c.groups) << c.name;
    }
    // Empty files count when asked for.
    EXPECT_EQ(findDuplicates({&disk1, &disk2}, DuplicateKey::NameSize, 0).size(), 3u);
}

TEST(Duplicates, RowsOfASearchGroupTheSameWay) {
    // groupOf holds each row's group index, or -1 for none; wasted holds each group's waste, in
    // group order.
    const std::vector<DuplicateRow> rows = {
        {.name = u"a.mp3", .size = 10, .date = 1, .isFolder = false}, {.name = u"b.mp3", .size = 10, .date = 1, .isFolder = false},
        {.name = u"a.mp3", .size = 10, .date = 2, .isFolder = false}, {.name = u"dir", .size = 0, .date = 1, .isFolder = true},
        {.name = u"big", .size = 500, .date = 1, .isFolder = false},  {.name = u"big", .size = 500, .date = 1, .isFolder = false}};
    // By size, the two 500-byte "big" rows waste 500 and come first as group 0. The three 10-byte
    // files waste 2 × 10 = 20 as group 1. The folder row joins no group.
    const RowGroups bySize = groupDuplicateRows(rows, DuplicateKey::Size, 1);
    EXPECT_EQ(bySize.groupOf, (std::vector<int64_t>{1, 1, 1, -1, 0, 0}));
    EXPECT_EQ(bySize.wasted, (std::vector<int64_t>{500, 20}));
    // By name and size, b.mp3 stands alone. By name, size and date, the two a.mp3 rows differ in
    // date, which leaves only "big".
    const RowGroups byName = groupDuplicateRows(rows, DuplicateKey::NameSize, 1);
    EXPECT_EQ(byName.groupOf, (std::vector<int64_t>{1, -1, 1, -1, 0, 0}));
    const RowGroups byDate = groupDuplicateRows(rows, DuplicateKey::NameSizeDate, 1);
    EXPECT_EQ(byDate.groupOf, (std::vector<int64_t>{-1, -1, -1, -1, 0, 0}));
}

TEST(CatalogueTree, OpensOneFolderAtATime) {
    const IndexContents disk = index({"/m/", "/m/b/", "/m/b/c/"},
                                     {"0000000/b/f/0/1", "0000000/a.txt/a/1/1", "0000001/x.bin/a/100/1",
                                      "0000001/c/f/0/1", "0000002/y.bin/a/20/1"});
    // "/m/b/" is folder 1, so x.bin and the folder entry c are its entries, and y.bin belongs to
    // /m/b/c/.
    const CatalogueTree tree(disk);
    EXPECT_EQ(tree.roots(), std::vector<Text>{u"/m/"});
    EXPECT_EQ(tree.subfolders(u"/m/"), std::vector<Text>{u"/m/b/"});
    EXPECT_EQ(tree.subfolders(u"/m/b/"), std::vector<Text>{u"/m/b/c/"});
    EXPECT_TRUE(tree.hasSubfolders(u"/m/b/"));
    EXPECT_FALSE(tree.hasSubfolders(u"/m/b/c/"));
    ASSERT_EQ(tree.entries(u"/m/b/c/").size(), 1u);
    EXPECT_EQ(tree.entries(u"/m/b/c/")[0].size, 20);
    EXPECT_TRUE(tree.entries(u"/m/nothing/").empty());
    // Each folder's size holds every file below it, at any depth.
    EXPECT_EQ(tree.totalBytes(u"/m/"), 121);
    EXPECT_EQ(tree.totalBytes(u"/m/b/"), 120);
    EXPECT_EQ(tree.totalBytes(u"/m/b/c/"), 20);
    EXPECT_EQ(tree.totalBytes(u"/m/nothing/"), 0);
}

// A real index, read from its mapped files (the folder table may answer
// from its text or from its lines, with views of a path at either place):
// each folder keeps all its entries, and its size all the bytes below it.
TEST(CatalogueTree, ARealIndexKeepsEachFolderWhole) {
    test::TempDir home;
    // Two folders of 3000 two-byte files each: 6000 bytes per folder and 12000 at the root.
    const std::string tree = home / "tree/";
    for (const char* sub : {"a/", "b/"}) {
        std::filesystem::create_directories(tree + sub);
        for (int i = 0; i < 3000; ++i) std::ofstream(tree + sub + std::to_string(i)) << "xy";
    }
    const AppPaths paths = AppPaths::forFolder(home / "program");
    test::makeDirs(paths.program);
    // The program folder and its subfolders must exist before the catalogue is loaded and a
    // database is created in it.
    paths.createFolders();
    Catalogue catalogue;
    CatalogueLoadReport report;
    ASSERT_TRUE(loadCatalogue(paths, catalogue, report).ok());
    DatabaseSettings s;
    s.title = u"Tree";
    s.include = fromUtf8(tree + ";");
    s.startDate = s.startTime = nowDateTime();
    Text realName;
    // The database is created before the builder is made, so the index run covers it.
    ASSERT_TRUE(createDatabase(paths, catalogue, s, &realName).ok());
    RunState run;
    MainThread mainThread;
    IndexBuilder builder(run, mainThread, paths, catalogue);
    builder.btnIndexClick();
    // Blocks until the run ends; only then are the index files complete for openCurrent.
    builder.waitUntilFinished();
    ASSERT_FALSE(builder.lastFailure().has_value());

    IndexContents index;
    ASSERT_TRUE(IndexContents::openCurrent(paths, realName, index).ok());
    const CatalogueTree catalogueTree(index);
    for (const char* sub : {"a/", "b/"}) {
        EXPECT_EQ(catalogueTree.entries(fromUtf8(tree + sub)).size(), 3000u) << sub;
        EXPECT_EQ(catalogueTree.totalBytes(fromUtf8(tree + sub)), 6000) << sub;
    }
    EXPECT_EQ(catalogueTree.totalBytes(fromUtf8(tree)), 12000);
}

TEST(CatalogueTree, ListsFoldersAsAFileManagerDoes) {
    // In index order: upper case before lower, "10" before "9".
    const IndexContents disk = index({"/m/"}, {"0000000/Beta/f/0/1", "0000000/Patch/f/0/1", "0000000/disk 10/f/0/1",
                                               "0000000/disk 9/f/0/1", "0000000/alpha/f/0/1", "0000000/patch/f/0/1",
                                               "0000000/\xC3\x89t\xC3\xA9/f/0/1", "0000000/a.txt/a/1/1"});
    // Built with "en", the tree lists subfolders in the order checked below rather than in index
    // order.
    const CatalogueTree tree(disk, "en");
    // Case ignored, numbers as numbers, accents kept; "Patch" and "patch"
    // both, by their units.
    EXPECT_EQ(tree.subfolders(u"/m/"), (std::vector<Text>{u"/m/alpha/", u"/m/Beta/", u"/m/disk 9/", u"/m/disk 10/",
                                                         u"/m/\u00C9t\u00E9/", u"/m/Patch/", u"/m/patch/"}));
    // Roots follow the same order: "Disk 9" comes before "disk 10" despite the capital.
    const IndexContents two = index({"/media/disk 10/", "/media/Disk 9/"}, {"0000000/a/a/1/1", "0000001/b/a/1/1"});
    EXPECT_EQ(CatalogueTree(two, "en").roots(), (std::vector<Text>{u"/media/Disk 9/", u"/media/disk 10/"}));
}

TEST(IndexDiff, AddedRemovedAndChangedBetweenTwoGenerations) {
    const IndexContents before = index({"/d/"}, {"0000000/kept.txt/a/10/100", "0000000/gone.txt/a/5/100",
                                                 "0000000/grown.txt/a/10/100", "0000000/touched.txt/a/7/100",
                                                 "0000000/dir/f/0/100"});
    const IndexContents after = index({"/d/"}, {"0000000/kept.txt/a/10/100", "0000000/new.txt/a/1/300",
                                                "0000000/grown.txt/a/20/300", "0000000/touched.txt/a/7/200",
                                                "0000000/dir/f/0/400"});
    // kept.txt is unchanged and left out; grown.txt changed size, and touched.txt only its date.
    // The folder dir changed its date too but is not listed. Changes come sorted by path, whatever
    // their kind.
    const IndexDiff diff = diffIndexes(before, after, {}, {});
    std::vector<std::string> seen;
    for (const EntryChange& c : diff.changes)
        seen.push_back(std::string(c.kind == EntryChange::Added ? "+" : c.kind == EntryChange::Removed ? "-" : "~") +
                       toUtf8(c.path));
    EXPECT_EQ(seen, (std::vector<std::string>{"-/d/gone.txt", "~/d/grown.txt", "+/d/new.txt", "~/d/touched.txt"}));
    EXPECT_EQ(diff.added, 1);
    EXPECT_EQ(diff.removed, 1);
    EXPECT_EQ(diff.changed, 2);

    // Two databases by their paths below their included folders.
    const IndexContents backup = index({"/backup/d/"}, {"0000000/kept.txt/a/10/100", "0000000/gone.txt/a/5/100"});
    // Paths are compared below /d/ and /backup/d/, so kept.txt and gone.txt match their copies and
    // the other three entries of before count as removed.
    const IndexDiff relative = diffIndexes(before, backup, {u"/d/"}, {u"/backup/d/"});
    EXPECT_EQ(relative.removed, 3);  // grown.txt, touched.txt, dir
    EXPECT_EQ(relative.added, 0);
    EXPECT_EQ(relative.changed, 0);
}

TEST(FolderBrowse, OneFolderItsSubtreeAndFolderSizes) {
    const IndexContents disk = index({"/m/", "/m/b/", "/m/b/c/"},
                                     {"0000000/b/f/0/1", "0000000/a.txt/a/1/1", "0000000/empty/f/0/1",
                                      "0000001/x.bin/a/100/1", "0000001/c/f/0/1", "0000002/y.bin/a/20/1"});
    std::vector<BrowsedFolder> out;
    // A path without its final slash is found too. With default options only the folder's own
    // entries come back, sorted by name, and folder entries have size 0.
    ASSERT_TRUE(browseFolder(disk, u"/m", {}, out));
    ASSERT_EQ(out.size(), 1u);
    std::vector<std::string> names;
    for (const BrowsedEntry& e : out[0].entries) names.push_back(toUtf8(e.name) + ":" + std::to_string(e.size));
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt:1", "b:0", "empty:0"}));

    // Recursive browsing returns the folder and every folder below it, /m/ first. With sumFolders,
    // a folder entry carries the bytes below it.
    ASSERT_TRUE(browseFolder(disk, u"/m/", {.recursive = true, .sumFolders = true}, out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(toUtf8(out[1].path), "/m/b/");
    EXPECT_EQ(out[0].entries[1].size, 120);  // b holds x.bin and c/y.bin
    EXPECT_EQ(out[1].entries[0].size, 20);   // c

    ASSERT_TRUE(browseFolder(disk, u"/m/empty/", {}, out));  // known from its parent, holds nothing
    EXPECT_TRUE(out.at(0).entries.empty());
    // A folder the index does not know returns false.
    EXPECT_FALSE(browseFolder(disk, u"/m/nothing/", {}, out));
    EXPECT_FALSE(browseFolder(disk, u"/elsewhere", {}, out));
}

TEST(DiskStats, TotalsAreTheSumOfTheEntries) {
    const IndexContents disk = index({"/s/", "/s/music/", "/s/docs/"},
                                     {"0000000/music/f/0/1", "0000000/docs/f/0/1", "0000000/top.TXT/a/5/1",
                                      "0000001/a.mp3/a/4000/1", "0000001/b.MP3/a/6000/1", "0000002/c.txt/a/50/1",
                                      "0000002/README/a/7/1"});
    // The last argument caps the per-extension list at two lines.
    const DiskStats s = diskStats(disk, {u"/s/"}, 2);
    // The five files are top.TXT, a.mp3, b.MP3, c.txt and README. The folder count holds music and
    // docs, and the bytes add up to 5 + 4000 + 6000 + 50 + 7 = 10062.
    EXPECT_EQ(s.files, 5);
    EXPECT_EQ(s.folders, 2);
    EXPECT_EQ(s.bytes, 10062);
    ASSERT_EQ(s.byExtension.size(), 2u);
    // .mp3 sums a.mp3 and b.MP3 to 10000 and comes first; README, having no extension, is in
    // neither of the two lines.
    EXPECT_EQ(toUtf8(s.byExtension[0].key), ".mp3");
    EXPECT_EQ(s.byExtension[0].bytes, 10000);
    EXPECT_EQ(s.byExtension[1].bytes, 55);  // .txt, either case
    int64_t byFolder = 0;
    // With room for 100 lines every top folder is listed, so the lines add up to the total.
    for (const StatsLine& l : diskStats(disk, {u"/s/"}, 100).byTopFolder) byFolder += l.bytes;
    EXPECT_EQ(byFolder, s.bytes);
    EXPECT_EQ(toUtf8(s.largestFiles.at(0).key), "/s/music/b.MP3");
}

}  // namespace
}  // namespace mrv
