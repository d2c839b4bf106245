// A database of a real disk (an image on a loop device) as the disk moves:
// mounted at one place and indexed, then plugged in at another, unplugged,
// and replaced at its old place by another disk. What list, search, index
// and diff answer after each move.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/DatabaseOptions.h"
#include "core/AppPaths.h"
#include "support/LoopDisk.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
    return out;
}

class DiskMoves : public ::testing::TestWithParam<const char*> {
protected:
    ProcessResult mrv(std::vector<std::string> args) { return runMrv(MRV_EXECUTABLE, home.path(), std::move(args)); }
    // The one database's line of `mrv list`, split into its columns.
    std::vector<std::string> listed() {
        const ProcessResult r = mrv({"list"});
        EXPECT_EQ(r.exit, 0) << r.err;
        return fields(r.out.substr(0, r.out.find('\n')));
    }
    TempDir home, dir;
};

TEST_P(DiskMoves, TheDatabaseFollowsItsDiskAndOnlyIt) {
    const std::string type = GetParam();
    MRV_REQUIRE_LOOP_DISKS(type);
    LoopDisk disk(dir / "photos.img", type, 64, "PHOTOS2", type == "ext4" ? "5b1c2d3e-4f50-4617-8293-a4b5c6d7e8f9" : "");
    ASSERT_EQ(disk.unavailable(), "");
    const std::string first = dir / "media/ann/PHOTOS2", second = dir / "run/media/ann/PHOTOS2";
    ASSERT_TRUE(disk.mount(first)) << disk.unavailable();
    writeFile(first + "/2024/beach.jpg", "jpeg");
    writeFile(first + "/notes.txt", "n");
    ASSERT_EQ(mrv({"add", "--title", "Photos", "--include", first + ";", "--fingerprints", "on"}).exit, 0);
    ProcessResult r = mrv({"index"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::vector<std::string> indexed = listed();
    ASSERT_EQ(indexed.size(), 13u);
    EXPECT_EQ(indexed[10], "online");
    EXPECT_EQ(indexed[11], first + "/;");
    EXPECT_EQ(indexed[12], "PHOTOS2");

    LoopDisk other(dir / "other.img", type, 64, "OTHER");
    ASSERT_EQ(other.unavailable(), "");
    struct Move {
        const char* what;
        std::function<bool()> act;
        bool online;
        std::string place;  // where the rows are shown: the new place or as typed
    } moves[] = {
        {"plugged in at another place", [&] { return disk.unmount() && disk.mount(second); }, true, second},
        {"unplugged", [&] { return disk.unmount(); }, false, first},
        {"another disk at its old place", [&] { return other.mount(first); }, false, first},
        {"back at another place, the other disk still at the old one", [&] { return disk.mount(second); }, true,
         second},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        ASSERT_TRUE(m.act()) << disk.unavailable() << other.unavailable();
        const std::vector<std::string> row = listed();
        ASSERT_EQ(row.size(), 13u);
        EXPECT_EQ(row[9], indexed[9]);  // the same RealName throughout
        EXPECT_EQ(row[3], indexed[3]);  // the folders stay as typed
        EXPECT_EQ(row[10], m.online ? "online" : "offline");
        EXPECT_EQ(row[11], m.online ? m.place + "/;" : "");
        EXPECT_EQ(row[12], "PHOTOS2");

        r = mrv({"search", "beach"});
        EXPECT_EQ(r.out, m.place + "/2024/beach.jpg\n") << r.err;
        r = mrv({"search", "--format", "json", "beach"});
        EXPECT_NE(r.out.find(std::string("\"Online\":") + (m.online ? "true" : "false") + ",\"Volume\":\"PHOTOS2\"}"),
                  std::string::npos)
            << r.out;

        r = mrv({"index", "Photos"});
        if (!m.online) {
            // Skipped, and nothing of the catalogue lost.
            EXPECT_EQ(r.exit, 1) << r.err;
            EXPECT_EQ(listed()[5], indexed[5]);
            continue;
        }
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(listed()[5], indexed[5]);  // each entry once
        // The files were read where the disk is: each has its fingerprint.
        r = mrv({"verify", "Photos"});
        EXPECT_EQ(r.exit, 0) << r.out << r.err;
        // The generations compare as stored: a re-index of the moved disk
        // finds nothing changed, and a new file as one addition.
        r = mrv({"diff", "Photos"});
        EXPECT_EQ(r.exit, 1) << r.out << r.err;
        writeFile(m.place + "/new.txt", "x");
        ASSERT_EQ(mrv({"index", "Photos"}).exit, 0);
        r = mrv({"diff", "Photos"});
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_NE(r.out.find(first + "/new.txt"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(second), std::string::npos) << r.out;
        std::remove((m.place + "/new.txt").c_str());
        ASSERT_EQ(mrv({"index", "Photos"}).exit, 0);
    }
}

// mrv watch indexes a database that asks for it when its disk comes, at
// whatever place, once; disks there before it started are left alone.
TEST(WatchForDisks, IndexesTheDatabaseOfADiskPluggedInWhileItRuns) {
    MRV_REQUIRE_LOOP_DISKS("ext4");
    TempDir home, dir;
    const auto mrv = [&](std::vector<std::string> args) { return runMrv(MRV_EXECUTABLE, home.path(), std::move(args)); };
    LoopDisk disk(dir / "photos.img", "ext4", 64, "PHOTOS2");
    ASSERT_EQ(disk.unavailable(), "");
    const std::string first = dir / "media/PHOTOS2";
    ASSERT_TRUE(disk.mount(first)) << disk.unavailable();
    writeFile(first + "/a.jpg", "a");
    ASSERT_EQ(mrv({"add", "--title", "Photos", "--include", first + ";"}).exit, 0);
    ASSERT_EQ(mrv({"index"}).exit, 0);
    const std::string realName = fields(mrv({"list"}).out)[9];
    const std::string before = fields(mrv({"list"}).out)[5], after = std::to_string(std::stoi(before) + 1);
    DatabaseOptions options;
    options.indexWhenPlugged = true;
    ASSERT_TRUE(writeDatabaseOptions(AppPaths::forFolder(home.path()), fromUtf8(realName), options));
    writeFile(first + "/b.jpg", "b");  // not in the catalogue yet
    ASSERT_TRUE(disk.unmount());

    ProcessResult watched;
    std::thread watcher([&] {
        watched = runProcess("/bin/sh", {"-c", "echo $$ > " + shellQuoted(dir / "watch.pid") + "; exec " +
                                                   shellQuoted(MRV_EXECUTABLE) + " --home " +
                                                   shellQuoted(home.path()) + " watch"});
    });
    const auto items = [&] { return fields(mrv({"list"}).out)[5]; };
    pid_t pid = 0;
    for (int i = 0; i < 100 && pid == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(dir / "watch.pid");
        in >> pid;
    }
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its first look at the table
    EXPECT_EQ(items(), before);

    ASSERT_TRUE(disk.mount(dir / "run/media/PHOTOS2"));
    const auto mounted = std::chrono::steady_clock::now();
    while (items() != after && std::chrono::steady_clock::now() - mounted < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(items(), after);
    ::kill(pid, SIGTERM);
    watcher.join();
    EXPECT_EQ(watched.exit, 0) << watched.err;
    EXPECT_EQ(std::count(watched.out.begin(), watched.out.end(), '\n'), 1) << watched.out;
    EXPECT_NE(watched.out.find("\tPhotos\tdisk PHOTOS2 plugged in"), std::string::npos) << watched.out;
}

INSTANTIATE_TEST_SUITE_P(FileSystems, DiskMoves, ::testing::Values("ext4", "vfat"));

}  // namespace
}  // namespace mrv::test
