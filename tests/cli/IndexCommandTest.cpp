// mrv index, run as a process on a temporary program folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/CatalogueFile.h"
#include "core/TextFile.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

struct Mrv {
    pid_t pid = -1;
    int errFd = -1;
    std::string err;
    // Reads standard error until `text` shows up or the pipe closes.
    bool readUntil(const std::string& text) {
        char buf[4096];
        while (err.find(text) == std::string::npos) {
            ssize_t n = ::read(errFd, buf, sizeof buf);
            if (n <= 0) return false;
            err.append(buf, static_cast<size_t>(n));
        }
        return true;
    }
    int wait() {
        readUntil(std::string(1, '\0'));  // to the end
        ::close(errFd);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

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
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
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

class IndexCommand : public ::testing::Test {
protected:
    IndexCommand() {
        makeDirs(home);
        makeDirs(home + "ini");
        makeDirs(home + "databases");
    }
    std::string addDatabase(const std::string& title, const std::string& include) {
        Catalogue c;
        CatalogueLoadReport r;
        loadCatalogue(AppPaths::forFolder(home), c, r);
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
    std::string home = dir / "prog/";
};

TEST_F(IndexCommand, IndexesTheNamedOrCheckedDatabasesWithProgressOnStandardError) {
    for (int i = 0; i < 5200; ++i) writeFile(dir / ("tree/f" + std::to_string(i)), "ab");
    std::string tree = addDatabase("Tree", dir / "tree");
    std::string other = addDatabase("Other", dir / "tree");
    std::string err;
    ASSERT_EQ(run(home, {"index", "Tree"}, &err), 0) << err;
    EXPECT_NE(err.find("mrv index: Tree: 5,000 entries, 9.77 KB"), std::string::npos) << err;
    EXPECT_NE(err.find("mrv index: Tree: 5,200 entries, 10.16 KB"), std::string::npos) << err;
    EXPECT_NE(err.find("1 database indexed, 5,200 entries"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::exists(home + "databases/" + tree + ".dbp"));
    EXPECT_FALSE(std::filesystem::exists(home + "databases/" + other + ".dbp"));
    EXPECT_EQ(catalogue().entry(fromUtf8(tree))->TotalItems, 5200);

    // No name: the checked ones (both, as created).
    ASSERT_EQ(run(home, {"index"}, &err), 0) << err;
    EXPECT_NE(err.find("2 databases indexed"), std::string::npos) << err;

    EXPECT_EQ(run(home, {"index", "Nope"}, &err), 2);
    EXPECT_NE(err.find("no database \"Nope\""), std::string::npos) << err;
    EXPECT_EQ(run(home, {"index", "--fast"}, &err), 2);
}

TEST_F(IndexCommand, CtrlCStopsWithAConsistentPartialIndex) {
    for (int i = 0; i < 30000; ++i) writeFile(dir / ("tree/d" + std::to_string(i % 10) + "/f" + std::to_string(i)), "");
    std::string rn = addDatabase("Tree", dir / "tree");
    std::string second = addDatabase("Second", dir / "tree");
    Mrv m = start(home, {"index"});
    ASSERT_TRUE(m.readUntil("5,000 entries")) << m.err;
    ::kill(m.pid, SIGINT);
    int code = m.wait();
    Catalogue c = catalogue();
    int32_t items = c.entry(fromUtf8(rn))->TotalItems;
    Lines lines;
    ASSERT_TRUE(readTextLines(home + "databases/" + rn + ".dbt", lines).ok());
    EXPECT_EQ(static_cast<int32_t>(lines.size()) - 1, items);  // entry list and catalogue agree
    EXPECT_TRUE(std::filesystem::exists(home + "databases/" + rn + ".dbp"));
    if (items < 30010) {  // the stop came during the walk
        EXPECT_EQ(code, 128 + SIGINT) << m.err;
        EXPECT_NE(m.err.find("(stopped)"), std::string::npos) << m.err;
        EXPECT_FALSE(std::filesystem::exists(home + "databases/" + second + ".dbt"));
    }
}

}  // namespace
}  // namespace mrv::test
