/*
 * These tests cover the program folder layout and the MORVANE_HOME override, the size probe and
 * name helpers, stepping worker work onto a main thread, and zip archives, including ones written
 * from streamed deflate output. Each test works in its own TempDir. The one exception is the
 * environment test, which sets MORVANE_HOME for the whole process and unsets it again before it
 * ends. The MainThread tests drive the main loop through waitUntil, which runs the steps that
 * workers hand over until the condition holds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/AppPaths.h"
#include "core/DeflateStream.h"
#include "core/MainThread.h"
#include "core/SystemInfo.h"
#include "core/TextFile.h"
#include "core/Zip.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

TEST(AppPathsTest, FoldersEndWithSlashAndOnlyIniAndDatabasesAreCreated) {
    test::TempDir dir;
    // The temp folder's path is passed without its trailing slash, and program gets the slash
    // back.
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
    // setenv with overwrite 1 replaces any value already set. Unsetting it afterwards lets the
    // later tests see the executable-based folder.
    EXPECT_EQ(AppPaths::fromEnvironment().databases, "/opt/mrv-home/databases/");
    ::unsetenv("MORVANE_HOME");
    EXPECT_NE(AppPaths::fromEnvironment().program, "/opt/mrv-home/");
}

TEST(SystemInfoTest, SizeProbeAndNames) {
    test::TempDir dir;
    test::writeFile(dir / "f.bin", std::string(1234, 'x'));
    EXPECT_EQ(fileSizeProbe(dir / "f.bin"), 1234);
    // A folder probes as 0 and a missing path as -1, so callers can tell the two apart from a
    // size.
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
        // call blocks the worker until the main thread has run the step inside waitUntil. That is
        // why sum can reach 1 + … + 100 = 5050 without a lock.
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

// A posted step does not hold the worker up, and still runs before anything
// the worker hands over after it.
TEST(MainThreadTest, PostedStepsRunInOrderWithoutTheWorkerWaiting) {
    MainThread main;
    std::vector<int> order;  // touched only on the main thread
    std::atomic<bool> posted{false}, finished{false};
    std::thread worker([&] {
        main.post([&] { order.push_back(1); });
        posted = true;  // before the main thread ran anything
        main.call([&] { order.push_back(2); });
        finished = true;
    });
    while (!posted) std::this_thread::yield();
    // The main thread has not entered waitUntil yet, so the posted step must still be waiting in
    // the queue.
    EXPECT_TRUE(order.empty());
    main.waitUntil([&] { return finished.load(); });
    worker.join();
    // The posted step runs before the step the worker hands over after it, so order is 1 then 2.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(ZipTest, PacksBareNamesInOrderAndUnpacksThem) {
    test::TempDir dir;
    test::writeFile(dir / "src/abc.dbt", std::string(100000, 'a'));
    test::writeFile(dir / "src/abc.prt", "table");
    // Each pair is the name inside the archive and the source file. zipList returns the names in
    // the order they were written.
    ASSERT_TRUE(zipWrite(dir / "abc.dbp", {{"abc.dbt", dir / "src/abc.dbt"}, {"abc.prt", dir / "src/abc.prt"}}));
    std::vector<std::string> names;
    ASSERT_TRUE(zipList(dir / "abc.dbp", names));
    EXPECT_EQ(names, (std::vector<std::string>{"abc.dbt", "abc.prt"}));
    test::makeDirs(dir / "out");
    test::writeFile(dir / "out/abc.prt", "old");
    // Extraction overwrites the existing "old" file.
    ASSERT_TRUE(zipExtractAll(dir / "abc.dbp", dir / "out/"));
    EXPECT_EQ(test::readFile(dir / "out/abc.dbt"), std::string(100000, 'a'));
    EXPECT_EQ(test::readFile(dir / "out/abc.prt"), "table");
}

TEST(ZipTest, StreamsDeflatedPieceByPieceUnpackToTheSameBytes) {
    // Several megabytes in uneven pieces (past the stream's output buffer),
    // an empty stream, and a clean unpack (libzip checks each CRC-32).
    std::string text;
    uint32_t x = 12345;
    // A linear congruential generator seeded with 12345 makes at least 3 MiB of varied but
    // repetitive, compressible text, the same on every run.
    while (text.size() < (3u << 20)) {
        x = x * 1103515245u + 12345u;
        text += "0000" + std::to_string(x % 977) + "/name" + std::to_string(x >> 20) + "/a/" + std::to_string(x % 5000) + "\r\n";
    }
    test::TempDir dir;
    DeflateStream full, empty;
    ASSERT_TRUE(full.open(dir.path()));
    ASSERT_TRUE(empty.open(dir.path()));
    // The piece size follows piece * 7 % 300007 + 1, so pieces range from one byte up to 300007
    // bytes in an irregular order.
    for (size_t at = 0, piece = 1; at < text.size(); at += piece, piece = piece * 7 % 300007 + 1)
        ASSERT_TRUE(full.add(std::string_view(text).substr(at, piece)));
    ASSERT_TRUE(full.finish());
    ASSERT_TRUE(empty.finish());
    // size() counts the bytes added before compression.
    EXPECT_EQ(full.size(), text.size());
    EXPECT_LT(full.compressedSize(), text.size() / 2);
    ASSERT_TRUE(zipWriteDeflated(dir / "s.dbp", {{"s.dbt", &full, 0}, {"s.prt", &empty, 0}}));
    test::makeDirs(dir / "out");
    ASSERT_TRUE(zipExtractAll(dir / "s.dbp", dir / "out/"));
    EXPECT_EQ(test::readFile(dir / "out/s.dbt"), text);
    EXPECT_EQ(test::readFile(dir / "out/s.prt"), "");
    // Nothing is left beside the archive: the streams' files have no names.
    size_t files = 0;
    // Only regular files are counted, so the out folder is ignored and the archive alone gives 1.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST(ZipTest, DamagedArchiveIsReportedAndEntriesCannotEscape) {
    test::TempDir dir;
    test::writeFile(dir / "bad.dbp", "PK\3\4 not really a zip");
    Status s = zipExtractAll(dir / "bad.dbp", dir.path());
    EXPECT_FALSE(s);
    // The failure message names the archive that could not be read.
    EXPECT_NE(s.message().find("bad.dbp"), std::string::npos);

    test::writeFile(dir / "x", "payload");
    // The entry name climbs out of the target folder, but extraction puts it at in/escaped: the
    // name's directory parts are dropped.
    ASSERT_TRUE(zipWrite(dir / "evil.zip", {{"../../escaped", dir / "x"}}));
    test::makeDirs(dir / "in");
    ASSERT_TRUE(zipExtractAll(dir / "evil.zip", dir / "in/"));
    EXPECT_EQ(test::readFile(dir / "in/escaped"), "payload");
}

TEST(ZipTest, EmptyArchiveIsAValidZip) {
    test::TempDir dir;
    ASSERT_TRUE(zipWrite(dir / "e.zip", {}));
    // names starts non-empty, so an empty result shows that zipList clears the vector before
    // filling it.
    std::vector<std::string> names{"x"};
    EXPECT_TRUE(zipList(dir / "e.zip", names));
    EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace mrv
