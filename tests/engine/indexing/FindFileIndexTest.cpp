/*
 * Runs the folder walker FindFileIndex and checks what it reports through a Recorder that counts
 * begin, finish and abort events and keeps each matched entry as a path, a kind and a size. walk
 * runs one whole walk for a location string and optional exclusion masks, and it checks that
 * exactly one begin and one finish were fired. expectedWalk works out the order the walker must
 * follow: it lists the entries of a folder before it recurses into that folder's subfolders. The
 * tests cover that order, folders read in pieces, masks, location prefixes and duplicate targets,
 * names that are not UTF-8, symbolic links, folders that cannot be listed, pseudo file systems and
 * an abort from another thread. A last test feeds ReaderCount::judge a series of windows of reads,
 * waits and rates.
 */
#include "indexing/FindFileIndex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "support/TempDir.h"

namespace mrv {
namespace {

namespace fs = std::filesystem;

// One reported entry, cut down to the fields the tests compare; the defaulted operator== lets a
// whole entry be checked in one EXPECT_EQ.
struct Reported {
    std::string path;  // Location + Name, UTF-8
    bool folder;
    int64_t size;
    bool operator==(const Reported&) const = default;
};

class Recorder : public FindFileEvents {
public:
    void OnSearchBegin() override { ++begins; }
    void OnFileMatch(const FileDetails& e) override {
        // Location and Name are joined with no separator. The expected paths are a folder ending
        // in "/" plus a name, so they only match if Location keeps its trailing slash.
        entries.push_back({toUtf8(e.Location) + toUtf8(e.Name), e.isFolder(), e.Size});
        // onMatch lets a test act inside the callback while the walk is running, for example to
        // keep raw names or to stall the walk.
        if (onMatch) onMatch(e);
    }
    void OnSearchFinish() override { ++finishes; }
    void OnSearchAbort() override { ++aborts; }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const Reported& r : entries) out.push_back(r.path);
        return out;
    }
    std::vector<Reported> entries;
    std::function<void(const FileDetails&)> onMatch;
    int begins = 0, finishes = 0, aborts = 0;
};

// The masks default to none. The returned paths are in report order.
std::vector<std::string> walk(const std::string& location, const std::vector<Text>& masks = {}) {
    Recorder r;
    FindFileIndex w(r);
    w.setLocation(fromUtf8(location));
    w.setExclusionMasks(masks);
    w.Execute();
    EXPECT_EQ(r.begins, 1);
    EXPECT_EQ(r.finishes, 1);
    return r.paths();
}

// The expected order written down the simple way: the entries of a folder in
// the order the file system lists them, then each subfolder likewise.
void expectedWalk(const std::string& folder, std::vector<std::string>& out) {
    // Subfolders are collected first and recursed into only after every entry of this folder has
    // been pushed. folder must end in "/", because names are appended to it directly.
    std::vector<std::string> subfolders;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        out.push_back(folder + name);
        // A symbolic link to a folder is listed but never entered, which matches the walker's
        // treatment of links.
        if (e.is_directory() && !e.is_symlink()) subfolders.push_back(folder + name + "/");
    }
    for (const std::string& s : subfolders) expectedWalk(s, out);
}

// writeFile creates the intermediate folders, so the tree gets eight folders: sub, sub/deep, sub2,
// tmp, tmp/inner, tmpfiles, .hidden and empty. tmp and tmpfiles share a prefix so the mask test
// can use them, and .hidden shows that dot entries are walked.
void makeTree(const test::TempDir& dir) {
    for (const char* f : {"a.txt", "b", "sub/c.txt", "sub/deep/d.txt", "sub/deep/e", "sub2/f.txt",
                          "tmp/x.log", "tmp/inner/y", "tmpfiles/z.txt", ".hidden/h"})
        test::writeFile(dir / f, "12345");
    test::makeDirs(dir / "empty");
}

TEST(FindFileIndexWalk, ReportsEachFolderBeforeItsSubfoldersDepthFirst) {
    test::TempDir dir;
    makeTree(dir);
    std::vector<std::string> expected;
    expectedWalk(dir.path(), expected);
    EXPECT_EQ(walk(dir.path()), expected);
    // 18 is ten files plus eight folders. This also guards against both sides being empty because
    // the tree was never made.
    EXPECT_EQ(expected.size(), 18u);
}

TEST(FindFileIndexWalk, FoldersTooLargeToHoldAreReadEntryByEntryInTheSameOrder) {
    test::TempDir dir;
    makeTree(dir);
    // Twenty more files push sub well past the limit of 3 set below, so both sub and the root must
    // be read in pieces and still come out in expectedWalk's order.
    for (int i = 0; i < 20; ++i) test::writeFile(dir / ("sub/many" + std::to_string(i)), "");
    std::vector<std::string> expected;
    expectedWalk(dir.path(), expected);
    Recorder r;
    FindFileIndex w(r);
    w.setLocation(fromUtf8(dir.path()));
    w.setListingLimit(3);  // every folder of more than 3 entries
    w.Execute();
    EXPECT_EQ(r.paths(), expected);
}

TEST(FindFileIndexWalk, RecordsKindsAndSizes) {
    test::TempDir dir;
    // 1234 bytes of content, so the reported Size can be checked against the length of the file.
    test::writeFile(dir / "f.bin", std::string(1234, 'x'));
    test::makeDirs(dir / "folder");
    Recorder r;
    FindFileIndex w(r);
    w.setLocation(fromUtf8(dir.path()));
    w.Execute();
    ASSERT_EQ(r.entries.size(), 2u);
    for (const Reported& e : r.entries) {
        // The two entries arrive in file-system order, so each is identified by its path rather
        // than by its position.
        if (e.path == dir / "f.bin") {
            EXPECT_EQ(e, (Reported{dir / "f.bin", false, 1234}));
        } else {
            EXPECT_EQ(e, (Reported{dir / "folder", true, 0}));  // never the block size
        }
    }
}

TEST(FindFileIndexWalk, ExclusionMasksLeaveOutEntriesBelowTheFolderOnly) {
    test::TempDir dir;
    makeTree(dir);
    std::vector<std::string> all = walk(dir.path());

    // The mask is a full path ending in a wildcard pattern. Because tmp/inner and tmp/inner/y
    // disappear too, *.* must also match names with no dot, and at any depth below tmp.
    std::vector<std::string> got = walk(dir.path(), {fromUtf8(dir / "tmp/*.*")});
    std::vector<std::string> expected;
    for (const std::string& p : all)
        if (p.rfind(dir / "tmp/", 0) != 0) expected.push_back(p);
    EXPECT_EQ(got, expected);
    EXPECT_NE(std::find(got.begin(), got.end(), dir / "tmp"), got.end());  // the folder's own entry stays
    EXPECT_NE(std::find(got.begin(), got.end(), dir / "tmpfiles/z.txt"), got.end());

    // A mask in another case excludes nothing; a pass mask before it lets
    // entries through again.
    std::string upper = dir.path() + "TMP/*.*";
    // Masks compare case by case, so the upper-case TMP matches nothing and the walk is unchanged.
    EXPECT_EQ(walk(dir.path(), {fromUtf8(upper)}), all);
    // A mask beginning with ">" lets a matching entry through. Because it comes before the
    // excluding mask, it wins for x.log.
    std::vector<std::string> passed =
        walk(dir.path(), {fromUtf8(">" + dir / "tmp/x.log"), fromUtf8(dir / "tmp/*.*")});
    // Exactly one more than the masked walk: x.log comes back, while tmp/inner and its file stay
    // out.
    EXPECT_EQ(passed.size(), expected.size() + 1);
    EXPECT_NE(std::find(passed.begin(), passed.end(), dir / "tmp/x.log"), passed.end());
}

TEST(FindFileIndexWalk, PrefixesAndDuplicateTargets) {
    test::TempDir dir;
    makeTree(dir);
    std::vector<std::string> all = walk(dir.path());
    // Counts the slashes after the root prefix, so "a.txt" is depth 0 and "sub/c.txt" is depth 1.
    auto depthOf = [&](const std::string& p) {
        return std::count(p.begin() + static_cast<long>(dir.path().size()), p.end(), '/');
    };
    std::vector<std::string> top, twoLevels;
    for (const std::string& p : all) {
        if (depthOf(p) == 0) top.push_back(p);
        if (depthOf(p) <= 1) twoLevels.push_back(p);
    }
    // The root is named without its slash, to show that a folder named that way still walks.
    std::string root = dir.path().substr(0, dir.path().size() - 1);  // no trailing "/"
    // "<" walks only the folder's own entries, which are the depth-0 paths.
    EXPECT_EQ(walk("<" + root), top);
    // "2>" stops after two levels, so only depths 0 and 1 are reported.
    EXPECT_EQ(walk("2>" + root), twoLevels);
    // Spaces around the count and around ">" and a trailing ";" still parse to the same target.
    EXPECT_EQ(walk(" 2 > " + root + " ;"), twoLevels);

    // Named twice (with and without "/"): walked once, every entry once.
    EXPECT_EQ(walk(root + ";" + dir.path() + ";" + root + ";"), all);
    // Two targets keep their order; "." and ".." resolve by text.
    std::vector<std::string> two;
    // Each target is walked in full, in the order the location names it.
    expectedWalk(dir / "sub2/", two);
    expectedWalk(dir / "sub/deep/", two);
    EXPECT_EQ(walk(dir / "sub2" + ";" + dir / "sub/deep/../deep/."), two);

    // A relative item is taken from the current folder.
    std::vector<WalkTarget> targets = parseWalkLocation(u"music;1-3>/x;<y", u"/home/ann");
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0], (WalkTarget{.folder = u"/home/ann/music/", .subfolders = true, .minLevel = 0, .maxLevel = 0}));
    EXPECT_EQ(targets[1], (WalkTarget{.folder = u"/x/", .subfolders = true, .minLevel = 1, .maxLevel = 3}));
    EXPECT_EQ(targets[2], (WalkTarget{.folder = u"/home/ann/y/", .subfolders = false, .minLevel = 0, .maxLevel = 0}));
    // A later naming of the same folder takes over the first one's place with its prefix.
    targets = parseWalkLocation(u"/a;/b;x>/a/", u"/");
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], (WalkTarget{.folder = u"/a/", .subfolders = true, .minLevel = 0, .maxLevel = 0}));
    EXPECT_EQ(targets[1].folder, u"/b/");
}

TEST(FindFileIndexWalk, NamesThatAreNotUtf8KeepTheirBytes) {
    test::TempDir dir;
    const std::string odd = "caf\xE9 \xFF.txt";  // Latin-1 bytes: not UTF-8
    // Valid UTF-8 that lies beyond the 16-bit range, so it must become a surrogate pair.
    test::writeFile(dir / "\xF0\x9F\x98\x80 smile", "");
    test::writeFile(dir / odd, "x");
    Recorder r;
    std::vector<Text> names;
    r.onMatch = [&](const FileDetails& e) { names.emplace_back(e.Name); };
    FindFileIndex w(r);
    w.setLocation(fromUtf8(dir.path()));
    w.Execute();
    ASSERT_EQ(names.size(), 2u);
    for (const Text& name : names) {
        // The stored name opens the very file again.
        EXPECT_TRUE(fs::exists(dir.path() + toFsName(name))) << toUtf8(name);
        // Only the emoji name starts with the high surrogate 0xD83D; the other name goes to the
        // else branch.
        if (name[0] == 0xD83D) {
            EXPECT_EQ(name, u"\U0001F600 smile");  // a surrogate pair
        } else {
            // Each byte that is not valid UTF-8 becomes 0xDC00 plus the byte value, so E9 becomes
            // DCE9 and FF becomes DCFF. toFsName turns these back into the original bytes.
            EXPECT_EQ(name, u"caf\xDCE9 \xDCFF.txt");
        }
    }
}

TEST(FindFileIndexWalk, SymbolicLinksAreEntriesAndNeverFollowed) {
    test::TempDir dir;
    test::writeFile(dir / "real/file.txt", "x");
    // loop sits inside real and points back at real. Following it would never end, yet the walk
    // stops at four entries.
    fs::create_directory_symlink(dir.path() + "real", dir / "real/loop");    // a cycle
    fs::create_directory_symlink(dir.path() + "real", dir / "linkdir");
    Recorder r;
    FindFileIndex w(r);
    w.setLocation(fromUtf8(dir.path()));
    w.Execute();
    std::vector<std::string> paths = r.paths();
    EXPECT_EQ(paths.size(), 4u);  // linkdir, real, real/file.txt, real/loop
    for (const Reported& e : r.entries)
        if (e.path.find("loop") != std::string::npos || e.path.find("linkdir") != std::string::npos) {
            // Both links are reported as non-folders, which is why the walker never descends into
            // them.
            EXPECT_FALSE(e.folder) << e.path;
        }
}

TEST(FindFileIndexWalk, UnlistableFolderIsPassedOver) {
    test::TempDir dir;
    test::writeFile(dir / "locked/secret", "x");
    test::writeFile(dir / "open/file", "x");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "open").c_str(), 0755);
    ::chmod((dir / "locked").c_str(), 0);
    // locked is still listed as an entry of its parent; only its contents are missing. Paths are
    // sorted because the file-system order is not fixed.
    std::vector<std::string> expected{dir / "locked", dir / "open", dir / "open/file"};
    // Mode 0 only stops users who are not root, so root must change identity in a child process.
    if (geteuid() != 0) {
        std::vector<std::string> paths = walk(dir.path());
        std::sort(paths.begin(), paths.end());
        EXPECT_EQ(paths, expected);
        return;
    }
    // Root reads every folder: walk as an ordinary user in a child process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is set before the user, because after setresuid a non-root process can no
        // longer change its group. Exit code 2 tells the parent that the drop failed.
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(2);
        Recorder r;
        FindFileIndex w(r);
        w.setLocation(fromUtf8(dir.path()));
        w.Execute();
        std::vector<std::string> paths = r.paths();
        std::sort(paths.begin(), paths.end());
        // _exit skips gtest's handlers and destructors in the child; the verdict travels back in
        // the exit status.
        _exit(paths == expected && r.finishes == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // A child that could not drop its identity proves nothing, so the test is skipped rather than
    // failed.
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot drop to an ordinary user here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(FindFileIndexWalk, PseudoFileSystemsAreListedButNotDescended) {
    if (!fs::exists("/proc/self/status")) GTEST_SKIP() << "no /proc here";
    // Two levels from the root: /proc is listed at depth 0, but none of its depth-1 entries may
    // appear.
    std::vector<std::string> paths = walk("2>/");
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/proc"), paths.end());
    for (const std::string& p : paths) ASSERT_NE(p.rfind("/proc/", 0), 0u) << p;
    // Named directly, it is walked.
    std::vector<std::string> self = walk("</proc/self");
    EXPECT_NE(std::find(self.begin(), self.end(), "/proc/self/status"), self.end());
}

TEST(FindFileIndexWalk, AbortStopsTheWalkAndFinishFollows) {
    test::TempDir dir;
    for (int i = 0; i < 200; ++i) test::writeFile(dir / ("f" + std::to_string(i)), "x");
    Recorder r;
    FindFileIndex w(r);
    std::atomic<size_t> reported{0};
    std::atomic<bool> aborting{false};
    size_t countAtAbort = 0;
    // The callback runs on the walker thread. Stalling at the tenth entry makes sure the abort
    // arrives while the walk is still mid-folder.
    r.onMatch = [&](const FileDetails&) {
        // Hold the 10th entry until the abort is under way.
        if (++reported == 10)
            while (!aborting) std::this_thread::yield();
    };
    w.setLocation(fromUtf8(dir.path()));
    // Execute blocks, so it runs on its own thread while this thread waits for ten matches.
    std::thread walker([&] { w.Execute(); });
    while (reported < 10) std::this_thread::yield();
    // Abort is called from a third thread, while the walker is held inside OnFileMatch.
    std::thread aborter([&] {
        aborting = true;
        w.Abort();
        countAtAbort = reported;  // OnFileMatch is not running now
        w.Abort();                // a second abort does nothing
    });
    aborter.join();
    walker.join();
    EXPECT_EQ(r.aborts, 1);
    EXPECT_EQ(r.finishes, 1);
    // After the abort returns, no entry is reported, and the walk still ends with one abort
    // followed by one finish.
    EXPECT_EQ(r.entries.size(), countAtAbort);  // nothing reported after the abort
    EXPECT_LT(r.entries.size(), 200u);
    w.Abort();  // no walk: nothing
    EXPECT_EQ(r.aborts, 1);
}

}  // namespace
}  // namespace mrv


namespace mrv {
// Readers are added while reads wait for the disk, never past the most, and
// the one added last goes again, with no more added, when the entries a
// second clearly fell after it came.
TEST(ReaderCount, GrowsWhileReadsWaitAndStepsBackWhenItGotSlower) {
    struct Window {
        unsigned reads, waits;
        double rate;
        int wanted;  // after the window
    };
    // Each window gives the number of reads, how many of them waited, the entry rate, and the
    // count judge must return next. In "a rotating disk", the rate falls from 80000 to 50000 after
    // the second reader is added, so that reader goes and never returns, even at 90000. In "a
    // fifth slower", 100000 to 85000 is a 15% drop, so the reader is kept. With 60 waits out of
    // 256 the count stays at 1, while 64 waits, a quarter, add one.
    const struct {
        const char* what;
        std::vector<Window> windows;
    } cases[] = {
        {"from memory: never more", {{256, 0, 500000, 1}, {256, 3, 400000, 1}, {256, 0, 600000, 1}}},
        {"from a disk: up to the most",
         {{256, 256, 80000, 2}, {256, 250, 110000, 3}, {256, 256, 200000, 4}, {256, 256, 190000, 4}}},
        {"a rotating disk: the reader that slowed it goes, for good",
         {{256, 256, 80000, 2}, {256, 256, 50000, 1}, {256, 256, 50000, 1}, {256, 256, 90000, 1}}},
        {"a fifth slower by chance keeps it",
         {{256, 256, 100000, 2}, {256, 256, 85000, 3}, {256, 256, 120000, 4}}},
        {"a few waits are the processor's pace", {{256, 60, 80000, 1}, {256, 64, 80000, 2}}},
    };
    for (const auto& c : cases) {
        // Each case gets a new counter starting at 1 with at most 4. The windows are fed in order,
        // because every verdict depends on the earlier ones.
        ReaderCount readers(1, 4);
        for (size_t i = 0; i < c.windows.size(); ++i) {
            const Window& w = c.windows[i];
            EXPECT_EQ(readers.judge(w.reads, w.waits, w.rate), w.wanted) << c.what << ", window " << i;
        }
    }
}

}  // namespace mrv
