#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "core/AppPaths.h"
#include "core/MainThread.h"
#include "core/SystemInfo.h"
#include "core/TextFile.h"
#include "core/Zip.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

TEST(AppPathsTest, FoldersEndWithSlashAndOnlyIniAndDatabasesAreCreated) {
    test::TempDir dir;
    AppPaths p = AppPaths::forFolder(dir.path().substr(0, dir.path().size() - 1));
    EXPECT_EQ(p.program, dir.path());
    EXPECT_EQ(p.tmp, dir / "$tmp/");
    p.createFolders();
    EXPECT_TRUE(folderExists(p.ini));
    EXPECT_TRUE(folderExists(p.databases));
    EXPECT_FALSE(folderExists(p.lang));
    // A missing program folder is not made as a chain.
    AppPaths deep = AppPaths::forFolder(dir / "no/such");
    deep.createFolders();
    EXPECT_FALSE(folderExists(deep.ini));
}

TEST(AppPathsTest, HomeVariableOverridesTheExecutableFolder) {
    ::setenv("MORVANE_HOME", "/opt/mrv-home", 1);
    EXPECT_EQ(AppPaths::fromEnvironment().databases, "/opt/mrv-home/databases/");
    ::unsetenv("MORVANE_HOME");
    EXPECT_NE(AppPaths::fromEnvironment().program, "/opt/mrv-home/");
}

TEST(SystemInfoTest, SizeProbeAndNames) {
    test::TempDir dir;
    test::writeFile(dir / "f.bin", std::string(1234, 'x'));
    EXPECT_EQ(fileSizeProbe(dir / "f.bin"), 1234);
    EXPECT_EQ(fileSizeProbe(dir.path()), 0);
    EXPECT_EQ(fileSizeProbe(dir / "missing"), -1);
    EXPECT_EQ(defaultTitlePrefix(), u"( " + computerName() + u" ) ");
    EXPECT_EQ(volumeLabel(dir / "missing/deeper"), u"");
}

TEST(MainThreadTest, WorkerStepsRunOnTheMainThreadWhileItWaits) {
    MainThread main;
    std::atomic<bool> finished{false};
    int sum = 0;  // touched only on the main thread
    std::thread worker([&] {
        for (int i = 1; i <= 100; ++i) main.call([&, i] {
            EXPECT_TRUE(main.isMainThread());
            sum += i;
        });
        finished = true;
    });
    main.waitUntil([&] { return finished.load(); });
    worker.join();
    EXPECT_EQ(sum, 5050);
    // On the main thread a call runs at once.
    main.call([&] { sum = 0; });
    EXPECT_EQ(sum, 0);
}

TEST(ZipTest, PacksBareNamesInOrderAndUnpacksThem) {
    test::TempDir dir;
    test::writeFile(dir / "src/abc.dbt", std::string(100000, 'a'));
    test::writeFile(dir / "src/abc.prt", "table");
    ASSERT_TRUE(zipWrite(dir / "abc.dbp", {{"abc.dbt", dir / "src/abc.dbt"}, {"abc.prt", dir / "src/abc.prt"}}));
    std::vector<std::string> names;
    ASSERT_TRUE(zipList(dir / "abc.dbp", names));
    EXPECT_EQ(names, (std::vector<std::string>{"abc.dbt", "abc.prt"}));
    test::makeDirs(dir / "out");
    test::writeFile(dir / "out/abc.prt", "old");
    ASSERT_TRUE(zipExtractAll(dir / "abc.dbp", dir / "out/"));
    EXPECT_EQ(test::readFile(dir / "out/abc.dbt"), std::string(100000, 'a'));
    EXPECT_EQ(test::readFile(dir / "out/abc.prt"), "table");
}

TEST(ZipTest, DamagedArchiveIsReportedAndEntriesCannotEscape) {
    test::TempDir dir;
    test::writeFile(dir / "bad.dbp", "PK\3\4 not really a zip");
    Status s = zipExtractAll(dir / "bad.dbp", dir.path());
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("bad.dbp"), std::string::npos);

    test::writeFile(dir / "x", "payload");
    ASSERT_TRUE(zipWrite(dir / "evil.zip", {{"../../escaped", dir / "x"}}));
    test::makeDirs(dir / "in");
    ASSERT_TRUE(zipExtractAll(dir / "evil.zip", dir / "in/"));
    EXPECT_EQ(test::readFile(dir / "in/escaped"), "payload");
}

TEST(ZipTest, EmptyArchiveIsAValidZip) {
    test::TempDir dir;
    ASSERT_TRUE(zipWrite(dir / "e.zip", {}));
    std::vector<std::string> names{"x"};
    EXPECT_TRUE(zipList(dir / "e.zip", names));
    EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace mrv
