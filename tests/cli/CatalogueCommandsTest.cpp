// mrv list / add / edit / delete, run as a process on a temporary program
// folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/CatalogueFile.h"
#include "catalogue/ProgramLock.h"
#include "catalogue/RealName.h"
#include "core/TextFile.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

// exit stays -1 when the process did not end through a normal exit.
struct MrvRun {
    int exit = -1;
    std::string out, err;
};

// getline drops each '\n', so "a\nb\n" and "a\nb" both give two lines, and empty text gives none.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A line with n tabs gives n + 1 cells, keeping empty ones. For example, "a\t\tb" gives "a", "",
// "b", and an empty line gives one empty cell.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        cells.push_back(line.substr(start, tab - start));
    cells.push_back(line.substr(start));
    return cells;
}

class CatalogueCommands : public ::testing::Test {
protected:
    // Runs mrv with --home on the temporary folder (or, with env, through
    // MORVANE_HOME) and collects its exit status and output.
    MrvRun mrv(const std::vector<std::string>& args, bool viaEnvironment = false) {
        // The variable is set only for this one command, and --home is then left out, so the
        // program must find its folder through the environment alone.
        std::string cmd = viaEnvironment ? "MORVANE_HOME=" + shellQuoted(home.path()) + " " : std::string();
        cmd += shellQuoted(MRV_EXECUTABLE);
        if (!viaEnvironment) cmd += " --home " + shellQuoted(home.path());
        for (const std::string& a : args) cmd += " " + shellQuoted(a);
        // std::system returns only a status, so the output goes through files that '>' truncates
        // on each run. Standard input is /dev/null, so any read from it gets end of file at once.
        cmd += " >" + shellQuoted(scratch / "out") + " 2>" + shellQuoted(scratch / "err") + " </dev/null";
        MrvRun r;
        int status = std::system(cmd.c_str());
        // A process killed by a signal has no exit code, so it reads as -1.
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(scratch / "out");
        r.err = readFile(scratch / "err");
        return r;
    }
    // These are the raw bytes of the catalogue file, compared before and after runs to prove a
    // command left it untouched.
    std::string catalogueBytes() const { return readFile(home / "databases/Databases.ini"); }

    TempDir home, scratch;
    // This is declared after home, so home already exists when the paths are derived from it.
    AppPaths paths = AppPaths::forFolder(home.path());
};

TEST_F(CatalogueCommands, AddListEditDeleteLeavesTheEmptyHeader) {
    MrvRun add = mrv({"add", "--title", "Photos", "--include", "/srv/photos/;", "--exclude", "/srv/photos/tmp/;"});
    ASSERT_EQ(add.exit, 0) << add.err;
    // 13 characters of real name plus the newline.
    ASSERT_EQ(add.out.size(), 14u) << add.out;
    const std::string realName = add.out.substr(0, 13);
    EXPECT_TRUE(isRealName(fromUtf8(realName)));
    MrvRun add2 = mrv({"add", "--title", "Music", "--include", "/srv/music/;", "--every", "2", "--unit", "day",
                    "--start", "2025-03-01 04:30"});
    ASSERT_EQ(add2.exit, 0) << add2.err;

    MrvRun list = mrv({"list"});
    ASSERT_EQ(list.exit, 0) << list.err;
    EXPECT_EQ(list.err, "");
    std::vector<std::string> rows = splitLines(list.out);
    ASSERT_EQ(rows.size(), 2u) << list.out;
    std::vector<std::string> cells = splitTabs(rows[0]);
    // 13 columns per database row; an added or removed column fails here, before any cell is
    // checked.
    ASSERT_EQ(cells.size(), 13u) << rows[0];
    EXPECT_EQ(cells[0], "1");
    EXPECT_EQ(cells[1], "True");
    EXPECT_EQ(cells[2], "Photos");
    EXPECT_EQ(cells[3], "/srv/photos/;");
    EXPECT_EQ(cells[4], "/srv/photos/tmp/;");
    EXPECT_EQ(cells[5], "0");
    EXPECT_EQ(cells[6], "0");
    EXPECT_EQ(cells[7], "");
    EXPECT_EQ(cells[8].size(), 19u) << cells[8];  // YYYY-MM-DD HH:MM:SS
    EXPECT_EQ(cells[9], realName);
    EXPECT_EQ(cells[10], "offline");  // /srv/photos does not exist here
    EXPECT_EQ(cells[11], "");         // so it is nowhere now
    EXPECT_EQ(cells[12], "");         // never indexed: no disk known
    EXPECT_EQ(splitTabs(rows[1])[0], "2");

    // The catalogue is read directly with the library, to check fields that the list output does
    // not show.
    Catalogue c;
    CatalogueLoadReport report;
    ASSERT_TRUE(loadCatalogue(paths, c, report).ok());
    ASSERT_EQ(c.size(), 2);
    // Index 1 is Music, the second database added. Giving --every turned scheduling on.
    EXPECT_TRUE(c.at(1).ScheduledDB);
    EXPECT_EQ(c.at(1).Every, 2);
    EXPECT_EQ(c.at(1).TimeEvery, EveryDay);
    EXPECT_EQ(c.at(1).StartDate, dateTimeFromCivil({2025, 3, 1, 4, 30, 0, 0}));

    MrvRun edit = mrv({"edit", realName, "--title", "Pictures", "--every", "6"});
    ASSERT_EQ(edit.exit, 0) << edit.err;
    EXPECT_EQ(splitTabs(splitLines(mrv({"list"}).out)[0])[2], "Pictures");
    ASSERT_TRUE(loadCatalogue(paths, c, report).ok());
    EXPECT_EQ(c.at(0).Every, 6);
    EXPECT_TRUE(c.at(0).ScheduledDB);
    EXPECT_EQ(c.at(0).Exclude, u"/srv/photos/tmp/;");  // options not given stay

    // A .dbp file is written under the real name, so the test can check that deleting the database
    // removes its file too.
    writeFile(home / ("databases/" + realName + ".dbp"), "packed");
    EXPECT_EQ(mrv({"delete", "Pictures"}).exit, 0);  // by title
    EXPECT_FALSE(fileExists(home / ("databases/" + realName + ".dbp")));
    MrvRun del = mrv({"delete", toUtf8(c.at(1).RealName)});  // by RealName
    EXPECT_EQ(del.exit, 0) << del.err;
    EXPECT_EQ(mrv({"list"}).out, "");
    // After the last delete, the file keeps only its header: a UTF-16LE byte-order mark, then
    // lines ending in CRLF, with a count of 0.
    EXPECT_EQ(catalogueBytes(), "\xFF\xFE" + utf16le(";Databases - NOT EDIT\r\nNumberDatabases:0\r\n\r\n"));
}

// Two databases are both titled Same, which makes "delete Same" ambiguous further down.
TEST_F(CatalogueCommands, BadInputIsOneLineOnStandardErrorAndExitTwo) {
    ASSERT_EQ(mrv({"add", "--title", "Same", "--include", "/a/;"}).exit, 0);
    ASSERT_EQ(mrv({"add", "--title", "Same", "--include", "/b/;"}).exit, 0);
    const std::string before = catalogueBytes();
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {.name = "empty title", .args = {"add", "--title", "", "--include", "/x/;"}},
        {.name = "blank title", .args = {"add", "--title", "   ", "--include", "/x/;"}},
        {.name = "no include", .args = {"add", "--title", "T"}},
        {.name = "empty include", .args = {"add", "--title", "T", "--include", ""}},
        {.name = "every not a number", .args = {"add", "--title", "T", "--include", "/x/;", "--every", "abc"}},
        {.name = "every not whole", .args = {"add", "--title", "T", "--include", "/x/;", "--every", "1.5"}},
        {.name = "unknown unit", .args = {"add", "--title", "T", "--include", "/x/;", "--unit", "week"}},
        {.name = "bad start", .args = {"add", "--title", "T", "--include", "/x/;", "--start", "tomorrow"}},
        {.name = "unknown option", .args = {"add", "--title", "T", "--include", "/x/;", "--colour", "red"}},
        {.name = "option without value", .args = {"add", "--title"}},
        {.name = "unknown DB to edit", .args = {"edit", "nosuchdb", "--title", "X"}},
        {.name = "edit with bad every", .args = {"edit", "Same", "--every", "x"}},
        {.name = "ambiguous title", .args = {"delete", "Same"}},
        {.name = "unknown DB to delete", .args = {"delete", "nosuchdb"}},
        {.name = "delete without DB", .args = {"delete"}},
        {.name = "list with an argument", .args = {"list", "extra"}},
    };
    // Every bad input must give exit status 2, nothing on standard output, one line on standard
    // error starting with "mrv: ", and the catalogue bytes exactly as before.
    for (const Case& c : cases) {
        MrvRun r = mrv(c.args);
        EXPECT_EQ(r.exit, 2) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(splitLines(r.err).size(), 1u) << c.name << ": " << r.err;
        EXPECT_EQ(r.err.rfind("mrv: ", 0), 0u) << c.name << ": " << r.err;
        EXPECT_EQ(catalogueBytes(), before) << c.name;
    }
}

TEST_F(CatalogueCommands, ListShowsADamagedCatalogueAndReportsItOnStandardError) {
    ASSERT_EQ(mrv({"add", "--title", "One", "--include", "/a/;"}).exit, 0);
    Lines lines;
    ASSERT_TRUE(readTextLines(catalogueFilePath(paths), lines).ok());
    // The count claims 4 databases while only one block follows, and a numeric field in that block
    // is made unreadable. These two damages match the two problems expected on standard error.
    lines[1] = u"NumberDatabases:4";
    lines[3 + 4] = u"     TotalItems:many";
    ASSERT_TRUE(writeTextLines(catalogueFilePath(paths), lines).ok());
    const std::string before = catalogueBytes();

    MrvRun list = mrv({"list"});
    EXPECT_EQ(list.exit, 0);
    EXPECT_EQ(splitLines(list.out).size(), 1u);
    std::vector<std::string> problems = splitLines(list.err);
    EXPECT_EQ(problems.size(), 2u) << list.err;  // the count, the number
    for (const std::string& p : problems) EXPECT_NE(p.find("Databases.ini"), std::string::npos) << p;
    // list reports the damage but must not rewrite the file.
    EXPECT_EQ(catalogueBytes(), before);
}

TEST_F(CatalogueCommands, ChangesAreRefusedWhileTheDesktopProgramRuns) {
    ASSERT_EQ(mrv({"add", "--title", "One", "--include", "/a/;"}).exit, 0);
    const std::string before = catalogueBytes();
    // Holding the desktop lock in this test process stands for a running desktop program.
    ProgramLock lock;
    ASSERT_TRUE(acquireDesktopLock(paths, lock).ok());
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"add", "--title", "Two", "--include", "/b/;"}, {"edit", "One", "--title", "X"}, {"delete", "One"}}) {
        MrvRun r = mrv(args);
        // Any nonzero status is accepted, since the refusal is identified by the word "running" in
        // the message.
        EXPECT_NE(r.exit, 0) << args[0];
        EXPECT_NE(r.err.find("running"), std::string::npos) << r.err;
    }
    EXPECT_EQ(catalogueBytes(), before);
    EXPECT_EQ(mrv({"list"}).exit, 0);  // reading is fine
    lock.release();
    EXPECT_EQ(mrv({"delete", "One"}).exit, 0);
}

TEST_F(CatalogueCommands, ChangingCommandsWaitForEachOther) {
    // Another changing command holds the folder and adds a database: `mrv add`
    // waits, says so, then adds to the catalogue as it is by then (read
    // before, it would have written "Other" out of the file again).
    ProgramLock other;
    ASSERT_TRUE(acquireChangeLock(paths, other).ok());
    // This runs on another thread, so this thread can keep holding the change lock and change the
    // catalogue meanwhile.
    auto add = std::async(std::launch::async, [&] { return mrv({"add", "--title", "Two", "--include", "/b/;"}); });
    // After 400 ms the add must still be waiting for the lock.
    EXPECT_EQ(add.wait_for(std::chrono::milliseconds(400)), std::future_status::timeout);
    Catalogue catalogue;
    CatalogueLoadReport report;
    ASSERT_TRUE(loadCatalogue(paths, catalogue, report).ok());
    DatabaseSettings otherDb;
    otherDb.title = u"Other";
    otherDb.include = u"/o/;";
    // Other is written while the lock is held, so the waiting add can only see it by re-reading
    // the catalogue after it gets the lock.
    ASSERT_TRUE(createDatabase(paths, catalogue, otherDb).ok());
    other.release();
    MrvRun r = add.get();
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.err.find("waiting"), std::string::npos) << r.err;
    MrvRun list = mrv({"list"});
    EXPECT_NE(list.out.find("Other"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("Two"), std::string::npos) << list.out;
}

TEST_F(CatalogueCommands, MorvaneHomeNamesTheProgramFolder) {
    // This add finds its folder through MORVANE_HOME; the list after it uses --home on the same
    // folder, so Env appears only if both name one place.
    MrvRun add = mrv({"add", "--title", "Env", "--include", "/e/;"}, true);
    ASSERT_EQ(add.exit, 0) << add.err;
    MrvRun list = mrv({"list"});
    EXPECT_NE(list.out.find("\tEnv\t"), std::string::npos) << list.out;
}

}  // namespace
}  // namespace mrv::test
