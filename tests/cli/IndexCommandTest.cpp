// mrv index, run as a process on a temporary program folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "catalogue/CatalogueFile.h"
#include "core/TextFile.h"
#include "core/AtomicFile.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

// A running mrv whose standard error is read through a pipe; err keeps all text read so far.
struct Mrv {
    pid_t pid = -1;
    int errFd = -1;
    std::string err;
    // Reads standard error until `text` shows up or the pipe closes.
    bool readUntil(const std::string& text) {
        char buf[4096];
        while (err.find(text) == std::string::npos) {
            ssize_t n = ::read(errFd, buf, sizeof buf);
            // End of file (0) or an error (-1) ends the wait without the text being found.
            if (n <= 0) return false;
            err.append(buf, static_cast<size_t>(n));
        }
        return true;
    }
    int wait() {
        // Draining the pipe before waitpid keeps a child writing lots of progress from blocking on
        // a full pipe.
        readUntil(std::string(1, '\0'));  // to the end
        ::close(errFd);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // -1 when the child was killed by a signal rather than exiting.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Forks mrv with its program folder given by --home, standard error into a pipe and standard
// output into /dev/null.
Mrv start(const std::string& home, std::vector<std::string> args) {
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    args.insert(args.begin(), {MRV_EXECUTABLE, "--home", home});
    Mrv m;
    m.pid = ::fork();
    if (m.pid == 0) {
        ::dup2(pipeFds[1], 2);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(pipeFds[0]);
        std::vector<char*> argv;
        // The strings stay alive in the child until execv replaces it, so their buffers can serve
        // as argv.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        // Reached only if execv failed; _exit leaves the parent's copied state alone.
        _exit(127);
    }
    ::close(pipeFds[1]);
    m.errFd = pipeFds[0];
    return m;
}

int run(const std::string& home, std::vector<std::string> args, std::string* err = nullptr) {
    Mrv m = start(home, std::move(args));
    int code = m.wait();
    if (err) *err = m.err;
    return code;
}

// The lines of `text` ("\n" ends one; a rewritten line is no line of its
// own) that hold `piece`.
int linesSaying(const std::string& text, const std::string& piece) {
    int count = 0;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.substr(at, end - at).find(piece) != std::string::npos) ++count;
    }
    return count;
}

class IndexCommand : public ::testing::Test {
protected:
    // The program folder needs its ini and databases folders before any catalogue can be loaded or
    // created.
    IndexCommand() {
        makeDirs(home);
        makeDirs(home + "ini");
        makeDirs(home + "databases");
    }
    // Returns the database's real name, which names its files in the databases folder.
    std::string addDatabase(const std::string& title, const std::string& include) {
        Catalogue c;
        CatalogueLoadReport r;
        EXPECT_TRUE(loadCatalogue(AppPaths::forFolder(home), c, r).ok());
        DatabaseSettings s;
        s.title = fromUtf8(title);
        s.include = fromUtf8(include);
        Text rn;
        EXPECT_TRUE(createDatabase(AppPaths::forFolder(home), c, s, &rn).ok());
        return toUtf8(rn);
    }
    Catalogue catalogue() {
        Catalogue c;
        CatalogueLoadReport r;
        EXPECT_TRUE(loadCatalogue(AppPaths::forFolder(home), c, r).ok());
        return c;
    }
    TempDir dir;
    // Set after dir is constructed, since dir is declared first; the trailing '/' lets folder
    // names be appended.
    std::string home = dir / "prog/";
};

// 5,200 files of 2 bytes make 10,400 bytes, 10.16 KB at 1,024 bytes a KB; the 5,000-entry batch
// line is 10,000 bytes, 9.77 KB.
TEST_F(IndexCommand, IndexesTheNamedOrCheckedDatabasesWithProgressOnStandardError) {
    for (int i = 0; i < 5200; ++i) writeFile(dir / ("tree/f" + std::to_string(i)), "ab");
    std::string tree = addDatabase("Tree", dir / "tree");
    std::string other = addDatabase("Other", dir / "tree");
    std::string err;
    // Into a pipe: each database's summary line, no line per batch.
    ASSERT_EQ(run(home, {"index", "Tree"}, &err), 0) << err;
    // Without --progress, the first batch of 5,000 gets no line of its own.
    EXPECT_EQ(err.find("5,000 entries"), std::string::npos) << err;
    EXPECT_NE(err.find("mrv index: Tree: 5,200 entries, 10.16 KB"), std::string::npos) << err;
    EXPECT_NE(err.find("(done)\n"), std::string::npos) << err;
    EXPECT_NE(err.find("1 database indexed, 5,200 entries"), std::string::npos) << err;
    // Exactly two lines may carry the prefix, so nothing is repeated per batch.
    EXPECT_EQ(linesSaying(err, "mrv index:"), 2) << err;
    // Into a pipe no line is ever rewritten with '\r'.
    EXPECT_EQ(err.find('\r'), std::string::npos) << err;
    // --progress: a line per batch as well.
    ASSERT_EQ(run(home, {"index", "--progress", "Tree"}, &err), 0) << err;
    EXPECT_NE(err.find("mrv index: Tree: 5,000 entries, 9.77 KB"), std::string::npos) << err;
    EXPECT_NE(err.find("mrv index: Tree: 5,200 entries, 10.16 KB"), std::string::npos) << err;
    EXPECT_EQ(err.find('\r'), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::exists(home + "databases/" + tree + ".dbp"));
    // Only the named database is indexed; Other gets no pack.
    EXPECT_FALSE(std::filesystem::exists(home + "databases/" + other + ".dbp"));
    // The catalogue's count matches the 5,200 files.
    EXPECT_EQ(catalogue().entry(fromUtf8(tree))->TotalItems, 5200);

    // No name: the checked ones (both, as created).
    ASSERT_EQ(run(home, {"index"}, &err), 0) << err;
    EXPECT_NE(err.find("2 databases indexed"), std::string::npos) << err;

    // An unknown database and an unknown option are both usage errors, exit 2.
    EXPECT_EQ(run(home, {"index", "Nope"}, &err), 2);
    EXPECT_NE(err.find("no database \"Nope\""), std::string::npos) << err;
    EXPECT_EQ(run(home, {"index", "--fast"}, &err), 2);
}

TEST_F(IndexCommand, OnATerminalOneProgressLineIsRewrittenInPlace) {
    for (int i = 0; i < 12000; ++i) writeFile(dir / ("tree/f" + std::to_string(i)), "ab");
    addDatabase("Disk of the long title", dir / "tree");
    // Standard error a pseudo-terminal of 60 columns.
    int terminal = -1;
    const winsize size{.ws_row = 24, .ws_col = 60, .ws_xpixel = 0, .ws_ypixel = 0};
    // forkpty makes the pseudo-terminal the child's standard streams; standard output then goes to
    // /dev/null so only standard error is read here.
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        std::string program = MRV_EXECUTABLE, homeArg = "--home", indexArg = "index";
        char* argv[] = {program.data(), homeArg.data(), home.data(), indexArg.data(), nullptr};
        ::execv(argv[0], argv);
        _exit(127);
    }
    std::string err;
    char buffer[4096];
    // Reading stops at end of file or at the error the terminal gives once the child has closed
    // it.
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<size_t>(n));
    ::close(terminal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    // The terminal turns "\n" into "\r\n": lines are what ends in "\r\n".
    EXPECT_NE(err.find("\rmrv index: Disk of the long title: 5,000 entries, 9.77 KB"), std::string::npos) << err;
    EXPECT_NE(err.find("\rmrv index: Disk of the long title: 10,000 entries, 19.53 KB"), std::string::npos) << err;
    EXPECT_NE(err.find("mrv index: Disk of the long title: 12,000 entries, 23.44 KB"), std::string::npos) << err;
    EXPECT_NE(err.find("1 database indexed, 12,000 entries"), std::string::npos) << err;
    // All the rewrites count as one line, and one other line holds the prefix.
    EXPECT_EQ(linesSaying(err, "mrv index:"), 2) << err;
    // Each rewritten line is cut to 59 of the 60 columns (its duration
    // would overflow them), so "\r" reaches its start.
    for (size_t at = 0; (at = err.find("\rmrv index: Disk of the long title: ", at)) != std::string::npos; ++at) {
        // Each rewrite ends at the next '\r' or at an escape sequence, and must be 59 characters
        // long.
        const size_t end = err.find_first_of("\r\x1b", at + 1);
        EXPECT_EQ(end - at - 1, 59u) << err.substr(at + 1, end - at - 1);
    }
}

TEST_F(IndexCommand, CtrlCStopsWithAConsistentPartialIndex) {
    // 30,000 empty files in 10 folders make 30,010 entries once the walk is complete.
    for (int i = 0; i < 30000; ++i) writeFile(dir / ("tree/d" + std::to_string(i % 10) + "/f" + std::to_string(i)), "");
    std::string rn = addDatabase("Tree", dir / "tree");
    std::string second = addDatabase("Second", dir / "tree");
    Mrv m = start(home, {"index", "--progress"});
    // SIGINT is sent only after the first batch line, so the walk is under way.
    ASSERT_TRUE(m.readUntil("5,000 entries")) << m.err;
    ::kill(m.pid, SIGINT);
    int code = m.wait();
    Catalogue c = catalogue();
    int32_t items = c.entry(fromUtf8(rn))->TotalItems;
    Lines lines;
    ASSERT_TRUE(readTextLines(home + "databases/" + rn + ".dbt", lines).ok());
    // The entry list has one line more than the entries the catalogue counts.
    EXPECT_EQ(static_cast<int32_t>(lines.size()) - 1, items);  // entry list and catalogue agree
    EXPECT_TRUE(std::filesystem::exists(home + "databases/" + rn + ".dbp"));
    // Fewer than 30,010 items means the walk was stopped: exit 128 + SIGINT, "(stopped)", and the
    // second database never written; a stop after the walk is not checked further.
    if (items < 30010) {  // the stop came during the walk
        EXPECT_EQ(code, 128 + SIGINT) << m.err;
        EXPECT_NE(m.err.find("(stopped)"), std::string::npos) << m.err;
        EXPECT_FALSE(std::filesystem::exists(home + "databases/" + second + ".dbt"));
    }
}

TEST_F(IndexCommand, AFolderThatCannotBeListedIsSkippedNotTakenForEmpty) {
    // Root lists every folder: the run goes as an ordinary user.
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv (util-linux) is not installed";
    for (int i = 0; i < 20; ++i) writeFile(dir / ("tree/f" + std::to_string(i)), "x");
    addDatabase("Tree", dir / "tree");
    std::string err;
    // The first index, as the test's own user, records all 20 files.
    ASSERT_EQ(run(home, {"index", "Tree"}, &err), 0) << err;
    // Everything is opened to other users so uid 65534 can reach the program folder; the tree
    // itself is then closed to everyone.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        std::filesystem::permissions(e.path(), std::filesystem::perms::all, std::filesystem::perm_options::add);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all, std::filesystem::perm_options::add);
    std::filesystem::permissions(dir / "tree", std::filesystem::perms::none);
    const ProcessResult asNobody = runProcess(
        "/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", MRV_EXECUTABLE, "--home", home, "index", "Tree"});
    // Owner access is given back so the tree can be read and removed afterwards.
    std::filesystem::permissions(dir / "tree", std::filesystem::perms::owner_all);
    // Exit 1 with a skip message naming the folder and the reason.
    EXPECT_EQ(asNobody.exit, 1) << asNobody.err;
    EXPECT_NE(asNobody.err.find("skipped, \"" + dir / "tree/" + "\" cannot be read (permission denied)"),
              std::string::npos)
        << asNobody.err;
    // The 20 items of the previous index are kept, not replaced by an empty index.
    EXPECT_EQ(catalogue().entry(catalogue().at(0).RealName)->TotalItems, 20);
    const ProcessResult listed = runMrv(MRV_EXECUTABLE, home, {"search", "f*"});
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 20) << listed.err;
}

TEST_F(IndexCommand, AKillAtARandomMomentLosesNothing) {
    // kill -9 of "mrv index" anywhere in its run: the next search lists one
    // whole index, the previous or (once its pack is in place) the new one,
    // and the next start of mrv leaves no temporary file.
    for (int i = 0; i < 20000; ++i) writeFile(dir / ("tree/d" + std::to_string(i % 40) + "/f" + std::to_string(i)), "");
    addDatabase("Tree", dir / "tree");
    std::string err;
    ASSERT_EQ(run(home, {"index"}, &err), 0) << err;
    const ProcessResult before = runMrv(MRV_EXECUTABLE, home, {"search"});
    ASSERT_EQ(before.exit, 0) << before.err;
    for (int i = 0; i < 2000; ++i) writeFile(dir / ("tree/more/m" + std::to_string(i)), "");
    // The length of a full run scales the moments the kills land at.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(run(home, {"index"}, &err), 0) << err;
    const auto fullRun = std::chrono::steady_clock::now() - started;
    const ProcessResult after = runMrv(MRV_EXECUTABLE, home, {"search"});
    std::mt19937 random(20261213);  // fixed: a failure can be run again
    for (int round = 0; round < 12; ++round) {
        // Alternate between the two trees, so every run changes the index.
        if (round % 2 == 0) std::filesystem::remove_all(dir / "tree/more");
        else for (int i = 0; i < 2000; ++i) writeFile(dir / ("tree/more/m" + std::to_string(i)), "");
        Mrv m = start(home, {"index"});
        // Kill after 5% to 110% of a full run, so some kills come after the run has already ended.
        std::this_thread::sleep_for(fullRun * std::uniform_real_distribution<double>(0.05, 1.1)(random));
        ::kill(m.pid, SIGKILL);
        m.wait();
        const ProcessResult listed = runMrv(MRV_EXECUTABLE, home, {"search"});
        EXPECT_EQ(listed.exit, 0) << listed.err;
        // The new index always differs from the previous one, so each search must equal one of the
        // two listings exactly.
        EXPECT_TRUE(listed.out == before.out || listed.out == after.out)
            << "round " << round << ": " << std::count(listed.out.begin(), listed.out.end(), '\n') << " paths listed";
        EXPECT_TRUE(std::filesystem::exists(home + "databases/Databases.ini"));
        // The search run after the kill is that next start of mrv, so the databases folder must
        // hold no temporary file.
        for (const auto& e : std::filesystem::directory_iterator(home + "databases/"))
            EXPECT_FALSE(isTemporaryFileName(e.path().filename().string())) << e.path();
    }
}

TEST_F(IndexCommand, SearchesDuringARunListTheWholePreviousIndex) {
    for (int i = 0; i < 20000; ++i) writeFile(dir / ("tree/d" + std::to_string(i % 40) + "/f" + std::to_string(i)), "");
    addDatabase("Tree", dir / "tree");
    std::string err;
    ASSERT_EQ(run(home, {"index"}, &err), 0) << err;
    std::string previous = runMrv(MRV_EXECUTABLE, home, {"search"}).out;
    int searches = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 700; ++i) writeFile(dir / ("tree/r" + std::to_string(round) + "/f" + std::to_string(i)), "");
        Mrv m = start(home, {"index"});
        std::set<std::string> seen;
        // The child's state is polled without blocking; one more search runs after it has ended.
        for (bool ended = false; !ended;) {
            int status = 0;
            ended = ::waitpid(m.pid, &status, WNOHANG) == m.pid;
            const ProcessResult r = runMrv(MRV_EXECUTABLE, home, {"search"});
            ++searches;
            ASSERT_EQ(r.exit, 0) << r.err;
            seen.insert(r.out);
        }
        // Every search listed the previous index or, after the run's last
        // rename, the new one: never a part.
        const std::string now = runMrv(MRV_EXECUTABLE, home, {"search"}).out;
        for (const std::string& listed : seen)
            EXPECT_TRUE(listed == previous || listed == now)
                << "round " << round << ": " << std::count(listed.begin(), listed.end(), '\n') << " paths";
        // Whatever the child left on standard error goes into the failure message.
        char buffer[4096];
        const ssize_t n = ::read(m.errFd, buffer, sizeof buffer);
        // Each round adds 700 files, so the new listing must be longer.
        EXPECT_GT(now.size(), previous.size()) << std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
        previous = now;
        ::close(m.errFd);
    }
    // The searches overlapped the runs more than once in all.
    EXPECT_GT(searches, 3);
}

}  // namespace
}  // namespace mrv::test
