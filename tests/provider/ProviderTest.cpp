// The search provider on a private session bus: started by activation on
// the first call, asked with gdbus as GNOME Shell and KRunner ask, over a
// catalogue that mrv builds here; gone after its idle time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/LoopDisk.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "settings/AppSettings.h"
#include "settings/SettingsFile.h"

namespace mrv {
namespace {

using namespace test;
using std::chrono::milliseconds;

const std::string kName = "io.github.morvane.SearchProvider";
const std::string kShellPath = "/io/github/morvane/SearchProvider";
const std::string kShell = "org.gnome.Shell.SearchProvider2";

// A GVariant text of a string list, as gdbus takes it.
std::string strings(const std::vector<std::string>& words) {
    std::string out = "[";
    for (const std::string& w : words) out += (out.size() > 1 ? ", " : "") + std::string("'") + w + "'";
    return out + "]";
}

ProcessResult gdbus(std::vector<std::string> args) { return runProcess(GDBUS, args); }

bool providerRuns() {
    const ProcessResult r = gdbus({"call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                                   "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", kName});
    return r.out.find("true") != std::string::npos;
}

// The result identifiers of a gdbus answer, in order.
std::vector<std::string> ids(const std::string& answer) {
    // 'r' and digits between quotes (no std::regex: GCC 12 warns inside it
    // when built with the sanitizers).
    std::vector<std::string> out;
    for (size_t at = 0; (at = answer.find("'r", at)) != std::string::npos;) {
        size_t end = at + 2;
        while (end < answer.size() && answer[end] >= '0' && answer[end] <= '9') ++end;
        if (end > at + 2 && end < answer.size() && answer[end] == '\'') out.push_back(answer.substr(at + 1, end - at - 1));
        at = end;
    }
    return out;
}

class Provider : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test meets a provider started for it, with its own catalogue.
        for (int i = 0; i < 100 && providerRuns(); ++i) std::this_thread::sleep_for(milliseconds(50));
        ASSERT_FALSE(providerRuns()) << "the last test's provider did not end";
        const char* path = std::getenv("PATH");
        const std::string env = "{'MORVANE_HOME': '" + home.path() + "', 'STUB_LOG': '" + (dir / "started.log") +
                                "', 'PATH': '" STUB_BIN ":" + (path ? path : "/usr/bin:/bin") + "'}";
        const ProcessResult r = gdbus({"call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                                       "/org/freedesktop/DBus", "--method",
                                       "org.freedesktop.DBus.UpdateActivationEnvironment", env});
        ASSERT_EQ(r.exit, 0) << r.err;
        tree = dir / "home/";
        writeFile(tree + "holiday.txt", "x");
        writeFile(tree + "holiday-photos.zip", "x");
        writeFile(tree + "notes.txt", "x");
        writeFile(tree + "plans/old holiday plan.odt", "x");
        writeFile(dir / "other/holiday-unchecked.txt", "x");
        addAndIndex("Home", tree);
        addAndIndex("Unchecked", dir / "other/");
        // The window's chooser unticked the second database.
        AppSettings settings;
        settings.ChooserChecks = u"tf";
        makeDirs(home / "ini/");
        ASSERT_TRUE(writeSettingsFile(home / "ini/MRV.INI", settings));
    }
    void addAndIndex(const std::string& title, const std::string& folder) {
        ASSERT_EQ(runMrv(MRV_EXECUTABLE, home.path(), {"add", "--title", title, "--include", folder + ";"}).exit, 0);
        const ProcessResult r = runMrv(MRV_EXECUTABLE, home.path(), {"index", title});
        ASSERT_EQ(r.exit, 0) << r.err;
    }
    ProcessResult call(const std::string& path, const std::string& method, std::vector<std::string> args) {
        std::vector<std::string> all{"call", "--session", "--dest", kName, "--object-path", path, "--method", method};
        all.insert(all.end(), args.begin(), args.end());
        return gdbus(all);
    }
    ProcessResult shell(const std::string& method, std::vector<std::string> args) {
        return call(kShellPath, kShell + "." + method, std::move(args));
    }
    // The stubs' lines, once `count` are there.
    std::string started(size_t count) {
        std::string log;
        for (int i = 0; i < 100; ++i) {
            log = fileExists(dir / "started.log") ? readFile(dir / "started.log") : "";
            if (static_cast<size_t>(std::count(log.begin(), log.end(), '\n')) >= count) break;
            std::this_thread::sleep_for(milliseconds(50));
        }
        return log;
    }
    static bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

    TempDir home, dir;
    std::string tree;
};

TEST_F(Provider, GnomeShellSearchesNarrowsDescribesAndLaunches) {
    ProcessResult r = shell("GetInitialResultSet", {strings({"holiday"})});
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::vector<std::string> first = ids(r.out);
    // The unchecked database's file is not among them.
    ASSERT_EQ(first.size(), 3u) << r.out;

    r = shell("GetResultMetas", {strings(first)});
    ASSERT_EQ(r.exit, 0) << r.err;
    // Whole name first, then the prefix, then the inner hit; folder as description.
    const size_t whole = r.out.find("'holiday.txt'"), prefix = r.out.find("'holiday-photos.zip'"),
                 inner = r.out.find("'old holiday plan.odt'");
    ASSERT_NE(inner, std::string::npos) << r.out;
    EXPECT_LT(whole, prefix);
    EXPECT_LT(prefix, inner);
    EXPECT_NE(r.out.find("'description': <'" + tree + "plans/'>"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("'gicon': <'. GThemedIcon "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("unplugged"), std::string::npos) << r.out;

    // Narrowing keeps what the first answer had: with the catalogue gone it
    // still answers, so it did not search again.
    std::filesystem::remove_all(home / "databases");
    r = shell("GetSubsearchResultSet", {strings(first), strings({"holiday", "txt"})});
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::vector<std::string> narrowed = ids(r.out);
    ASSERT_EQ(narrowed.size(), 1u) << r.out;
    r = shell("GetResultMetas", {strings(narrowed)});
    EXPECT_NE(r.out.find("'holiday.txt'"), std::string::npos) << r.out;

    // Unknown identifiers are left out, not an error.
    r = shell("GetResultMetas", {strings({"r999", "nonsense"})});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out.find("'name'"), std::string::npos) << r.out;

    r = shell("ActivateResult", {narrowed[0], strings({"holiday", "txt"}), "0"});
    ASSERT_EQ(r.exit, 0) << r.err;
    ASSERT_EQ(started(1), "xdg-open " + tree + "holiday.txt\n");
    r = shell("LaunchSearch", {strings({"holiday", "line\nfeed"}), "0"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(started(3), "xdg-open " + tree + "holiday.txt\nmorvane --search holiday line\nfeed\n");
}

TEST_F(Provider, KRunnerMatchesOffersTheFolderAndRuns) {
    ProcessResult r = call("/runner", "org.kde.krunner1.Actions", {});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "([('openFolder', 'Open Containing Folder', 'document-open-folder')],)\n");

    r = call("/runner", "org.kde.krunner1.Match", {"holiday   plan"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::vector<std::string> found = ids(r.out);
    ASSERT_EQ(found.size(), 1u) << r.out;
    EXPECT_NE(r.out.find("'old holiday plan.odt', 'application-vnd.oasis.opendocument.text', 30"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("'subtext': <'" + tree + "plans/'>"), std::string::npos) << r.out;

    ASSERT_EQ(call("/runner", "org.kde.krunner1.Run", {found[0], "openFolder"}).exit, 0);
    ASSERT_EQ(started(1), "xdg-open " + tree + "plans/\n");
    ASSERT_EQ(call("/runner", "org.kde.krunner1.Run", {found[0], ""}).exit, 0);
    EXPECT_EQ(started(2), "xdg-open " + tree + "plans/\nxdg-open " + tree + "plans/old holiday plan.odt\n");
}

TEST_F(Provider, EndsAfterItsIdleTimeAndIsStartedAgain) {
    ASSERT_EQ(shell("GetInitialResultSet", {strings({"notes"})}).exit, 0);
    EXPECT_TRUE(providerRuns());
    // One second of idleness here (60 when installed); calls keep it up.
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(milliseconds(400));
        ASSERT_EQ(shell("GetInitialResultSet", {strings({"notes"})}).exit, 0);
    }
    EXPECT_TRUE(providerRuns());
    const auto quiet = std::chrono::steady_clock::now();
    while (providerRuns() && std::chrono::steady_clock::now() - quiet < std::chrono::seconds(10))
        std::this_thread::sleep_for(milliseconds(50));
    EXPECT_FALSE(providerRuns());
    EXPECT_GE(std::chrono::steady_clock::now() - quiet, milliseconds(900));
    const ProcessResult r = shell("GetInitialResultSet", {strings({"notes"})});
    EXPECT_EQ(ids(r.out).size(), 1u) << r.out << r.err;
}

// The provider keeps the databases open between calls: an index run in
// between (new files in place of the old) must still be seen at once.
TEST_F(Provider, ADatabaseIndexedAgainBetweenCallsIsSearchedAsItIsNow) {
    ProcessResult r = shell("GetInitialResultSet", {strings({"notes"})});
    ASSERT_EQ(ids(r.out).size(), 1u) << r.out << r.err;
    writeFile(tree + "plans/notes from the meeting.txt", "x");
    std::filesystem::remove(tree + "notes.txt");
    const ProcessResult indexed = runMrv(MRV_EXECUTABLE, home.path(), {"index", "Home"});
    ASSERT_EQ(indexed.exit, 0) << indexed.err;
    r = shell("GetInitialResultSet", {strings({"notes"})});
    const std::vector<std::string> found = ids(r.out);
    ASSERT_EQ(found.size(), 1u) << r.out << r.err;
    r = shell("GetResultMetas", {strings(found)});
    EXPECT_NE(r.out.find("'notes from the meeting.txt'"), std::string::npos) << r.out;
}

// A file on a disk that is not plugged in: its disk named, and choosing it
// starts the window with the search and the file, since it cannot open.
TEST_F(Provider, AnUnpluggedDisksFileNamesTheDiskAndOpensTheWindow) {
    MRV_REQUIRE_LOOP_DISKS("ext4");
    const std::string point = dir / "media/PHOTOS2";
    {
        LoopDisk disk(dir / "photos.img", "ext4", 64, "PHOTOS2");
        ASSERT_EQ(disk.unavailable(), "");
        ASSERT_TRUE(disk.mount(point)) << disk.unavailable();
        writeFile(point + "/holiday beach.jpg", "x");
        addAndIndex("Photos", point);
    }  // unplugged
    AppSettings settings;
    settings.ChooserChecks = u"tft";
    ASSERT_TRUE(writeSettingsFile(home / "ini/MRV.INI", settings));

    ProcessResult r = shell("GetInitialResultSet", {strings({"beach"})});
    const std::vector<std::string> found = ids(r.out);
    ASSERT_EQ(found.size(), 1u) << r.out << r.err;
    r = shell("GetResultMetas", {strings(found)});
    EXPECT_NE(r.out.find("'description': <'unplugged: PHOTOS2 — " + point + "/'>"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("'gicon': <'. GThemedIcon image-jpeg text-x-generic'>"), std::string::npos) << r.out;
    ASSERT_EQ(shell("ActivateResult", {found[0], strings({"beach"}), "0"}).exit, 0);
    EXPECT_EQ(started(1), "morvane --search beach --show " + point + "/holiday beach.jpg\n");
}

// The disk of a database opened by an earlier call, plugged in at another
// place between two calls: the second call names the file where it is now.
TEST_F(Provider, ADiskPluggedInBetweenCallsIsShownWhereItIsNow) {
    MRV_REQUIRE_LOOP_DISKS("ext4");
    const std::string indexedAt = dir / "media/PHOTOS2", nowAt = dir / "run/media/PHOTOS2";
    LoopDisk disk(dir / "photos.img", "ext4", 64, "PHOTOS2");
    ASSERT_EQ(disk.unavailable(), "");
    ASSERT_TRUE(disk.mount(indexedAt)) << disk.unavailable();
    writeFile(indexedAt + "/holiday beach.jpg", "x");
    addAndIndex("Photos", indexedAt);
    ASSERT_TRUE(disk.unmount());
    AppSettings settings;
    settings.ChooserChecks = u"tft";
    ASSERT_TRUE(writeSettingsFile(home / "ini/MRV.INI", settings));

    ProcessResult r = shell("GetInitialResultSet", {strings({"beach"})});
    std::vector<std::string> found = ids(r.out);
    ASSERT_EQ(found.size(), 1u) << r.out << r.err;
    r = shell("GetResultMetas", {strings(found)});
    EXPECT_NE(r.out.find("unplugged: PHOTOS2"), std::string::npos) << r.out;

    ASSERT_TRUE(disk.mount(nowAt)) << disk.unavailable();
    r = shell("GetInitialResultSet", {strings({"beach"})});
    found = ids(r.out);
    ASSERT_EQ(found.size(), 1u) << r.out << r.err;
    r = shell("GetResultMetas", {strings(found)});
    EXPECT_NE(r.out.find("'description': <'" + nowAt + "/'>"), std::string::npos) << r.out;
    ASSERT_EQ(shell("ActivateResult", {found[0], strings({"beach"}), "0"}).exit, 0);
    EXPECT_EQ(started(1), "xdg-open " + nowAt + "/holiday beach.jpg\n");
    ASSERT_TRUE(disk.unmount());
}

}  // namespace
}  // namespace mrv
