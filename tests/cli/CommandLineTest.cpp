// What mrv promises whatever the command: exit statuses, messages that name
// the real cause, help from the option tables, folders stored absolute, and
// no change to a catalogue it cannot read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueLayout.h"
#include "core/TextFile.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

// Fixture: every test gets its own empty program folder, home, and a scratch folder, dir, so no
// test sees another's catalogue.
class CommandLine : public ::testing::Test {
protected:
    // Runs the built mrv executable against this fixture's home and returns its exit status
    // together with its standard output and standard error.
    ProcessResult mrv(std::vector<std::string> args) { return runMrv(MRV_EXECUTABLE, home.path(), std::move(args)); }
    std::string add(const std::string& title, const std::string& include) {
        const ProcessResult r = mrv({"add", "--title", title, "--include", include});
        EXPECT_EQ(r.exit, 0) << r.err;
        // The first 13 characters of add's output are taken as the new database's RealName; later
        // steps look it up in list output and pass it to delete.
        return r.out.substr(0, 13);
    }
    // Path of the catalogue inside home, which the damage tests rewrite by hand.
    std::string catalogueFile() const { return home / "databases/Databases.ini"; }
    TempDir home, dir;
};

TEST_F(CommandLine, ExitStatusesAndTheirMessages) {
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        int exit;
        const char* says;  // a piece of standard error (or output)
    } cases[] = {
        {.name = "unknown option, with the nearest one", .args = {"search", "--formt", "tsv"}, .exit = 2,
         .says = "did you mean --format?"},
        {.name = "missing value", .args = {"search", "--date", "2020-01-01"}, .exit = 2, .says = "--date needs FROM TO"},
        {.name = "unknown command", .args = {"serch"}, .exit = 2, .says = "unknown command \"serch\""},
        {.name = "no such database", .args = {"search", "--db", "Nope"}, .exit = 2, .says = "no database \"Nope\""},
        {.name = "nothing matched", .args = {"search", "zzz"}, .exit = 1, .says = "Found: 0"},
        {.name = "nothing to index", .args = {"index"}, .exit = 2, .says = "there are no databases"},
        {.name = "version", .args = {"--version"}, .exit = 0, .says = "mrv (Morvane) 5.0.0.4"},
        {.name = "command help", .args = {"search", "--help"}, .exit = 0, .says = "-0, --null"},
        {.name = "help of a command", .args = {"help", "index"}, .exit = 0, .says = "--force"},
    };
    // Each case is a separate mrv run against the same empty home, so every case starts with no
    // databases.
    for (const Case& c : cases) {
        const ProcessResult r = mrv(c.args);
        EXPECT_EQ(r.exit, c.exit) << c.name << ": " << r.err;
        // Both streams are searched because some expected pieces, such as "Found: 0" and the
        // version line, may come on standard output rather than standard error.
        EXPECT_NE((r.err + r.out).find(c.says), std::string::npos) << c.name << ": " << r.err << r.out;
    }

    // --home must name a folder; the message says what is wrong with it.
    writeFile(dir / "a-file", "");
    // A regular file given as the home folder must be refused with exit 2.
    ProcessResult r = runMrv(MRV_EXECUTABLE, dir / "a-file", {"list"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("is not a folder"), std::string::npos) << r.err;
    // A missing home is tried with add, a command that writes the catalogue.
    r = runMrv(MRV_EXECUTABLE, dir / "missing", {"add", "--title", "T", "--include", "/tmp;"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("previous"), std::string::npos) << r.err;
}

TEST_F(CommandLine, IndexSaysWhenNothingWasIndexedAndNamesUnreadableFolders) {
    makeDirs(dir / "tree/open");
    makeDirs(dir / "tree/closed");
    writeFile(dir / "tree/closed/secret.txt", "x");
    // Gone's folder never exists, so the first index has nothing it can read and exits 1.
    add("Gone", dir / "unplugged;");
    ProcessResult r = mrv({"index"});
    EXPECT_EQ(r.exit, 1) << r.err;
    EXPECT_NE(r.err.find("Gone: skipped"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no database was indexed"), std::string::npos) << r.err;

    add("Tree", dir / "tree;");
    std::filesystem::permissions(dir / "tree/closed", std::filesystem::perms::none);
    // Root can read a folder even with no permissions, so the unreadable-folder messages are
    // checked only when access really fails.
    const bool enforced = ::access((dir / "tree/closed").c_str(), R_OK) != 0;  // not so for root
    r = mrv({"index", "--verbose", "Tree"});
    EXPECT_EQ(r.exit, 0) << r.err;
    if (enforced) {
        EXPECT_NE(r.err.find("1 folder could not be read"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(dir / "tree/closed/: permission denied"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("1 unreadable folder"), std::string::npos) << r.err;
    }
    // Gives owner access back so the closed folder can be read and removed once the test ends.
    std::filesystem::permissions(dir / "tree/closed", std::filesystem::perms::owner_all);
}

TEST_F(CommandLine, FoldersAreStoredAbsolute) {
    makeDirs(dir / "work/music");
    const std::string cwd = std::filesystem::current_path();
    // The relative include is resolved against dir/work, which must be the working directory while
    // add runs.
    std::filesystem::current_path(dir / "work");
    const ProcessResult r = runMrv(MRV_EXECUTABLE, home.path(),
                                   {"add", "--title", "Rel", "--include", "music;2>./music/../music", "--exclude", "~/x;"});
    // The working directory is restored before the ASSERT, so a failed add cannot leave later
    // tests in dir/work.
    std::filesystem::current_path(cwd);
    ASSERT_EQ(r.exit, 0) << r.err;
    const ProcessResult list = mrv({"list"});
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // Both folder specs, "music" and "2>./music/../music", must come out as the same absolute path
    // with a trailing slash, separated by ';'.
    EXPECT_NE(list.out.find("\t" + dir / "work/music/;2>" + dir / "work/music/;\t"), std::string::npos) << list.out;
    if (!home.empty()) {
        // A slash is added only when HOME lacks one, so a HOME of "/" expects "/x/;" and not
        // "//x/;".
        EXPECT_NE(list.out.find(home + (home.ends_with("/") ? "" : "/") + "x/;"), std::string::npos) << list.out;
    }
}

TEST_F(CommandLine, ADamagedCatalogueIsRepairedOrLeftAlone) {
    const std::string a = add("Alpha", "/srv/a;");
    const std::string b = add("Beta", "/srv/b;");
    Lines lines;
    ASSERT_TRUE(readTextLines(catalogueFile(), lines).ok());

    // Cut inside the second entry: add repairs first, keeps the original,
    // and its new database reads back.
    Lines cut(lines.begin(), lines.end() - 6);
    writeFile(catalogueFile(), encodeUtf16Lines(cut));
    const std::string cutBytes = readFile(catalogueFile());
    ProcessResult r = mrv({"add", "--title", "Gamma", "--include", "/srv/c;"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.err.find("Databases.ini.bak"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(catalogueFile() + ".bak"), cutBytes);
    const std::string gamma = r.out.substr(0, 13);
    r = mrv({"list"});
    EXPECT_NE(r.out.find(a), std::string::npos);
    EXPECT_NE(r.out.find(gamma), std::string::npos) << r.out;
    // After the repair, list must print no warning at all.
    EXPECT_EQ(r.err, "");

    // Two entries sharing a RealName: nothing acts on either.
    Lines shared = lines;
    // The second entry's RealName field, one entry past the header, is overwritten with Alpha's,
    // so both entries carry a.
    updateFieldLine(shared, kCatalogueHeaderLines + kEntryLines, CatalogueField::RealName, fromUtf8(a));
    writeFile(catalogueFile(), encodeUtf16Lines(shared));
    const std::string sharedBytes = readFile(catalogueFile());
    // Commands that name an entry by RealName or by title, and one that only adds, must all fail
    // and leave the catalogue byte for byte as written.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"delete", a}, {"delete", "Beta"}, {"index", "Alpha"}, {"add", "--title", "D", "--include", "/d;"}}) {
        r = mrv(args);
        EXPECT_NE(r.exit, 0) << args[0];
        EXPECT_NE(r.err.find("share the RealName"), std::string::npos) << args[0] << ": " << r.err;
        EXPECT_EQ(readFile(catalogueFile()), sharedBytes) << args[0];
    }
    (void)b;
}

}  // namespace
}  // namespace mrv::test
