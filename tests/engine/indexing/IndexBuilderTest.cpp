/*
 * Runs IndexBuilder from start to finish against real folders. A fixture makes a program folder
 * with its catalogue, tests add databases with include and exclude lists, and a click on the index
 * button starts a run that waitUntilFinished waits for. Recorder keeps the sequence of panel
 * texts, busy flags, button captions, batch reports and failures that the host would show. The
 * tests check the exact bytes of the UTF-16LE entry list (.dbt) and folder table (.prt), the
 * Deflate archive (.dbp) that packs them, and the catalogue afterwards. Other tests cover batches
 * of 5000 written to temporary files, stopping mid-run, failed writes that keep the previous
 * index, scheduled runs, and the IndexWriting and SearchFile rules shared with a search reading at
 * the same time.
 */
#include "indexing/IndexBuilder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "catalogue/CatalogueFile.h"
#include "catalogue/IndexFilePaths.h"
#include "core/AtomicFile.h"
#include "core/TextFile.h"
#include "core/Zip.h"
#include "indexing/FolderTable.h"
#include "indexing/IndexEntry.h"
#include "indexing/Schedule.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

namespace fs = std::filesystem;

// What the host would show, in order.
class Recorder : public IndexProgress {
public:
    // Texts for the Found panel are also kept apart, so tests can compare the counter sequence
    // without the other panels mixed in.
    void setPanelText(IndexPanel panel, const Text& text) override {
        if (panel == IndexPanel::Found) found.push_back(toUtf8(text));
        panels.push_back(toUtf8(text));
    }
    void setBusy(bool b) override { busy.push_back(b); }
    void setButtonCaption(const Text& c) override { captions.push_back(toUtf8(c)); }
    // onBatch lets a test act at the moment a batch is reported, for example to delete files or to
    // request a stop.
    void batchWritten(const IndexBatchInfo& info) override {
        batches.push_back(info);
        if (onBatch) onBatch(info);
    }
    void indexFailed(const Status& s) override { failures.push_back(s.message()); }
    void runFinished() override { ++finishedRuns; }

    std::vector<std::string> panels, found, captions, failures;
    std::vector<bool> busy;
    std::vector<IndexBatchInfo> batches;
    std::function<void(const IndexBatchInfo&)> onBatch;
    int finishedRuns = 0;
};

// A program folder with its catalogue, and trees to index beside it.
class BuilderFixture : public ::testing::Test {
protected:
    // paths is built from dir, which is declared before it. builder is declared last, so it is
    // destroyed before the objects it was given.
    BuilderFixture() : paths(AppPaths::forFolder(dir / "prog/")) {
        test::makeDirs(paths.program);
        paths.createFolders();
        builder = std::make_unique<IndexBuilder>(run, mainThread, paths, catalogue, &chooser, &progress);
    }

    // Returns the real name, which is the file stem every file of the database uses under
    // paths.databases.
    Text addDatabase(const std::string& title, const std::string& include, const std::string& exclude = "") {
        DatabaseSettings s;
        s.title = fromUtf8(title);
        s.include = fromUtf8(include);
        s.exclude = fromUtf8(exclude);
        Text realName;
        Status st = createDatabase(paths, catalogue, s, &realName);
        EXPECT_TRUE(st.ok()) << st.message();
        return realName;
    }

    // The click must report Started. After the wait, both run flags must be clear, or a later run
    // or search would stay blocked.
    void indexAndWait() {
        ASSERT_EQ(builder->btnIndexClick(), IndexBuilder::Click::Started);
        builder->waitUntilFinished();
        EXPECT_FALSE(run.IndexRunning.load());
        EXPECT_FALSE(run.IndexWriting.load());
    }

    std::string file(TextView realName, const char* ext) const {
        return paths.databases + toUtf8(realName) + ext;
    }

    // The temporary files of a database's run, e.g. "<rn>.dbt.tmp123456".
    std::vector<std::string> temporaryFiles(TextView realName, const std::string& ext = "") const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(paths.databases)) {
            const std::string name = e.path().filename().string();
            // The name must start with the stem plus ext and look temporary. An empty ext matches
            // temporary files of every extension.
            if (name.starts_with(toUtf8(realName) + ext) && isTemporaryFileName(name)) found.push_back(e.path());
        }
        return found;
    }

    test::TempDir dir;
    AppPaths paths;
    RunState run;
    MainThread mainThread;
    Catalogue catalogue;
    DatabaseChooser chooser;
    Recorder progress;
    std::unique_ptr<IndexBuilder> builder;
};

// Access and modification times are set to the same instant. AT_SYMLINK_NOFOLLOW changes the entry
// itself and not what it points to.
void setTimes(const std::string& path, int64_t seconds, long nanoseconds) {
    struct timespec t[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Lines of a UTF-16LE file with its mark; checks every line ends with CR LF.
Lines linesOf(const std::string& path) {
    std::string bytes = test::readFile(path);
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    if (bytes.size() > 2) {
        // Any file with content after the mark must end in CR LF in UTF-16LE form. A file holding
        // only the mark skips this check.
        EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4));
    }
    return decodeTextLines(bytes);
}

TEST_F(BuilderFixture, WritesTheExactFilesPacksThemAndUpdatesTheCatalogue) {
    std::string tree = dir / "tree/";
    test::writeFile(tree + "a.txt", "hello");
    test::writeFile(tree + "sub/b.dat", "abc");
    test::makeDirs(tree + "empty");
    // 2021-03-04 05:06:07.500 UTC is 06:06:07.500 in Berlin, wall-clock
    // second 1614837967.5: a tie, which goes to the even 1614837968.
    const int64_t utc = 1614834367, date = 1614837968;
    // The folders get the same time as the files, so their lines carry the same date.
    for (const char* p : {"a.txt", "sub/b.dat", "sub", "empty"}) setTimes(tree + p, utc, 500000000);
    // The include folder is named without its trailing slash and ends with ";".
    Text rn = addDatabase("Tree", tree.substr(0, tree.size() - 1) + ";");

    indexAndWait();

    // Entries in walk order: the tree's own entries (file-system order), then sub's.
    Text expectedDbt = u"\xFEFFMorvane v5.0.0.4 - Database\r\n";
    // Top-level entries are in folder 0, in listing order. Folders get "f" with size 0 and the
    // five-byte file gets "a/5", and each line ends with the date.
    for (const fs::directory_entry& e : fs::directory_iterator(tree)) {
        std::string name = e.path().filename().string();
        bool folder = e.is_directory();
        expectedDbt += u"0000000/" + fromUtf8(name) + (folder ? u"/f/0/" : u"/a/5/") +
                       numberText(date) + u"\r\n";
    }
    // sub is folder 1 and holds the only deeper entry, the 3-byte b.dat. empty has no entries, so
    // it gets no folder number.
    expectedDbt += u"0000001/b.dat/a/3/" + numberText(date) + u"\r\n";
    std::string dbt = test::readFile(file(rn, ".dbt"));
    EXPECT_EQ(dbt, test::utf16le(toUtf8(expectedDbt)));
    // The folder table maps each number to the full path with a trailing slash. Only folders that
    // hold entries appear.
    EXPECT_EQ(test::readFile(file(rn, ".prt")),
              test::utf16le(toUtf8(u"\xFEFF" u"0000000/" + fromUtf8(tree) + u"\r\n0000001/" + fromUtf8(tree) +
                                   u"sub/\r\n")));

    // The packed file: exactly the pair, bare names, in order, Deflate.
    std::vector<std::string> names;
    // The archive holds exactly two members, under bare names without folders, with .dbt before
    // .prt.
    ASSERT_TRUE(zipList(file(rn, ".dbp"), names).ok());
    EXPECT_EQ(names, (std::vector<std::string>{toUtf8(rn) + ".dbt", toUtf8(rn) + ".prt"}));
    zip_t* z = zip_open(file(rn, ".dbp").c_str(), ZIP_RDONLY, nullptr);
    ASSERT_NE(z, nullptr);
    // Each of the two members is compressed with Deflate and not encrypted.
    for (zip_uint64_t i = 0; i < 2; ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(z, i, 0, &st), 0);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
        EXPECT_EQ(st.encryption_method, ZIP_EM_NONE);
    }
    // zip_discard closes the archive without writing anything back.
    zip_discard(z);
    test::TempDir out;
    ASSERT_TRUE(zipExtractAll(file(rn, ".dbp"), out.path()).ok());
    EXPECT_EQ(test::readFile(out / (toUtf8(rn) + ".dbt")), dbt);

    // Catalogue row, catalogue file and chooser.
    const DatabaseEntry* row = catalogue.entry(rn);
    ASSERT_NE(row, nullptr);
    // 4 counts a.txt, empty, sub and sub/b.dat, because folders count as items.
    EXPECT_EQ(row->TotalItems, 4);
    EXPECT_EQ(row->SizeDatabase, static_cast<int64_t>(fs::file_size(file(rn, ".dbp"))));
    EXPECT_FALSE(row->TimeIndex.empty());
    // Loading from disk into a new Catalogue shows that the catalogue file was written, not just
    // the row in memory.
    Catalogue reloaded;
    CatalogueLoadReport report;
    ASSERT_TRUE(loadCatalogue(paths, reloaded, report).ok());
    ASSERT_EQ(reloaded.size(), 1);
    EXPECT_EQ(reloaded.at(0).TotalItems, 4);
    EXPECT_EQ(reloaded.at(0).SizeDatabase, row->SizeDatabase);
    EXPECT_EQ(reloaded.at(0).TimeIndex, row->TimeIndex);
    ASSERT_EQ(chooser.size(), 1);
    EXPECT_EQ(chooser.at(0).TotalItems, 4);

    // What the panels showed, and the button.
    EXPECT_EQ(progress.panels.front(), "Database: Tree");
    // Four items never fill a batch, so there is no interim count; the packing notice comes just
    // before the final count.
    EXPECT_EQ(progress.found, (std::vector<std::string>{"Packed Databases...", "Found: 4"}));
    // The button reads Stop Index during the run and goes back to Index when it ends.
    EXPECT_EQ(progress.captions, (std::vector<std::string>{"Stop Index", "Stop Index", "Index"}));
    EXPECT_EQ(progress.busy.front(), true);
    EXPECT_EQ(progress.busy.back(), false);
    EXPECT_EQ(progress.finishedRuns, 1);
    EXPECT_TRUE(progress.failures.empty());
}

TEST_F(BuilderFixture, AnEmptyWalkLeavesHeaderOnlyFilesAndMissingFoldersSkipTheDatabase) {
    test::makeDirs(dir / "nothing");
    // This database's only include folder exists but is empty.
    Text empty = addDatabase("Empty", dir / "nothing;");
    // One folder exists and one does not, and the whole database is skipped: no entry list and no
    // archive.
    Text gone = addDatabase("Unplugged", dir / "nothing;" + dir / "not-mounted;");
    indexAndWait();
    // The same header a full list starts with, and no entry lines.
    EXPECT_EQ(test::readFile(file(empty, ".dbt")), test::utf16le("\xEF\xBB\xBFMorvane v5.0.0.4 - Database\r\n"));
    // With no entries, no folder is numbered, so the folder table is only its mark.
    EXPECT_EQ(test::readFile(file(empty, ".prt")), "\xFF\xFE");
    std::vector<std::string> names;
    EXPECT_TRUE(zipList(file(empty, ".dbp"), names).ok());
    // Even an empty index is packed with both members.
    EXPECT_EQ(names.size(), 2u);
    EXPECT_FALSE(fs::exists(file(gone, ".dbt")));
    EXPECT_FALSE(fs::exists(file(gone, ".dbp")));
}

TEST_F(BuilderFixture, WritesInBatchesOf5000WithProgressEachTime) {
    std::string tree = dir / "big/";
    test::makeDirs(tree + "d");
    // 11999 files plus folder d make 12000 items: two full batches of 5000 and a final batch of
    // 2000.
    for (int i = 0; i < 11999; ++i) test::writeFile(tree + "d/f" + std::to_string(i), "");
    Text rn = addDatabase("Big", tree);
    // Batches go to the new entry list under its temporary name; the entry
    // list in use does not exist before the first run ends.
    std::vector<size_t> linesOnDisk;
    progress.onBatch = [&](const IndexBatchInfo& info) {
        if (info.final) return;
        const std::vector<std::string> tmp = temporaryFiles(rn, ".dbt");
        EXPECT_EQ(tmp.size(), 1u);
        // At each interim batch, exactly one temporary .dbt exists and holds every item so far;
        // subtracting 1 drops the header.
        if (!tmp.empty()) linesOnDisk.push_back(linesOf(tmp.front()).size() - 1);
        EXPECT_FALSE(fs::exists(file(rn, ".dbt")));
    };
    indexAndWait();
    ASSERT_EQ(progress.batches.size(), 3u);
    EXPECT_EQ(progress.batches[0].items, 5000);
    // The items field is a running total, not the size of the batch.
    EXPECT_EQ(progress.batches[1].items, 10000);
    EXPECT_EQ(progress.batches[2].items, 12000);
    EXPECT_TRUE(progress.batches[2].final);
    EXPECT_EQ(linesOnDisk, (std::vector<size_t>{5000, 10000}));
    // Counts use comma thousands separators. The final count follows the packing notice.
    EXPECT_EQ(progress.found, (std::vector<std::string>{"Found: 5,000", "Found: 10,000", "Packed Databases...",
                                                        "Found: 12,000"}));
    Lines dbt = linesOf(file(rn, ".dbt"));
    // The header plus 12000 lines.
    EXPECT_EQ(dbt.size(), 12001u);
    EXPECT_EQ(catalogue.entry(rn)->TotalItems, 12000);
    // The archive, packed batch by batch as the files grew, holds exactly them.
    test::TempDir out;
    ASSERT_TRUE(zipExtractAll(file(rn, ".dbp"), out.path()).ok());
    EXPECT_EQ(test::readFile(out / (toUtf8(rn) + ".dbt")), test::readFile(file(rn, ".dbt")));
    EXPECT_EQ(test::readFile(out / (toUtf8(rn) + ".prt")), test::readFile(file(rn, ".prt")));
    // With ext left empty, this checks that no temporary file of any kind remains.
    EXPECT_TRUE(temporaryFiles(rn).empty());

    // A second run over a smaller tree: while it writes, the entry list in
    // use is the whole previous index.
    for (int i = 0; i < 6000; ++i) fs::remove(tree + "d/f" + std::to_string(i));
    size_t batchesSeen = 0;
    progress.onBatch = [&](const IndexBatchInfo& info) {
        if (info.final) return;
        ++batchesSeen;
        // While the new run writes, the list in use still has the header plus 12000 lines.
        EXPECT_EQ(linesOf(file(rn, ".dbt")).size(), 12001u);
    };
    indexAndWait();
    EXPECT_EQ(batchesSeen, 1u);
    EXPECT_EQ(linesOf(file(rn, ".dbt")).size(), 6001u);
}

TEST_F(BuilderFixture, StopFinishesTheCurrentDatabaseConsistentlyAndStartsNoOther) {
    std::string tree = dir / "big/";
    // 12000 files over the seven folders d0 to d6 make 12007 items, so a full batch of 5000 is
    // reported long before the walk ends.
    for (int i = 0; i < 12000; ++i) test::writeFile(tree + "d" + std::to_string(i % 7) + "/f" + std::to_string(i), "x");
    test::makeDirs(dir / "second");
    Text first = addDatabase("First", tree);
    Text second = addDatabase("Second", dir / "second");
    // requestStop is called from a separate thread. The callback spins until the stop is
    // registered, so the walk always stops right after the first batch.
    std::thread stopper;
    progress.onBatch = [&](const IndexBatchInfo& info) {
        // The joinable check starts only one stopper, on the first interim batch.
        if (info.final || stopper.joinable()) return;
        // "Stop Index" pressed while this batch is on screen: the walk stops
        // before its next entry.
        stopper = std::thread([&] { builder->requestStop(); });
        while (!builder->stopRequested()) std::this_thread::yield();
    };
    ASSERT_EQ(builder->btnIndexClick(), IndexBuilder::Click::Started);
    builder->waitUntilFinished();
    stopper.join();

    // The cancel notice follows the first count. The final count is still 5,000, so no entry was
    // added after the stop.
    EXPECT_EQ(progress.found, (std::vector<std::string>{"Found: 5,000", "Cancel Index, Wait Please...",
                                                        "Packed Databases...", "Found: 5,000"}));
    // The entry list, folder table, packed file and catalogue all tell the same partial index.
    Lines dbt = linesOf(file(first, ".dbt"));
    ASSERT_EQ(dbt.size(), 5001u);
    FolderTable prt = folderTableFromLines(linesOf(file(first, ".prt")));
    // Every entry's folder number is found in the folder table, so the table was cut back to match
    // the shortened list.
    for (size_t i = 1; i < dbt.size(); ++i) {
        IndexLineFields f;
        ASSERT_TRUE(IndexLineView(dbt[i]).fields(f));
        ASSERT_NE(prt.indexOf(f.folderNumber), FolderTable::npos) << toUtf8(dbt[i]);
    }
    test::TempDir out;
    ASSERT_TRUE(zipExtractAll(file(first, ".dbp"), out.path()).ok());
    EXPECT_EQ(test::readFile(out / (toUtf8(first) + ".dbt")), test::readFile(file(first, ".dbt")));
    EXPECT_EQ(catalogue.entry(first)->TotalItems, 5000);
    // The second database never started: it has no files and a TotalItems of 0.
    EXPECT_FALSE(fs::exists(file(second, ".dbt")));
    EXPECT_EQ(catalogue.entry(second)->TotalItems, 0);
    EXPECT_EQ(progress.captions.back(), "Index");
}

TEST_F(BuilderFixture, FailedWritesEndTheRunAndKeepThePreviousPackedIndex) {
    std::string tree = dir / "big/";
    // 11000 files give batches at 5000 and 10000 and then a final batch.
    for (int i = 0; i < 11000; ++i) test::writeFile(tree + "f" + std::to_string(i), "");
    Text rn = addDatabase("Big", tree);
    indexAndWait();
    const std::string packed = test::readFile(file(rn, ".dbp"));
    ASSERT_FALSE(packed.empty());

    // The entry list and archive of the first run are kept, to be compared byte for byte after
    // each failed run.
    const std::string list = test::readFile(file(rn, ".dbt"));

    // The new entry list removed underneath, between two batches: the run
    // cannot put it in place and says so; the previous index stays in use.
    progress.onBatch = [&](const IndexBatchInfo& info) {
        if (info.items == 5000)
            for (const std::string& tmp : temporaryFiles(rn, ".dbt")) fs::remove(tmp);
    };
    indexAndWait();
    ASSERT_EQ(progress.failures.size(), 1u);
    // The message names the destination path and says the old index stays in use.
    EXPECT_NE(progress.failures[0].find(file(rn, ".dbt")), std::string::npos) << progress.failures[0];
    EXPECT_NE(progress.failures[0].find("the previous index stays in use."), std::string::npos)
        << progress.failures[0];
    EXPECT_EQ(test::readFile(file(rn, ".dbp")), packed);
    EXPECT_EQ(test::readFile(file(rn, ".dbt")), list);
    EXPECT_TRUE(temporaryFiles(rn).empty());
    EXPECT_EQ(progress.captions.back(), "Index");
    EXPECT_EQ(progress.busy.back(), false);

    // A file size limit (as a full disk would): the first write fails.
    progress.onBatch = nullptr;
    // The file size limit is set to 4096 bytes. SIGXFSZ is ignored, so a write past the limit
    // fails instead of the signal ending the process.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ASSERT_EQ(builder->btnIndexClick(), IndexBuilder::Click::Started);
    builder->waitUntilFinished();
    // The limit and the handler are restored before any assertion, so an early return cannot leave
    // them set for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(progress.failures.size(), 2u);
    // The failure is reported for the entry list path, with "cannot write".
    EXPECT_NE(progress.failures[1].find("cannot write " + file(rn, ".dbt")), std::string::npos) << progress.failures[1];
    EXPECT_EQ(test::readFile(file(rn, ".dbp")), packed);
    EXPECT_EQ(test::readFile(file(rn, ".dbt")), list);
    EXPECT_TRUE(temporaryFiles(rn).empty());

    // The same with no previous index: the message says there was none.
    Text fresh = addDatabase("Fresh", tree);
    // The first database is deactivated, so only Fresh runs and exactly one more failure is
    // recorded.
    catalogue.update(rn, [](DatabaseEntry& e) { e.Active = false; });
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Set again, because the restore above put the old handler back.
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(builder->btnIndexClick(), IndexBuilder::Click::Started);
    builder->waitUntilFinished();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(progress.failures.size(), 3u);
    EXPECT_NE(progress.failures[2].find("there was no previous index."), std::string::npos) << progress.failures[2];
    // Fresh has no final files and no temporaries, since it never had an index to keep.
    EXPECT_FALSE(fs::exists(file(fresh, ".dbt")));
    EXPECT_FALSE(fs::exists(file(fresh, ".dbp")));
    EXPECT_TRUE(temporaryFiles(fresh).empty());
    EXPECT_FALSE(run.IndexRunning.load());
    EXPECT_FALSE(run.IndexWriting.load());
    // The last failed run leaves its failure available from lastFailure.
    ASSERT_TRUE(builder->lastFailure().has_value());
}

TEST_F(BuilderFixture, ButtonRefusesDuringSearchAndDoesNothingWithoutDatabases) {
    // With no databases, a click starts nothing.
    EXPECT_EQ(builder->btnIndexClick(), IndexBuilder::Click::Nothing);
    test::makeDirs(dir / "t");
    addDatabase("T", dir / "t");
    run.SearchRunning = true;
    // While a search is running, the click only gives a notice and no run starts.
    EXPECT_EQ(builder->btnIndexClick(), IndexBuilder::Click::StopNotice);
    EXPECT_FALSE(run.IndexRunning.load());
    run.SearchRunning = false;
}

TEST_F(BuilderFixture, ScheduledRunIndexesOnlyTheDueDatabasesAndAdvancesThem) {
    test::makeDirs(dir / "t");
    Text due = addDatabase("Due", dir / "t");
    Text notDue = addDatabase("Later", dir / "t");
    DateTime now = nowDateTime();
    catalogue.update(due, [&](DatabaseEntry& e) {
        e.ScheduledDB = true;
        e.Every = 1;
        e.TimeEvery = EveryDay;
        e.StartDate = e.StartTime = now - 3.25;  // three and a quarter days late
    });
    catalogue.update(notDue, [&](DatabaseEntry& e) {
        e.ScheduledDB = true;
        e.Every = 1;
        e.TimeEvery = EveryDay;
        // Due one day from now, so this database must not be indexed.
        e.StartDate = e.StartTime = now + 1;
    });
    ASSERT_EQ(builder->tmrScheduledTimer(now), IndexBuilder::Click::Started);
    builder->waitUntilFinished();
    EXPECT_TRUE(fs::exists(file(due, ".dbp")));
    EXPECT_FALSE(fs::exists(file(notDue, ".dbp")));  // its check box plays no part
    const DatabaseEntry* row = catalogue.entry(due);
    // The start was now minus 3.25 days, and whole days are added until it passes now: -2.25,
    // -1.25, -0.25 and then +0.75.
    DateTime next = scheduleDueTime(row->StartDate, row->StartTime);
    EXPECT_GT(next, now);
    EXPECT_NEAR(next, now + 0.75, 3.0 / 86400);  // the first whole-day step after now (stored to 2 s)
    // The scheduled-run flag is cleared when the run ends, as is every row's index-now flag below.
    EXPECT_FALSE(run.ScheduledRun.load());
    for (const DatabaseEntry& e : catalogue.rows()) EXPECT_FALSE(e.CheckDBIndexNow);
    // Nothing is due any more.
    EXPECT_EQ(builder->tmrScheduledTimer(nowDateTime()), IndexBuilder::Click::Nothing);
}

TEST_F(BuilderFixture, ASearchReaderAndTheBuilderKeepToTheProtocol) {
    std::string tree = dir / "big/";
    // 12000 files over d0, d1 and d2 make 12003 items.
    for (int i = 0; i < 12000; ++i) test::writeFile(tree + "d" + std::to_string(i % 3) + "/f" + std::to_string(i), "x");
    Text rn = addDatabase("Shared", tree);
    const std::string dbt = file(rn, ".dbt");
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, consistent{0};
    // A search worker that reads this database's entry list over and over,
    // announcing it in SearchFile and opening nothing while IndexWriting is set.
    std::thread reader([&] {
        while (!done.load()) {
            {
                // IndexWriting is tested and SearchFile is claimed under the same lock, so the
                // builder cannot start writing between the two steps.
                std::lock_guard<std::mutex> lock(run.lock);
                // continue leaves the block, which frees the lock before the loop tries again.
                if (run.IndexWriting.load()) continue;
                run.SearchFile = rn + u".dbt";
            }
            // The list does not exist until the first run ends.
            if (fs::exists(dbt)) {
                std::string before = test::readFile(dbt);
                // The pause widens the window in which a write by the builder would show up as a
                // change in size.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                EXPECT_FALSE(run.IndexWriting.load());
                std::string after = test::readFile(dbt);
                EXPECT_EQ(before.size(), after.size()) << "written while the search read it";
                ++reads;
                Lines lines = decodeTextLines(before);
                // A consistent list has an even byte count, the header first, a final CR LF, and
                // lines that all parse.
                bool ok = before.size() % 2 == 0 && !lines.empty() && lines[0] == kEntryListHeader &&
                          before.substr(before.size() - 4) == std::string("\r\0\n\0", 4);
                for (size_t i = 1; ok && i < lines.size(); ++i) {
                    IndexEntry e;
                    ok = parseIndexLine(lines[i], e);
                }
                consistent += ok;
            }
            {
                // Dropping the claim lets a waiting final write go ahead.
                std::lock_guard<std::mutex> lock(run.lock);
                run.SearchFile.clear();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    indexAndWait();
    // The list exists from the run's end on: on a busy machine the reader
    // may only now get to it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The reader is given up to ten seconds to read the finished list at least once.
    while (reads.load() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(reads.load(), consistent.load());
    EXPECT_EQ(linesOf(dbt).size(), 12004u);  // header, 12000 files, 3 folders
    EXPECT_EQ(catalogue.entry(rn)->TotalItems, 12003);
}

TEST_F(BuilderFixture, TheFinalWriteWaitsWhileTheSearchReadsTheDatabase) {
    std::string tree = dir / "big/";
    for (int i = 0; i < 12000; ++i) test::writeFile(tree + "f" + std::to_string(i), "");
    Text rn = addDatabase("Held", tree);
    {
        std::lock_guard<std::mutex> lock(run.lock);
        run.SearchFile = rn + u".dbt";  // a search has this entry list open
    }
    ASSERT_EQ(builder->btnIndexClick(), IndexBuilder::Click::Started);
    // The run is given 300 ms through mainThread, with the search's claim still held.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    mainThread.waitUntil([&] { return std::chrono::steady_clock::now() > until; });
    // Batches go to the new files, which no search reads; the entry list
    // the search holds is not replaced until it lets go.
    EXPECT_EQ(progress.batches.size(), 2u);
    // The entry list in use, which the search holds, has not been created yet.
    EXPECT_FALSE(fs::exists(file(rn, ".dbt")));
    EXPECT_FALSE(builder->finished());
    {
        std::lock_guard<std::mutex> lock(run.lock);
        // Letting go of the claim allows the run to put the list in place and finish.
        run.SearchFile.clear();
    }
    builder->waitUntilFinished();
    // The list now holds the header plus all 12000 files.
    EXPECT_EQ(linesOf(file(rn, ".dbt")).size(), 12001u);
    EXPECT_EQ(catalogue.entry(rn)->TotalItems, 12000);
}

}  // namespace
}  // namespace mrv
