// mrv where the machine misbehaves: output that cannot be written, a writer
// stopped while it holds the databases folder, FIFOs where data files belong.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/IndexFilePaths.h"
#include "catalogue/IndexFolderLock.h"
#include "core/AppPaths.h"
#include "core/TextFile.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

namespace fs = std::filesystem;

class IntegrityCommands : public ::testing::Test {
protected:
    void SetUp() override {
        makeDirs(home);
        for (int i = 0; i < 3000; ++i) writeFile(dir / ("tree/d" + std::to_string(i % 30) + "/pizza" + std::to_string(i)), "x");
        ASSERT_EQ(mrv({"add", "--title", "Disk", "--include", dir / "tree/"}).exit, 0);
        ASSERT_EQ(mrv({"index", "Disk"}).exit, 0);
        writeFile(dir / "tree/late.txt", "y");  // a second generation that differs
        ProcessResult second = mrv({"index", "Disk"});
        ASSERT_EQ(second.exit, 0) << second.err;
        realName = catalogueRealName();
    }

    ProcessResult mrv(std::vector<std::string> args) { return runMrv(MRV_EXECUTABLE, home, std::move(args)); }

    // mrv through the shell, for redirections; `seconds` at most.
    ProcessResult shell(const std::string& args, const std::string& redirections, int seconds = 60) {
        const std::string cmd = "timeout " + std::to_string(seconds) + " " + shellQuoted(MRV_EXECUTABLE) + " --home " +
                                shellQuoted(home) + " " + args + " " + redirections;
        return runProcess("/bin/sh", {"-c", cmd});
    }

    std::string catalogueRealName() {
        const ProcessResult list = mrv({"list"});
        // The RealName is the tenth column.
        size_t at = 0;
        for (int tab = 0; tab < 9; ++tab) at = list.out.find('\t', at) + 1;
        return list.out.substr(at, list.out.find_first_of("\t\n", at) - at);
    }

    TempDir dir;
    std::string home = dir / "prog/";
    AppPaths paths = AppPaths::forFolder(home);
    std::string realName;
};

TEST_F(IntegrityCommands, OutputThatCannotBeWrittenFailsTheCommand) {
    const char* commands[] = {"ls Disk -R", "list", "stats Disk", "diff Disk", "search", "search --format csv",
                              "dupes --by size", "help search", "--where",
                              "add --title Other --include /tmp/"};
    for (const char* c : commands) {
        const ProcessResult r = shell(c, ">/dev/full");
        EXPECT_EQ(r.exit, 3) << c << ": " << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << c << ": " << r.err;
    }
    // A reader that has what it wanted and goes away is no failure to report.
    const ProcessResult piped = runProcess(
        "/bin/sh", {"-c", shellQuoted(MRV_EXECUTABLE) + " --home " + shellQuoted(home) + " search 2>" +
                              shellQuoted(dir / "err") + " | head -c 10 >/dev/null"});
    EXPECT_EQ(piped.exit, 0);
    EXPECT_EQ(readFile(dir / "err"), "");
}

TEST_F(IntegrityCommands, BlanksAloneAreTheEmptyQuery) {
    const ProcessResult all = mrv({"search", ""});
    ASSERT_EQ(all.exit, 0) << all.err;
    for (const char* blanks : {" ", "   ", "\t"}) {
        const ProcessResult r = mrv({"search", blanks});
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.out, all.out) << "\"" << blanks << "\"";
    }
}

TEST_F(IntegrityCommands, AWriterStoppedWhileItHoldsTheFolderFreezesNoReader) {
    // A process that takes the databases folder as an index run does to put
    // its files in place, then stops (SIGSTOP, a debugger, a frozen NFS).
    const pid_t holder = ::fork();
    if (holder == 0) {
        IndexFolderLock lock(paths.databases, IndexFolderLock::Exclusive);
        ::raise(SIGSTOP);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, WUNTRACED), holder);
    ASSERT_TRUE(WIFSTOPPED(status));
    struct Ender {
        pid_t pid;
        ~Ender() {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } ender{holder};

    // Checked pairs are read at once, without the lock.
    const auto started = std::chrono::steady_clock::now();
    for (std::vector<std::string> args : {std::vector<std::string>{"list"}, {"search", "pizza1"}, {"ls", "Disk"},
                                          {"stats", "Disk"}}) {
        const ProcessResult r = shell(args[0] + (args.size() > 1 ? " " + shellQuoted(args[1]) : std::string()), "", 20);
        EXPECT_EQ(r.exit, 0) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err.find("waiting"), std::string::npos) << args[0] << ": " << r.err;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));

    // A pair that must be looked at again needs the lock: said at once, and
    // given up in time.
    fs::remove(pairRecordPath(paths, fromUtf8(realName)));
    const auto waited = std::chrono::steady_clock::now();
    const ProcessResult search = shell("search pizza1", "", 60);
    EXPECT_EQ(search.exit, 3) << search.err;
    EXPECT_NE(search.err.find("waiting for its index files"), std::string::npos) << search.err;
    EXPECT_NE(search.err.find("(an index run that was stopped?)"), std::string::npos) << search.err;
    EXPECT_LT(std::chrono::steady_clock::now() - waited, std::chrono::seconds(45));

    // A writer waits for it, and says so.
    const ProcessResult index = shell("index Disk", "", 5);
    EXPECT_EQ(index.exit, 124) << "the writer should still wait: " << index.err;
    EXPECT_NE(index.err.find("waiting for another program that holds"), std::string::npos) << index.err;
}

TEST_F(IntegrityCommands, AFifoWhereADataFileBelongsBlocksNothing) {
    const std::string db = paths.databases + realName;
    const struct {
        std::string file;
        std::string command;
        int exit;  // -1: any but a hang
    } cases[] = {
        {paths.databases + "Databases.ini", "list", 3},
        {db + ".dbv", "index Disk", -1},
        {db + ".dbp", "search pizza1", 3},
        {db + ".dbt", "search pizza1", 0},
        {db + ".prt", "search pizza1", 0},
        {db + ".prt", "export --out " + dir / "out.exp" + " Disk", 0},
        {pairRecordPath(paths, fromUtf8(realName)), "search pizza1", 0},
        {paths.ini + ".mrv.lock", "add --title X --include /tmp/", 3},
        {paths.ini + ".morvane.lock", "index Disk", -1},
        {paths.ini + "MRV.INI", "list", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string kept = c.file + ".kept";
        const bool existed = fs::exists(c.file);
        if (existed) fs::rename(c.file, kept);
        fs::create_directories(fs::path(c.file).parent_path());
        ASSERT_EQ(::mkfifo(c.file.c_str(), 0644), 0);
        fs::remove(dir / "out.exp");
        const ProcessResult r = shell(c.command, "", 20);
        EXPECT_NE(r.exit, 124) << c.command << " hung";
        if (c.exit >= 0) {
            EXPECT_EQ(r.exit, c.exit) << c.command << ": " << r.err;
        }
        if (r.exit == 3) {
            EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
        }
        // Whatever the command made of it, the next one finds the real file.
        struct stat st {};
        if (::lstat(c.file.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) fs::remove(c.file);
        if (existed) fs::rename(kept, c.file);
    }
    const ProcessResult after = mrv({"search", "pizza1"});
    EXPECT_EQ(after.exit, 0) << after.err;
}

TEST_F(IntegrityCommands, AReadOnlyHomeIsNotCalledADamagedCatalogue) {
    // Index files that must be unpacked again where they cannot be written.
    fs::remove(paths.databases + realName + ".dbt");
    if (::system(("mount --bind -o ro " + shellQuoted(home) + " " + shellQuoted(home) + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "a read-only bind mount needs root";
    const ProcessResult r = mrv({"search", "pizza1"});
    EXPECT_EQ(::system(("umount " + shellQuoted(home)).c_str()), 0);
    EXPECT_EQ(r.exit, 3);
    EXPECT_NE(r.err.find("its pack is whole"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("index it again"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace mrv::test
