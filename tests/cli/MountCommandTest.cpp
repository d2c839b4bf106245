// mrv mount: a catalogue served as a read-only folder through a real FUSE
// mount, compared with what `find` saw of the tree before it went away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/HostileTree.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

constexpr long kFuseMagic = 0x65735546;

bool isFuseMount(const std::string& folder) {
    struct statfs st {};
    return ::statfs(folder.c_str(), &st) == 0 && st.f_type == kFuseMagic;
}

std::string fuseUnavailable() {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) return "no /dev/fuse";
    if (::access("/usr/bin/fusermount3", X_OK) != 0 && ::geteuid() != 0) return "no fusermount3";
    return {};
}

#define MRV_REQUIRE_FUSE()                                                             \
    do {                                                                               \
        if (const std::string why = fuseUnavailable(); !why.empty()) {                  \
            if (std::getenv("CI")) FAIL() << "CI must have FUSE: " << why;             \
            GTEST_SKIP() << "no FUSE here: " << why;                                   \
        }                                                                              \
    } while (false)

// `mrv mount` running in the background, as a user leaves it in a terminal;
// ended with SIGTERM (as a desktop session ends it) when the object goes.
class Mount {
public:
    Mount(const std::string& home, std::vector<std::string> args, const std::string& errFile) {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, 2);
            ::setenv("TZ", "Europe/Berlin", 1);
            std::vector<std::string> all{MRV_EXECUTABLE, "--home", home, "mount"};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(MRV_EXECUTABLE, argv.data());
            _exit(127);
        }
        point_ = args.back();
        for (int i = 0; i < 200 && !isFuseMount(point_); ++i) {
            if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~Mount() { stop(); }
    bool mounted() const { return isFuseMount(point_); }
    pid_t pid() const { return pid_; }
    // The exit status after SIGTERM.
    int stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, &status_, 0);
            pid_ = -1;
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    std::string point_;
};

// What find sees: path below the top, kind, size and UTC time of every entry.
std::map<std::string, std::string> findListing(const std::string& top) {
    const ProcessResult r = runProcess("/usr/bin/find", {top, "-mindepth", "1", "-printf", "%P\\0%y %s %T@\\0"});
    std::map<std::string, std::string> listing;
    size_t at = 0;
    while (at < r.out.size()) {
        const size_t cut = r.out.find('\0', at), end = r.out.find('\0', cut + 1);
        if (end == std::string::npos) break;
        listing[r.out.substr(at, cut - at)] = r.out.substr(cut + 1, end - cut - 1);
        at = end + 1;
    }
    return listing;
}

// The tree as the index can tell it: a link or a FIFO is a file of its
// recorded size, a folder holds 0 bytes.
std::map<std::string, std::string> asIndexed(std::map<std::string, std::string> listing) {
    for (auto& [path, line] : listing) {
        if (line[0] == 'l' || line[0] == 'p') line[0] = 'f';
        if (line[0] == 'd') line = "d 0" + line.substr(line.find(' ', 2));
    }
    return listing;
}

std::string errors(const std::string& file) { return readFile(file); }

// The processor time a process has taken so far, in clock ticks.
long cpuTicks(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));  // the name may hold blanks
    std::string field;
    long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stol(field);
        if (i == 15) system = std::stol(field);
    }
    return user + system;
}

TEST(MountCommand, ServesTheTreeAsIndexedAndReadsOnlyFromAPluggedDisk) {
    MRV_REQUIRE_FUSE();
    TempDir home, dir;
    const std::string disk = dir / "disk/";
    std::set<std::string> made = makeHostileTree(disk);
    makeDirs(disk + "empty");
    writeFile(disk + "plain.txt", "the bytes of the disk\n");
    made.insert({disk + "empty", disk + "plain.txt"});
    // Whole seconds across a year, so winter and summer offsets both count.
    int64_t when = 1700000000;
    for (const std::string& path : made) {
        const timespec times[2] = {{when, 0}, {when, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
        when += 13 * 86400 + 3607;
    }
    const std::map<std::string, std::string> expected = asIndexed(findListing(dir / "disk"));
    int64_t fileBytes = 0;
    for (const auto& [path, line] : expected) fileBytes += std::stoll(line.substr(2));

    const auto mrv = [&](std::vector<std::string> args) { return runMrv(MRV_EXECUTABLE, home.path(), std::move(args)); };
    ASSERT_EQ(mrv({"add", "--title", "Disk", "--include", disk + ";"}).exit, 0);
    ProcessResult r = mrv({"index"});
    ASSERT_EQ(r.exit, 0) << r.err;
    struct statvfs diskSpace {};
    ASSERT_EQ(::statvfs(disk.c_str(), &diskSpace), 0);

    const std::string point = dir / "mnt", log = dir / "mount.err";
    makeDirs(point);
    {
        Mount m(home.path(), {"Disk", point}, log);
        ASSERT_TRUE(m.mounted()) << errors(log);
        EXPECT_EQ(findListing(point), expected);
        r = runProcess("/usr/bin/du", {"-s", "--apparent-size", "-B1", point});
        EXPECT_EQ(r.out.substr(0, r.out.find('\t')), std::to_string(fileBytes)) << r.out << r.err;
        struct statvfs mounted {};
        ASSERT_EQ(::statvfs(point.c_str(), &mounted), 0);
        EXPECT_NEAR(double(mounted.f_blocks) * mounted.f_frsize, double(diskSpace.f_blocks) * diskSpace.f_frsize,
                    4096.0);
        // The disk is there: its bytes; nothing is ever written.
        EXPECT_EQ(readFile(point + "/plain.txt"), "the bytes of the disk\n");
        errno = 0;
        EXPECT_LT(::open((point + "/plain.txt").c_str(), O_WRONLY), 0);
        EXPECT_EQ(errno, EROFS);
        EXPECT_NE(::mkdir((point + "/new").c_str(), 0755), 0);
        EXPECT_LT(::open((point + "/new.txt").c_str(), O_WRONLY | O_CREAT, 0644), 0);
        EXPECT_EQ(m.stop(), 0);
        EXPECT_FALSE(isFuseMount(point));  // SIGTERM unmounts
    }
    EXPECT_EQ(readFile(disk + "plain.txt"), "the bytes of the disk\n");

    // The disk on the shelf: the same tree, and a read fails with one line
    // that names the disk.
    std::filesystem::rename(dir / "disk", dir / "shelf");
    Mount m(home.path(), {"Disk", point}, log);
    ASSERT_TRUE(m.mounted()) << errors(log);
    EXPECT_EQ(findListing(point), expected);
    const int fd = ::open((point + "/plain.txt").c_str(), O_RDONLY);
    EXPECT_LT(fd, 0);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(m.stop(), 0);
    const std::string err = errors(log);
    EXPECT_NE(err.find("cannot read " + disk + "plain.txt: database \"Disk\""), std::string::npos) << err;
    EXPECT_NE(err.find("not plugged in"), std::string::npos) << err;
}

// A walk of names first (find lists files by name and kind alone), then one
// that asks every file's attributes: both see the tree as it was indexed.
TEST(MountCommand, AWalkOfNamesThenOfAttributesSeesTheIndexedTree) {
    MRV_REQUIRE_FUSE();
    TempDir home, dir;
    const std::string disk = dir / "disk/";
    writeFile(disk + "c.txt", "seven b");
    writeFile(disk + "sub/a.txt", "abc");
    writeFile(disk + "sub/deeper/b.bin", "fives");
    makeDirs(disk + "sub/empty");
    for (const char* path : {"c.txt", "sub/a.txt", "sub/deeper/b.bin", "sub/deeper", "sub/empty", "sub"}) {
        const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};  // the index keeps whole seconds
        ::utimensat(AT_FDCWD, (disk + path).c_str(), times, 0);
    }
    ASSERT_EQ(runMrv(MRV_EXECUTABLE, home.path(), {"add", "--title", "Disk", "--include", disk + ";"}).exit, 0);
    ASSERT_EQ(runMrv(MRV_EXECUTABLE, home.path(), {"index"}).exit, 0);
    const std::string point = dir / "mnt", log = dir / "mount.err";
    makeDirs(point);
    Mount m(home.path(), {"Disk", point}, log);
    ASSERT_TRUE(m.mounted()) << errors(log);
    const auto names = [](const std::string& top, const char* type) {
        std::vector<std::string> args{top, "-mindepth", "1"};
        if (*type) args.insert(args.end(), {"-type", type});
        ProcessResult r = runProcess("/usr/bin/find", args);
        std::set<std::string> paths;  // below the top, in any order
        for (size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
            paths.insert(r.out.substr(at + top.size(), end - at - top.size()));
        return paths;
    };
    EXPECT_EQ(names(point, ""), names(dir / "disk", ""));
    EXPECT_EQ(names(point, "f"), names(dir / "disk", "f"));
    EXPECT_EQ(names(point, "d"), names(dir / "disk", "d"));
    EXPECT_EQ(findListing(point), asIndexed(findListing(dir / "disk")));
    const ProcessResult du = runProcess("/usr/bin/du", {"-s", "--apparent-size", "-B1", point});
    EXPECT_EQ(du.out.substr(0, du.out.find('\t')), "15") << du.out << du.err;

    // During a walk the server keeps processors from sleeping; after it,
    // nothing of the mount runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long before = cpuTicks(m.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LE(cpuTicks(m.pid()) - before, 5) << "an idle mount keeps running";
}

TEST(MountCommand, AllDatabasesEachInAFolderNamedByItsTitle) {
    MRV_REQUIRE_FUSE();
    TempDir home, dir;
    const auto mrv = [&](std::vector<std::string> args) { return runMrv(MRV_EXECUTABLE, home.path(), std::move(args)); };
    const struct {
        const char* title;
        const char* folder;
    } databases[] = {{"Music", "music"}, {"Photos", "p1"}, {"Photos", "p2"}, {"a/b", "slash"}};
    std::vector<std::string> realNames;
    for (const auto& d : databases) {
        writeFile(dir / (std::string(d.folder) + "/" + d.folder + ".txt"), d.folder);
        const ProcessResult r = mrv({"add", "--title", d.title, "--include", dir / (std::string(d.folder) + "/;")});
        ASSERT_EQ(r.exit, 0) << r.err;
        realNames.push_back(r.out.substr(0, r.out.find('\n')));
    }
    ASSERT_EQ(mrv({"index"}).exit, 0);
    const std::string point = dir / "mnt", log = dir / "mount.err";
    makeDirs(point);
    Mount m(home.path(), {"--all", point}, log);
    ASSERT_TRUE(m.mounted()) << errors(log);
    std::set<std::string> top;
    for (const auto& e : std::filesystem::directory_iterator(point)) top.insert(e.path().filename().string());
    EXPECT_EQ(top, (std::set<std::string>{"Music", "Photos (" + realNames[1] + ")", "Photos (" + realNames[2] + ")",
                                          "a\u2215b (" + realNames[3] + ")"}));
    EXPECT_EQ(readFile(point + "/Photos (" + realNames[2] + ")/p2.txt"), "p2");
    // A second mount at the same place would hide this one.
    const ProcessResult again = mrv({"mount", "Music", point});
    EXPECT_EQ(again.exit, 2);
    EXPECT_NE(again.err.find("is a mount already"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace mrv::test
