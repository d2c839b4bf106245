// Where the data lives: beside the executable, in the user's data folder, or
// where MORVANE_HOME points.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "core/AppPaths.h"
#include "core/TextFile.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

using test::TempDir;

struct Case {
    const char* name;
    bool writable;         // what the writability check answers
    bool portableMarker;   // bin/portable exists
    bool installed;        // share/morvane/ exists beside bin/
    const char* morvaneHome;
    const char* xdgDataHome;  // "@/" stands for the test's temp folder
    const char* expected;  // "@/" stands for the test's temp folder
    bool userDataFolder;
    const char* shippedLang;
};

const Case kCases[] = {
    {.name = "writable build folder", .writable = true, .portableMarker = false, .installed = false,
     .morvaneHome = "", .xdgDataHome = "@/xdg", .expected = "@/bin/", .userDataFolder = false,
     .shippedLang = "@/bin/lang/"},
    {.name = "read-only folder", .writable = false, .portableMarker = false, .installed = false,
     .morvaneHome = "", .xdgDataHome = "@/xdg", .expected = "@/xdg/morvane/", .userDataFolder = true,
     .shippedLang = "@/bin/lang/"},
    {.name = "read-only folder with portable marker", .writable = false, .portableMarker = true,
     .installed = false, .morvaneHome = "", .xdgDataHome = "@/xdg", .expected = "@/bin/", .userDataFolder = false,
     .shippedLang = "@/bin/lang/"},
    {.name = "installed, read-only", .writable = false, .portableMarker = false, .installed = true,
     .morvaneHome = "", .xdgDataHome = "@/xdg", .expected = "@/xdg/morvane/", .userDataFolder = true,
     .shippedLang = "@/share/morvane/lang/"},
    // Root may write to /usr/bin: the catalogue still goes to its home.
    {.name = "installed, writable", .writable = true, .portableMarker = false, .installed = true,
     .morvaneHome = "", .xdgDataHome = "@/xdg", .expected = "@/xdg/morvane/", .userDataFolder = true,
     .shippedLang = "@/share/morvane/lang/"},
    {.name = "installed with portable marker", .writable = false, .portableMarker = true, .installed = true,
     .morvaneHome = "", .xdgDataHome = "@/xdg", .expected = "@/bin/", .userDataFolder = false,
     .shippedLang = "@/share/morvane/lang/"},
    {.name = "no XDG_DATA_HOME", .writable = false, .portableMarker = false, .installed = true,
     .morvaneHome = "", .xdgDataHome = "", .expected = "@/home/.local/share/morvane/", .userDataFolder = true,
     .shippedLang = "@/share/morvane/lang/"},
    // The base directory rules say a relative XDG_DATA_HOME is to be ignored.
    {.name = "relative XDG_DATA_HOME", .writable = false, .portableMarker = false, .installed = true,
     .morvaneHome = "", .xdgDataHome = "rel/data", .expected = "@/home/.local/share/morvane/",
     .userDataFolder = true, .shippedLang = "@/share/morvane/lang/"},
    {.name = "MORVANE_HOME over a writable folder", .writable = true, .portableMarker = true,
     .installed = false, .morvaneHome = "/srv/catalogue", .xdgDataHome = "@/xdg", .expected = "/srv/catalogue/",
     .userDataFolder = false, .shippedLang = "@/bin/lang/"},
    {.name = "MORVANE_HOME over an installed program", .writable = false, .portableMarker = false,
     .installed = true, .morvaneHome = "/srv/catalogue", .xdgDataHome = "@/xdg", .expected = "/srv/catalogue/",
     .userDataFolder = false, .shippedLang = "@/share/morvane/lang/"},
};

std::string under(const TempDir& dir, std::string path) {
    return path.starts_with("@/") ? dir / path.substr(2) : path;
}

TEST(DataFolderRule, FirstRuleThatAppliesDecides) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        test::makeDirs(dir / "bin/");
        if (c.portableMarker) test::writeFile(dir / "bin/portable", "");
        if (c.installed) test::makeDirs(dir / "share/morvane/lang/");
        std::string checked;
        AppPaths::Environment env{
            .morvaneHome = c.morvaneHome,
            .xdgDataHome = under(dir, c.xdgDataHome),
            .xdgCacheHome = dir / "cache",
            .home = dir / "home",
            .writable = [&](const std::string& folder) {
                checked = folder;
                return c.writable;
            }};
        AppPaths p = AppPaths::locate(dir / "bin", env);
        EXPECT_EQ(p.program, under(dir, c.expected));
        EXPECT_EQ(p.databases, p.program + "databases/");
        EXPECT_EQ(p.userDataFolder, c.userDataFolder);
        EXPECT_EQ(p.shippedLang, under(dir, c.shippedLang));
        EXPECT_EQ(p.cache, c.userDataFolder ? dir / "cache/morvane/" : p.program + "cache/");
        // The writability asked about is the executable's folder's.
        if (!checked.empty()) {
            EXPECT_EQ(checked, dir / "bin/");
        }
    }
}

// A user data folder's cache goes where the base directory rules put
// caches; without a home to find that, beside the data.
TEST(DataFolderRule, CacheFolderOfAUserDataFolder) {
    struct CacheCase {
        const char* xdgCacheHome;
        const char* home;
        const char* expected;  // "@/" stands for the test's temp folder
    };
    const CacheCase cases[] = {
        {"@/xdgcache", "@/home", "@/xdgcache/morvane/"},
        {"relative/cache", "@/home", "@/home/.cache/morvane/"},  // relative values are ignored
        {"", "@/home", "@/home/.cache/morvane/"},
        {"", "", "@/data/morvane/cache/"},
    };
    for (const CacheCase& c : cases) {
        SCOPED_TRACE(c.xdgCacheHome + std::string(" / ") + c.home);
        TempDir dir;
        AppPaths::Environment env{.morvaneHome = "", .xdgDataHome = dir / "data",
                                  .xdgCacheHome = under(dir, c.xdgCacheHome), .home = under(dir, c.home),
                                  .writable = [](const std::string&) { return false; }};
        EXPECT_EQ(AppPaths::locate(dir / "bin/", env).cache, under(dir, c.expected));
    }
}

// The real check, on real folders. A read-only folder can only be made for
// a user other than root: root's writes pass any permission bits.
TEST(DataFolderRule, RealWritabilityCheck) {
    TempDir dir;
    test::makeDirs(dir / "bin/");
    AppPaths::Environment env = AppPaths::currentEnvironment();
    env.morvaneHome.clear();
    env.xdgDataHome = dir / "xdg";
    EXPECT_EQ(AppPaths::locate(dir / "bin/", env).program, dir / "bin/");
    if (::geteuid() == 0) GTEST_SKIP() << "running as root, for whom no folder is read-only";
    ASSERT_EQ(::chmod((dir / "bin").c_str(), 0555), 0);
    EXPECT_EQ(AppPaths::locate(dir / "bin/", env).program, dir / "xdg/morvane/");
    ::chmod((dir / "bin").c_str(), 0755);
}

std::string linkTarget(const std::string& path) {
    char target[PATH_MAX];
    ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// The user's data folder is made with its parents, and its lang/ offers the
// shipped languages through links, beside and below the user's own files.
TEST(DataFolderRule, UserDataFolderIsMadeAndLinksTheShippedLanguages) {
    TempDir dir;
    const std::string shipped = dir / "share/morvane/lang/";
    test::writeFile(shipped + "German.lng", "de");
    test::writeFile(shipped + "German.ico", "flag");
    test::writeFile(shipped + "Spanish.lng", "es");
    test::writeFile(shipped + "README", "not a language");
    test::makeDirs(dir / "bin/");
    AppPaths::Environment env{.morvaneHome = "", .xdgDataHome = dir / "a/b/data", .xdgCacheHome = "", .home = dir / "home",
                              .writable = [](const std::string&) { return false; }};
    AppPaths p = AppPaths::locate(dir / "bin/", env);
    ASSERT_EQ(p.program, dir / "a/b/data/morvane/");

    // A language of the user's own under a shipped name stays theirs.
    test::writeFile(p.lang + "Spanish.lng", "mine");
    p.createFolders();
    EXPECT_TRUE(folderExists(p.ini));
    EXPECT_TRUE(folderExists(p.databases));
    EXPECT_EQ(linkTarget(p.lang + "German.lng"), shipped + "German.lng");
    EXPECT_EQ(linkTarget(p.lang + "German.ico"), shipped + "German.ico");
    EXPECT_EQ(test::readFile(p.lang + "Spanish.lng"), "mine");
    EXPECT_FALSE(fileExists(p.lang + "README"));

    // A language dropped from the package leaves no dead entry in the list;
    // one added to it appears.
    ::unlink((shipped + "German.lng").c_str());
    test::writeFile(shipped + "French.lng", "fr");
    p.createFolders();
    struct stat st;
    EXPECT_NE(::lstat((p.lang + "German.lng").c_str(), &st), 0);
    EXPECT_EQ(linkTarget(p.lang + "French.lng"), shipped + "French.lng");
    EXPECT_EQ(test::readFile(p.lang + "German.ico"), "flag");
}

// A folder named by MORVANE_HOME or --home is the user's to make: only ini/
// and databases/ are created in it, and only when it exists; the shipped
// languages are offered from where they are, not linked into it.
TEST(DataFolderRule, NamedFolderIsNotMadeAndGetsNoLinks) {
    TempDir dir;
    AppPaths::Environment env{.morvaneHome = dir / "missing/home", .xdgDataHome = "", .xdgCacheHome = "",
                              .home = "", .writable = [](const std::string&) { return true; }};
    AppPaths p = AppPaths::locate(dir / "bin/", env);
    p.createFolders();
    EXPECT_FALSE(folderExists(dir / "missing/"));
    EXPECT_EQ(p.shippedLang, dir / "bin/lang/");
}

}  // namespace
}  // namespace mrv
