// An index run killed (SIGKILL) at every step that puts its files in place:
// afterwards the catalogue reads back, a search lists one whole index (the
// previous one, or the new one once its pack is in place, never a part),
// and the next start leaves no temporary file behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "catalogue/BackgroundUnpack.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/DatabaseOptions.h"
#include "catalogue/IndexFilePaths.h"
#include "catalogue/IndexFolderLock.h"
#include "core/AtomicFile.h"
#include "core/FaultPoint.h"
#include "core/Leftovers.h"
#include "core/TextFile.h"
#include "core/ZipDirectory.h"
#include "indexing/FingerprintFile.h"
#include "indexing/IndexBuilder.h"
#include "search/ThSearch_FilesDB.h"
#include "support/FormerFingerprintFile.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

namespace fs = std::filesystem;

const char* killAt = nullptr;
int batchesBeforeKill = 0;

void killHere(const char* point) {
    if (std::strcmp(point, killAt) != 0) return;
    if (batchesBeforeKill-- > 0) return;
    ::raise(SIGKILL);
}

class CollectingSink : public SearchSink {
public:
    void databaseWaiting(const Text&) override { ++waited; }
    int waited = 0;
    void deliverBatch(SearchBatch& b) override {
        for (size_t i = 0; i < b.Matches.size(); ++i) lines.insert(toUtf8(b.Matches[i]));
    }
    void deliverRow(const SearchRowDelivery&) override {}
    void readError(const Text&, const std::string& detail) override { problems.push_back(detail); }
    void databaseDamaged(const Text&, const std::string& detail) override { problems.push_back(detail); }
    void searchFinished(const SearchEnd&) override {}
    std::set<std::string> lines;
    std::vector<std::string> problems;
};

class CrashSafety : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeDirs(paths.program);
        paths.createFolders();
        for (int i = 0; i < 20000; ++i) test::writeFile(tree + "d" + std::to_string(i % 50) + "/f" + std::to_string(i), "");
        DatabaseSettings s;
        s.title = u"Disk";
        s.include = fromUtf8(tree + ";");
        s.startDate = s.startTime = nowDateTime();
        Catalogue catalogue;
        ASSERT_TRUE(createDatabase(paths, catalogue, s, &realName).ok());
        index();
        previous = search();
        ASSERT_EQ(previous.size(), 20050u);
        // The next run finds another tree.
        for (int i = 0; i < 3000; ++i) fs::remove(tree + "d" + std::to_string(i % 50) + "/f" + std::to_string(i));
        for (int i = 0; i < 500; ++i) test::writeFile(tree + "new/n" + std::to_string(i), "");
    }

    // A whole index run, as mrv index does it.
    void index() {
        Catalogue catalogue;
        CatalogueLoadReport report;
        ASSERT_TRUE(loadCatalogue(paths, catalogue, report).ok());
        RunState run;
        MainThread mainThread;
        IndexBuilder builder(run, mainThread, paths, catalogue);
        builder.btnIndexClick();
        builder.waitUntilFinished();
        ASSERT_FALSE(builder.lastFailure().has_value()) << builder.lastFailure()->message();
    }

    std::set<std::string> search(std::vector<std::string>* problems = nullptr) {
        SearchRequest request;
        request.Databases = {{u"Disk", realName}};
        RunState state;
        MainThread mainThread;
        CollectingSink sink;
        ThSearch_FilesDB worker(request, paths, state, mainThread, sink);
        worker.run();
        if (problems) *problems = sink.problems;
        else EXPECT_TRUE(sink.problems.empty()) << sink.problems.front();
        return sink.lines;
    }

    // Which entry list a pack holds, by its CRC-32.
    uint32_t listIn(const std::string& pack) const {
        std::vector<ZipEntryInfo> entries;
        EXPECT_TRUE(readZipDirectory(pack, entries)) << pack;
        for (const ZipEntryInfo& e : entries)
            if (e.name == toUtf8(realName) + ".dbt") return e.crc;
        return 0;
    }

    // Kills an index run at `point` (reached `skip` times first).
    void killIndexAt(const char* point, int skip = 0) {
        const pid_t child = ::fork();
        if (child == 0) {
            killAt = point;
            batchesBeforeKill = skip;
            setFaultHandler(killHere);
            index();
            _exit(0);  // the point was never reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not killed at " << point;
    }

    std::vector<std::string> temporaryFiles() const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(paths.databases))
            if (isTemporaryFileName(e.path().filename().string())) found.push_back(e.path().filename());
        return found;
    }

    test::TempDir dir;
    AppPaths paths = AppPaths::forFolder(dir / "prog/");
    std::string tree = dir / "tree/";
    Text realName;
    std::set<std::string> previous;
};

TEST_F(CrashSafety, AKillAtAnyStepLeavesOneWholeIndex) {
    const struct {
        const char* point;
        int skip;          // reach the point this many times first
        bool newIsWhole;   // from here on the new index is in place
    } steps[] = {
        {"index: batch written", 0, false},
        {"index: batch written", 3, false},
        {"index: before the renames", 0, false},
        {"index: between the renames", 0, false},
        {"index: before packing", 0, false},
        {"zip: written, not renamed", 0, false},
        {"index: packed", 0, false},
        {"index: previous pack kept", 0, false},
        {"index: new pack in place", 0, true},
    };
    std::set<std::string> fresh;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.point);
        killIndexAt(step.point, step.skip);

        Catalogue catalogue;
        CatalogueLoadReport report;
        ASSERT_TRUE(loadCatalogue(paths, catalogue, report).ok());
        EXPECT_TRUE(report.clean()) << report.text();
        ASSERT_EQ(catalogue.size(), 1);

        const std::set<std::string> listed = search();
        if (!step.newIsWhole) {
            EXPECT_EQ(listed, previous);
        } else {
            EXPECT_EQ(listed.size(), 17551u);  // the new tree, whole
            fresh = listed;
        }
        // The next start takes away what the killed run left.
        removeLeftoverFiles(paths.databases);
        EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
        if (step.newIsWhole) {
            // Back to the previous index for the steps that may follow.
            previous = fresh;
        }
    }
    index();
    EXPECT_EQ(search(), fresh);
    EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
}

TEST_F(CrashSafety, AKillWhileTheNewPackGoesInPlaceKeepsTheGenerationBeforeIt) {
    const std::string packed = paths.databases + toUtf8(realName) + ".dbp";
    uint32_t before = listIn(packed);
    index();
    uint32_t current = listIn(packed);
    ASSERT_NE(current, before);
    const char* points[] = {"index: packed", "index: previous pack kept", "index: new pack in place"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(points[k]);
        test::writeFile(tree + "more/m" + std::to_string(k), "");  // each run finds a tree of its own
        killIndexAt(points[k]);
        const uint32_t now = listIn(packed);
        EXPECT_EQ(now != current, k == 2) << "the new pack is in place only after its rename";
        if (now != current) {
            before = current;
            current = now;
        }
        // What the changes are listed against is the run before the current one, never the current one.
        EXPECT_EQ(listIn(previousGenerationPath(paths, Text(realName))), before);
    }
    index();  // finishes what the last kill left, then runs
    EXPECT_EQ(listIn(previousPackedFilePath(paths, realName)), current);
    EXPECT_FALSE(fileExists(replacedPackedFilePath(paths, realName)));
    EXPECT_FALSE(fileExists(nextPackedFilePath(paths, realName)));
}

TEST_F(CrashSafety, AKillWhileFingerprintingKeepsThePreviousFingerprintFile) {
    DatabaseOptions options;
    options.fingerprints = true;
    ASSERT_TRUE(writeDatabaseOptions(paths, realName, options).ok());
    index();
    const std::string file = fingerprintFilePath(paths, realName);
    const std::string before = test::readFile(file);
    test::writeFile(tree + "more/m", "changed");  // the next runs find another tree
    const struct {
        const char* point;
        int skip;
        bool newIndexInPlace;
    } steps[] = {
        {"index: batch written", 1, false},
        {"index: before packing", 0, false},
        {"index: new pack in place", 0, true},
        {"fingerprints: written, not renamed", 0, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.point);
        killIndexAt(step.point, step.skip);
        EXPECT_EQ(test::readFile(file), before) << "the previous fingerprint file stays whole";
        // Its entry positions count only for the index they were taken
        // from: once a newer one is in place they are not used.
        FingerprintFile kept;
        ASSERT_TRUE(FingerprintFile::read(file, kept).ok());
        IndexIdentity packed;
        ASSERT_TRUE(packedIndexIdentity(paths, realName, packed).ok());
        EXPECT_EQ(kept.identity() == packed, !step.newIndexInPlace);
        removeLeftoverFiles(paths.databases);
        EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
    }
    index();
    FingerprintFile fresh;
    ASSERT_TRUE(FingerprintFile::read(file, fresh).ok());
    IndexIdentity packed;
    ASSERT_TRUE(packedIndexIdentity(paths, realName, packed).ok());
    EXPECT_EQ(fresh.identity(), packed);

    // Over an unchanged tree the file in place is kept, not written again;
    // a kill once the new index is in place leaves it serving that index.
    const std::string unchanged = test::readFile(file);
    killIndexAt("index: new pack in place");
    EXPECT_EQ(test::readFile(file), unchanged);
    ASSERT_TRUE(packedIndexIdentity(paths, realName, packed).ok());
    EXPECT_EQ(fresh.identity(), packed) << "the new entry list holds the same bytes";
    removeLeftoverFiles(paths.databases);
    EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});

    // The first run after an upgrade writes the present layout; killed
    // before that is in place, it leaves the former file, which still
    // spares the next run every read.
    test::rewriteInFormerLayout(file);
    const std::string former = test::readFile(file);
    killIndexAt("fingerprints: written, not renamed");
    EXPECT_EQ(test::readFile(file), former);
    removeLeftoverFiles(paths.databases);
    const uint64_t opened = contentFilesOpened();
    index();
    EXPECT_EQ(contentFilesOpened() - opened, 0u);
    FingerprintFile upgraded;
    ASSERT_TRUE(FingerprintFile::read(file, upgraded).ok());
    EXPECT_EQ(upgraded.layout(), 2);
    ASSERT_TRUE(packedIndexIdentity(paths, realName, packed).ok());
    EXPECT_EQ(upgraded.identity(), packed);
}

TEST_F(CrashSafety, AnEntryListZeroedWithItsSizeAndTimeKeptIsNotSearchedAsEmpty) {
    const std::string list = paths.databases + toUtf8(realName) + ".dbt";
    const std::string packed = paths.databases + toUtf8(realName) + ".dbp";
    auto zeroKeepingSizeAndTime = [](const std::string& path) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        test::writeFile(path, std::string(static_cast<size_t>(st.st_size), '\0'));
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    zeroKeepingSizeAndTime(list);
    EXPECT_EQ(search(), previous);  // unpacked again from the pack
    EXPECT_EQ(search(), previous);  // and found whole at once the next time

    // The pack damaged too: the database is damaged, not empty.
    zeroKeepingSizeAndTime(list);
    std::string pack = test::readFile(packed);
    std::fill(pack.begin() + 64, pack.begin() + static_cast<ptrdiff_t>(pack.size() / 2), 'x');
    test::writeFile(packed, pack);
    std::vector<std::string> problems;
    EXPECT_EQ(search(&problems), std::set<std::string>{});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("damaged"), std::string::npos) << problems[0];
}

TEST_F(CrashSafety, ACutEntryListBesideAWholePackIsUnpackedAgain) {
    const std::string list = paths.databases + toUtf8(realName) + ".dbt";
    fs::resize_file(list, fs::file_size(list) / 3);
    EXPECT_EQ(search(), previous);
    fs::remove(paths.databases + toUtf8(realName) + ".prt");
    EXPECT_EQ(search(), previous);
}

TEST_F(CrashSafety, AStartUpUnpacksInTheBackgroundAndASearchWaitsForIt) {
    fs::remove(paths.databases + toUtf8(realName) + ".dbt");
    fs::remove(paths.databases + toUtf8(realName) + ".prt");
    std::vector<std::string> problems;
    {
        BackgroundUnpack unpack(paths, {{u"Disk", realName}}, [&](const std::string& p) { problems.push_back(p); });
        // A search at the same time finds the whole index, waiting if it must.
        EXPECT_EQ(search(), previous);
    }
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(fs::exists(paths.databases + toUtf8(realName) + ".dbt"));

    // While someone holds the folder to itself, a search of a pair not yet
    // recorded as checked says it waits (a checked one is read at once).
    fs::remove(pairRecordPath(paths, realName));
    auto held = std::make_unique<IndexFolderLock>(paths.databases, IndexFolderLock::Exclusive);
    SearchRequest request;
    request.Databases = {{u"Disk", realName}};
    RunState state;
    MainThread mainThread;
    CollectingSink sink;
    ThSearch_FilesDB worker(request, paths, state, mainThread, sink);
    worker.start();
    mainThread.waitUntil([&] { return sink.waited > 0; });
    held.reset();
    worker.wait();
    EXPECT_EQ(sink.lines, previous);
    EXPECT_EQ(sink.waited, 1);
}

}  // namespace
}  // namespace mrv
