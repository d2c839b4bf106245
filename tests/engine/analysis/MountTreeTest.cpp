// The tree a mount serves, made from small catalogues written here line by
// line: what each folder holds, where the catalogue starts, and the folder
// walked twice.
#include <gtest/gtest.h>

#include "analysis/MountTree.h"
#include "core/TextFile.h"

namespace mrv {
namespace {

// Builds a catalogue from test lists: a header line then one line per entry string, and one
// folder-table line per folder numbered by its position, so an entry starting "0000001" belongs to
// folders[1].
IndexContents index(const std::vector<std::string>& folders, const std::vector<std::string>& entries) {
    Lines list{u"Morvane v5.0.0.4 - Database"}, table;
    for (const std::string& e : entries) list.push_back(fromUtf8(e));
    for (size_t k = 0; k < folders.size(); ++k)
        table.push_back(folderNumberText(static_cast<int64_t>(k)) + u"/" + fromUtf8(folders[k]));
    IndexContents out;
    // EXPECT, not ASSERT: a parse failure fails the test but still returns out, so the caller's
    // checks still run.
    EXPECT_TRUE(IndexContents::fromBytes(encodeUtf16Lines(list), encodeUtf16Lines(table), out).ok());
    return out;
}

// Every path below the root, "/" after a folder's, with a file's size.
void listing(const MountTree& t, MountTree::Node folder, const std::string& at, std::vector<std::string>& out) {
    for (size_t i = 0; i < t.childCount(folder); ++i) {
        const MountTree::Node n = t.child(folder, i);
        EXPECT_EQ(t.parent(n), folder);
        const std::string path = at + toUtf8(t.name(n));
        // Folders end in "/" and recurse with that as the new prefix; files get a space and their
        // size, so "in b" of size 3 under "b" gives "b/in b 3".
        if (t.isFolder(n)) {
            out.push_back(path + "/");
            listing(t, n, path + "/", out);
        } else {
            out.push_back(path + " " + std::to_string(t.size(n)));
        }
    }
}

std::vector<std::string> listing(const MountTree& t) {
    std::vector<std::string> out;
    listing(t, MountTree::kRoot, "", out);
    return out;
}

TEST(MountTree, FoldersHoldTheirEntriesSortedAndFindByName) {
    // "/d/b/" listed before its parent's line; "Z" sorts before "a" by units.
    const IndexContents disk = index({"/d/", "/d/b/"}, {"0000000/b/f/0/1", "0000000/a.txt/a/5/1", "0000000/Z/a/7/1",
                                                        "0000000/empty/f/0/1", "0000001/in b/a/3/1"});
    // With one unnamed source, folder 0 "/d/" is the root itself; entries marked "f" list as
    // folders, and entries marked "a" list as files sized by the fourth field.
    const MountTree t({{.index = &disk, .name = {}, .topWallSeconds = 0}});
    EXPECT_EQ(listing(t), (std::vector<std::string>{"Z 7", "a.txt 5", "b/", "b/in b 3", "empty/"}));
    const MountTree::Node b = t.find(MountTree::kRoot, u"b");
    ASSERT_NE(b, MountTree::kNone);
    // Only folders count: "b" and "empty", not the two files.
    EXPECT_EQ(t.subfolderCount(MountTree::kRoot), 2u);
    EXPECT_EQ(t.diskPath(t.find(b, u"in b")), u"/d/b/in b");
    EXPECT_EQ(t.find(MountTree::kRoot, u"B"), MountTree::kNone);  // names are exact
    // find looks only at direct children, and "a.txt" is in the root.
    EXPECT_EQ(t.find(b, u"a.txt"), MountTree::kNone);
}

TEST(MountTree, WhereTheCatalogueStarts) {
    // First case: folders 1 and 2 share a path, each holding "x", yet "x" lists once. Second: with
    // no shared top folder, each included folder lists under its last part, and the later "photos"
    // in table order gets " (2)".
    const struct {
        const char* name;
        std::vector<std::string> folders, entries, expected;
    } cases[] = {
        {.name = "a folder walked twice (included on its own and below another) shows once",
         .folders = {"/d/", "/d/s/", "/d/s/"},
         .entries = {"0000000/s/f/0/1", "0000001/x/a/1/1", "0000002/x/a/1/1"},
         .expected = {"s/", "s/x 1"}},
        {.name = "several included folders: one folder each, by its last part",
         .folders = {"/m/photos/", "/n/photos/", "/music/"},
         .entries = {"0000000/a/a/1/1", "0000001/b/a/2/1", "0000002/c/a/3/1"},
         .expected = {"music/", "music/c 3", "photos/", "photos/a 1", "photos (2)/", "photos (2)/b 2"}},
        {.name = "an empty catalogue", .folders = {}, .entries = {}, .expected = {}},
    };
    for (const auto& c : cases) {
        const IndexContents disk = index(c.folders, c.entries);
        const MountTree t({{.index = &disk, .name = {}, .topWallSeconds = 0}});
        EXPECT_EQ(listing(t), c.expected) << c.name;
    }
}

TEST(MountTree, SeveralDatabasesUnderOneRoot) {
    const IndexContents one = index({"/a/"}, {"0000000/x/a/1/1"});
    const IndexContents two = index({"/b/"}, {"0000000/y/a/2/1"});
    const MountTree t({{.index = &one, .name = u"One", .topWallSeconds = 0},
                       {.index = &two, .name = u"Two", .topWallSeconds = 0}});
    EXPECT_EQ(listing(t), (std::vector<std::string>{"One/", "One/x 1", "Two/", "Two/y 2"}));
    const MountTree::Node y = t.find(t.find(MountTree::kRoot, u"Two"), u"y");
    // sourceOf is the source's position in the constructor list: "Two" is second, so 1.
    EXPECT_EQ(t.sourceOf(y), 1u);
    // The disk path comes from that source's own folder table, where folder 0 is "/b/".
    EXPECT_EQ(t.diskPath(y), u"/b/y");
}

}  // namespace
}  // namespace mrv
