// mrv export / import, run as processes: a database indexed in one program
// folder is carried to another and found there by a search.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "core/Zip.h"
#include "support/Sanitized.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

struct MrvResult {
    int exit = -1;
    std::string out, err;
};

class ExchangeCommands : public ::testing::Test {
protected:
    // `shellPrefix` runs before mrv in the same subshell (limits, signal
    // dispositions), after its output is redirected: a shell that redirects
    // under a low limit on open files fails itself.
    MrvResult mrv(const std::string& home, const std::vector<std::string>& args, const std::string& shellPrefix = "") {
        std::string cmd = "(" + shellPrefix + shellQuoted(MRV_EXECUTABLE) + " --home " + shellQuoted(home);
        for (const std::string& a : args) cmd += " " + shellQuoted(a);
        cmd += ") >" + shellQuoted(dir / "out") + " 2>" + shellQuoted(dir / "err") + " </dev/null";
        MrvResult r;
        int status = std::system(cmd.c_str());
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(dir / "out");
        r.err = readFile(dir / "err");
        return r;
    }
    TempDir dir;
    std::string source = dir / "source/";
    std::string target = dir / "target/";
};

TEST_F(ExchangeCommands, ExportedDatabaseIsFoundAfterImport) {
    makeDirs(source + "databases/");
    makeDirs(target);  // a fresh program folder: no catalogue, no databases/ yet
    writeFile(dir / "tree/report.pdf", "pdf");
    writeFile(dir / "tree/notes.txt", "txt");
    MrvResult r = mrv(source, {"add", "--title", "Tree", "--include", dir / "tree/;"});
    ASSERT_EQ(r.exit, 0) << r.err;
    ASSERT_EQ(mrv(source, {"add", "--title", "Empty", "--include", dir / "tree/;"}).exit, 0);
    ASSERT_EQ((r = mrv(source, {"index", "Tree"})).exit, 0) << r.err;

    const std::string archive = dir / "tree.exp";
    EXPECT_EQ(mrv(source, {"export", "--out", archive, "Empty"}).exit, 3);  // never indexed
    EXPECT_FALSE(std::filesystem::exists(archive));
    ASSERT_EQ((r = mrv(source, {"export", "--out", archive, "Tree"})).exit, 0) << r.err;
    std::vector<std::string> names;
    ASSERT_TRUE(zipList(archive, names));
    EXPECT_EQ(names.size(), 3u);

    ASSERT_EQ((r = mrv(target, {"import", archive})).exit, 0) << r.err;
    EXPECT_NE(r.out.find("\tTree\n"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(target + "$tmp"));
    r = mrv(target, {"search", "--db", "Tree", "*.pdf"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, dir / "tree/report.pdf\n");

    // Usage errors and a file that is no archive: exit 2, nothing changed.
    EXPECT_EQ(mrv(target, {"import"}).exit, 2);
    EXPECT_EQ(mrv(target, {"export", "Tree"}).exit, 2);
    EXPECT_EQ(mrv(target, {"export", "--out", archive, "Nope"}).exit, 2);
    writeFile(dir / "junk.exp", "junk");
    std::string before = readFile(target + "databases/Databases.ini");
    r = mrv(target, {"import", dir / "junk.exp"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(target + "databases/Databases.ini"), before);
}

// A write that fails while the archive is unpacked (here a file-size limit;
// a full disk alike) is this machine's fault: exit 3, not the 2 of a bad
// archive, and nothing is imported.
TEST_F(ExchangeCommands, ImportThatCannotWriteItsFilesExitsThree) {
    makeDirs(source + "databases/");
    makeDirs(target);
    writeFile(dir / "tree/a.txt", "a");
    ASSERT_EQ(mrv(source, {"add", "--title", "Tree", "--include", dir / "tree/;"}).exit, 0);
    MrvResult r = mrv(source, {"index", "Tree"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::string good = dir / "good.exp", big = dir / "big.exp", parts = dir / "parts/";
    ASSERT_EQ((r = mrv(source, {"export", "--out", good, "Tree"})).exit, 0) << r.err;
    // The same archive with an entry list of 4 MB, honestly declared.
    makeDirs(parts);
    std::vector<std::string> names;
    ASSERT_TRUE(zipExtractAll(good, parts, &names));
    std::vector<ZipSource> sources;
    for (const std::string& name : names) {
        if (name.ends_with(".dbt")) writeFile(parts + name, readFile(parts + name) + std::string(4 << 20, ' '));
        sources.push_back({name, parts + name});
    }
    ASSERT_TRUE(zipWrite(big, sources));

    // At most 2 MB per file, and the signal of the limit ignored as mrv does.
    r = mrv(target, {"import", big}, "trap '' XFSZ; ulimit -f 2048; exec ");
    EXPECT_EQ(r.exit, 3) << r.err;
    EXPECT_NE(r.err.find("too large"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(target + "databases/Databases.ini"));
    EXPECT_FALSE(std::filesystem::exists(target + "$tmp"));
}

// Too few file descriptors (ulimit -n) at each step of an import in turn:
// the message says so and what to do, with exit 3, instead of blaming
// libzip's installation or the archive (exit 2).
TEST_F(ExchangeCommands, ImportWithTooManyOpenFilesSaysSo) {
#ifdef MRV_SANITIZED
    GTEST_SKIP() << "a sanitizer's runtime needs files of its own under the limit";
#endif
    makeDirs(source + "databases/");
    writeFile(dir / "tree/a.txt", "a");
    ASSERT_EQ(mrv(source, {"add", "--title", "Tree", "--include", dir / "tree/;"}).exit, 0);
    MrvResult r = mrv(source, {"index", "Tree"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::string archive = dir / "tree.exp";
    ASSERT_EQ((r = mrv(source, {"export", "--out", archive, "Tree"})).exit, 0) << r.err;

    bool libraryRefused = false, imported = false;
    for (int limit = 3; limit <= 16 && !imported; ++limit) {
        SCOPED_TRACE(limit);
        std::filesystem::remove_all(target);
        makeDirs(target);
        r = mrv(target, {"import", archive}, "ulimit -n " + std::to_string(limit) + "; exec ");
        imported = r.exit == 0;
        if (imported || r.exit == 127) continue;  // done, or too few to start a program at all
        EXPECT_EQ(r.exit, 3) << r.err;
        EXPECT_EQ(r.err.find("install libzip"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Too many open files"), std::string::npos) << r.err;  // in the user's words
        if (r.err.find("libzip") != std::string::npos) {
            libraryRefused = true;
            EXPECT_NE(r.err.find("too many files open"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("ulimit -n"), std::string::npos) << r.err;
        }
    }
    EXPECT_TRUE(libraryRefused);
    EXPECT_TRUE(imported);
}

// An export stopped by SIGTERM while it unpacks a pack or writes the archive
// takes its temporary folder and files with it, and ends by the signal.
TEST_F(ExchangeCommands, ExportStoppedBySigtermLeavesNothingBesideTheArchive) {
    makeDirs(source + "databases/");
    writeFile(dir / "tree/a.txt", "a");
    ASSERT_EQ(mrv(source, {"add", "--title", "Tree", "--include", dir / "tree/;"}).exit, 0);
    MrvResult r = mrv(source, {"index", "Tree"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::string dbt, prt, dbp;
    for (const auto& e : std::filesystem::directory_iterator(source + "databases/")) {
        const std::string path = e.path().string();
        if (path.ends_with(".dbt")) dbt = path;
        if (path.ends_with(".prt")) prt = path;
        if (path.ends_with(".dbp")) dbp = path;
    }
    ASSERT_FALSE(dbt.empty());
    // An entry list of 64 MB that does not pack smaller: the export takes a
    // while to write.
    std::string noise(64 << 20, '\0');
    uint32_t x = 2024;  // any seed: the bytes only need to resist packing
    for (char& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
    writeFile(dbt, readFile(dbt) + noise);
    noise.clear();
    const std::string stem = dbt.substr(dbt.rfind('/') + 1, dbt.size() - dbt.rfind('/') - 5);
    ASSERT_TRUE(zipWrite(dbp, {{stem + ".dbt", dbt}, {stem + ".prt", prt}}));

    struct Case {
        const char* name;
        bool onlyPacked;        // the pair is unpacked from the .dbp first
        const char* stopWhen;   // the temporary name beside the archive to wait for
    };
    const Case cases[] = {
        {.name = "while writing the archive", .onlyPacked = false, .stopWhen = "out.exp.tmp"},
        {.name = "while unpacking the pack", .onlyPacked = true, .stopWhen = "out.exp.dbp-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.onlyPacked) {
            std::filesystem::remove(dbt);
            std::filesystem::remove(prt);
        }
        const std::string folder = dir / (std::string(c.onlyPacked ? "packed" : "pair") + "/");
        makeDirs(folder);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::freopen("/dev/null", "w", stdout);
            ::freopen((folder + "../err-" + (c.onlyPacked ? "packed" : "pair")).c_str(), "w", stderr);
            ::execl(MRV_EXECUTABLE, MRV_EXECUTABLE, "--home", source.c_str(), "export", "--out",
                    (folder + "out.exp").c_str(), "Tree", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        bool seen = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!seen && std::chrono::steady_clock::now() < until) {
            for (const auto& e : std::filesystem::directory_iterator(folder))
                seen = seen || e.path().filename().string().starts_with(c.stopWhen);
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(seen);
        ::kill(pid, SIGTERM);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(folder)) left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{}) << readFile(folder + "../err-" + (c.onlyPacked ? "packed" : "pair"));
    }
}

}  // namespace
}  // namespace mrv::test
