// The search worker end to end over entry lists and folder tables written by
// the tests themselves.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/DateTime.h"
#include "core/TextFile.h"
#include "indexing/IndexEntry.h"
#include "search/ThSearch_FilesDB.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

using std::chrono::milliseconds;

// Everything the worker handed over, in order.
class RecordingSink : public SearchSink {
public:
    struct Batch {
        std::string title;
        std::vector<std::string> lines;
        std::string foundText;
        EntryDateLayout layout;
        size_t folders;
    };
    void searchStarted() override { events.push_back("started"); }
    void deliverBatch(SearchBatch& b) override {
        Batch rec{toUtf8(b.Title), {}, toUtf8(b.FoundText), b.DateLayout, b.Folders.size()};
        for (size_t i = 0; i < b.Matches.size(); ++i) rec.lines.push_back(toUtf8(b.Matches[i]));
        batches.push_back(rec);
        events.push_back("batch " + rec.title);
    }
    void deliverRow(const SearchRowDelivery& r) override { events.push_back("row " + toUtf8(r.Line)); }
    void readError(const Text& message, const std::string& detail) override {
        events.push_back("error " + toUtf8(message));
        errorDetail = detail;
    }
    void databaseDamaged(const Text& title, const std::string&) override {
        events.push_back("damaged " + toUtf8(title));
    }
    void searchFinished(const SearchEnd& e) override {
        events.push_back("finished");
        end = e;
        runningAtEnd = state ? state->SearchRunning.load() : false;
    }

    std::vector<std::string> events;
    std::vector<Batch> batches;
    std::string errorDetail;
    SearchEnd end;
    RunState* state = nullptr;
    bool runningAtEnd = false;

    // The names of all batch lines, in delivery order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Batch& b : batches)
            for (const std::string& l : b.lines) {
                const size_t s1 = l.find('/');
                const size_t s2 = l.find('/', s1 + 1);
                out.push_back(l.substr(s1 + 1, s2 == std::string::npos ? std::string::npos : s2 - s1 - 1));
            }
        return out;
    }
};

std::string utf16Lines(const std::vector<std::string>& lines, bool bom = true) {
    std::string out = bom ? std::string("\xFF\xFE") : std::string();
    for (const std::string& l : lines) out += test::utf16le(l) + test::utf16le("\r\n");
    return out;
}

int64_t secondsOf(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return wallClockSeconds(dateTimeFromCivil(CivilTime{y, mo, d, h, mi, s, 0}));
}

std::string line(const char* folder, const char* name, char kind, int64_t size, int64_t date) {
    return std::string(folder) + "/" + name + "/" + kind + "/" + std::to_string(size) + "/" + std::to_string(date);
}

class SearchWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        paths = AppPaths::forFolder(dir.path());
        test::makeDirs(paths.databases);
    }

    void writeDatabase(const std::string& realName, const std::vector<std::string>& entries,
                       const std::vector<std::string>& folders, const std::string& header = "Morvane v5.0.0.4 - Database") {
        std::vector<std::string> all{header};
        all.insert(all.end(), entries.begin(), entries.end());
        test::writeFile(paths.databases + realName + ".dbt", utf16Lines(all));
        test::writeFile(paths.databases + realName + ".prt", utf16Lines(folders));
    }

    // Runs a whole search on this thread (hand-overs run at once).
    RecordingSink search(SearchRequest request) {
        RecordingSink sink;
        sink.state = &state;
        if (request.Databases.empty()) request.Databases = {{u"Home", u"aaaaaaaaaaaaa"}};
        if (request.CollationLocale.empty()) request.CollationLocale = "en";
        ThSearch_FilesDB worker(std::move(request), paths, state, mainThread, sink);
        state.SearchStop = false;
        state.SearchRunning = true;
        worker.run();
        return sink;
    }

    // A request over the home database, collated as in English.
    static SearchRequest homeRequest() {
        SearchRequest r;
        r.Databases = {{u"Home", u"aaaaaaaaaaaaa"}};
        r.CollationLocale = "en";
        return r;
    }

    // Until a worker has told the builder which list it wants to read.
    void waitUntilItAsks() {
        mainThread.waitUntil([&] {
            std::lock_guard<std::mutex> g(state.lock);
            return state.SearchFile == u"aaaaaaaaaaaaa.dbt";
        });
    }

    test::TempDir dir;
    AppPaths paths;
    RunState state;
    MainThread mainThread;
};

// A small home folder: files and folders of several sizes and dates.
const int64_t kApril22Morning = secondsOf(2010, 4, 22, 0, 0, 1);
const int64_t kApril22Night = secondsOf(2010, 4, 22, 23, 59, 59);
const int64_t kApril23 = secondsOf(2010, 4, 23);
const int64_t kApril21Late = secondsOf(2010, 4, 21, 23, 59, 59);

std::vector<std::string> homeEntries() {
    return {
        line("0000000", "Documents", 'f', 0, kApril21Late),
        line("0000000", "readme", 'a', 1048576, kApril22Morning),
        line("0000001", "MyDocs.txt", 'a', 1048577, kApril22Night),
        line("0000001", "doc by peter.odt", 'a', 5, kApril23),
        line("0000001", "peter.txt", 'a', 0, kApril23),
        line("0000002", "a.jpg", 'a', 1048575, kApril22Morning),
        line("0000003", "a.jpg", 'a', 2000, kApril22Morning),
        line("0000003", "Notes.TXT", 'a', 10, kApril22Morning),
    };
}
std::vector<std::string> homeFolders() {
    return {"0000000//home/ann/", "0000001//home/ann/Documents/", "0000002//home/ann/Canon vs Nikon/",
            "0000003//home/ann/Canon/"};
}

TEST_F(SearchWorkerTest, NameDateSizeAndPathConditions) {
    writeDatabase("aaaaaaaaaaaaa", homeEntries(), homeFolders());
    struct Case {
        const char* name;
        const char* query;
        bool caseSensitive = false;
        bool dateFilter = false;
        DateTime dateFrom = 0, dateTo = 0;
        bool sizeFilter = false;
        int64_t sizeMin = 0, sizeMax = 0;
        std::vector<std::string> expected;  // names in delivery order
    };
    const DateTime apr22 = dateTimeFromCivil(CivilTime{2010, 4, 22});
    const DateTime apr21 = apr22 - 1;
    const Case cases[] = {
        {.name = "every entry, sorted by line", .query = "*.*",
         .expected = {"Documents", "readme", "doc by peter.odt", "MyDocs.txt", "peter.txt", "a.jpg", "a.jpg",
                      "Notes.TXT"}},
        {.name = "AND of plain words", .query = "peter doc", .expected = {"doc by peter.odt"}},
        {.name = "OR groups, duplicates once", .query = "doc / *.odt / peter",
         .expected = {"Documents", "doc by peter.odt", "MyDocs.txt", "peter.txt"}},
        {.name = "case mode on", .query = "doc", .caseSensitive = true, .expected = {"doc by peter.odt"}},
        {.name = "case mode off", .query = "DOC", .expected = {"Documents", "doc by peter.odt", "MyDocs.txt"}},
        {.name = "names without extension", .query = "*.", .expected = {"Documents", "readme"}},
        {.name = "path words", .query = "*.jpg <Canon> <Nikon>", .expected = {"a.jpg"}},
        {.name = "path word alone", .query = "<canon>", .expected = {"a.jpg", "a.jpg", "Notes.TXT"}},
        {.name = "path word of the entry's own folder does not count", .query = "<documents>",
         .expected = {"doc by peter.odt", "MyDocs.txt", "peter.txt"}},
        {.name = "one whole day", .query = "*", .dateFilter = true, .dateFrom = apr22, .dateTo = apr22,
         .expected = {"readme", "MyDocs.txt", "a.jpg", "a.jpg", "Notes.TXT"}},
        {.name = "dates entered backwards", .query = "*", .dateFilter = true, .dateFrom = apr22, .dateTo = apr21,
         .expected = {"Documents", "readme", "MyDocs.txt", "a.jpg", "a.jpg", "Notes.TXT"}},
        {.name = "0 KB to 0 KB", .query = "*", .sizeFilter = true, .sizeMin = sizeInBytes(0, SizeKB),
         .sizeMax = sizeInBytes(0, SizeKB), .expected = {"Documents", "peter.txt"}},
        {.name = "1 MB to 1 MB", .query = "*", .sizeFilter = true, .sizeMin = sizeInBytes(1, SizeMB),
         .sizeMax = sizeInBytes(1, SizeMB), .expected = {"readme"}},
        {.name = "sizes entered backwards", .query = "*.txt", .sizeFilter = true, .sizeMin = 20, .sizeMax = 0,
         .expected = {"peter.txt", "Notes.TXT"}},
        {.name = "date and size together", .query = "a", .dateFilter = true, .dateFrom = apr22, .dateTo = apr22,
         .sizeFilter = true, .sizeMin = 1000, .sizeMax = 1048575, .expected = {"a.jpg", "a.jpg"}},
        {.name = "blanks only", .query = "   ", .expected = {}},
        {.name = "<> matches nothing", .query = "<>", .expected = {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchRequest r;
        r.QueryText = fromUtf8(c.query);
        r.CaseSensitive = c.caseSensitive;
        r.DateFilter = c.dateFilter;
        r.DateFrom = c.dateFrom;
        r.DateTo = c.dateTo;
        r.SizeFilter = c.sizeFilter;
        r.SizeMin = c.sizeMin;
        r.SizeMax = c.sizeMax;
        RecordingSink sink = search(r);
        ASSERT_EQ(sink.batches.size(), 1u);  // delivered even when empty
        EXPECT_EQ(sink.names(), c.expected);
        EXPECT_EQ(sink.batches[0].foundText, "Found: " + std::to_string(c.expected.size()));
        EXPECT_EQ(sink.batches[0].folders, 4u);
    }
}

TEST_F(SearchWorkerTest, SortsIgnoringCaseAndKeepsLinesThatDifferOnlyInCase) {
    writeDatabase("aaaaaaaaaaaaa",
                  {line("0000000", "beta", 'a', 1, 100), line("0000000", "Alpha", 'a', 1, 100),
                   line("0000000", "ALPHA", 'a', 1, 100), line("0000000", "alpha", 'a', 2, 100),
                   line("0000000", "Ärger", 'a', 1, 100), line("0000000", "arger", 'a', 1, 100),
                   line("0000000", "Beta", 'a', 1, 100), line("0000000", "beta", 'a', 1, 100)},
                  {"0000000//x/"});
    RecordingSink sink = search(SearchRequest{});
    ASSERT_EQ(sink.batches.size(), 1u);
    // Sorted with case ignored and accents not ("arger" before "Ärger");
    // lines equal but for case are two entries of a case-sensitive disk,
    // in the order of their UTF-16 units ("ALPHA" < "Alpha", "Beta" <
    // "beta") whichever was read first. Only the identical "beta" line is
    // one line.
    const std::vector<std::string> expected = {"0000000/ALPHA/a/1/100", "0000000/Alpha/a/1/100",
                                               "0000000/alpha/a/2/100", "0000000/arger/a/1/100",
                                               "0000000/Ärger/a/1/100", "0000000/Beta/a/1/100",
                                               "0000000/beta/a/1/100"};
    EXPECT_EQ(sink.batches[0].lines, expected);
}

// A long list is keyed and sorted in two halves and merged: the order, and
// identical lines kept once, hold across the halves.
TEST_F(SearchWorkerTest, LongListsSortAndDeduplicateAcrossHalves) {
    const int n = 15000;
    std::vector<std::string> entries;
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = (i * 7919) % n;  // a fixed shuffle
    char name[32];
    // The third pass reads the first one's lines again.
    for (int pass = 0; pass < 3; ++pass) {
        for (int i : order) {
            // Even numbers are read in lower case first, odd ones in upper case.
            const bool upper = (i % 2 == 1) == (pass % 2 == 0);
            std::snprintf(name, sizeof name, upper ? "F%05d.DAT" : "f%05d.dat", i);
            entries.push_back(line("0000000", name, 'a', 0, 1));
        }
    }
    writeDatabase("aaaaaaaaaaaaa", entries, {"0000000//x/"});
    RecordingSink sink = search(SearchRequest{});
    ASSERT_EQ(sink.batches.size(), 1u);
    const auto& lines = sink.batches[0].lines;
    ASSERT_EQ(lines.size(), static_cast<size_t>(2 * n));
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "F%05d.DAT", i);
        ASSERT_EQ(lines[2 * i], line("0000000", name, 'a', 0, 1)) << i;
        std::snprintf(name, sizeof name, "f%05d.dat", i);
        ASSERT_EQ(lines[2 * i + 1], line("0000000", name, 'a', 0, 1)) << i;
    }
}

TEST_F(SearchWorkerTest, LineEndsBlocksAndSurrogates) {
    // CR, LF and CR LF all end lines; a name outside the basic plane and a
    // lone surrogate (an undecodable byte of a file name) come back intact.
    std::string bytes = "\xFF\xFE" + test::utf16le("Morvane v5.0.0.4 - Database\r\n");
    bytes += test::utf16le("0000000/one.txt/a/1/1\r");
    bytes += test::utf16le("0000000/two.txt/a/1/1\n");
    const Text emoji = u"0000000/\U0001F600.txt/a/1/1";
    for (char16_t c : emoji) bytes += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    bytes += test::utf16le("\r\n");
    const Text lone = u"0000000/x\xDC80y.txt/a/1/1";
    for (char16_t c : lone) bytes += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    bytes += test::utf16le("\r\n");
    // Enough lines to cross several read blocks, the last without a line end.
    for (int i = 0; i < 60000; ++i) bytes += test::utf16le("0000000/filler" + std::to_string(i) + ".dat/a/1/1\r\n");
    bytes += test::utf16le("0000000/last.txt/a/1/1");
    test::writeFile(paths.databases + "aaaaaaaaaaaaa.dbt", bytes);
    test::writeFile(paths.databases + "aaaaaaaaaaaaa.prt", utf16Lines({"0000000//x/"}));

    SearchRequest r;
    r.QueryText = u"*.txt";
    RecordingSink sink = search(r);
    ASSERT_EQ(sink.batches.size(), 1u);
    std::vector<Text> got;
    for (const std::string& l : sink.batches[0].lines) got.push_back(fromUtf8(l));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[1], u"0000000/last.txt/a/1/1");
    EXPECT_EQ(got[2], u"0000000/one.txt/a/1/1");
    EXPECT_EQ(got[3], u"0000000/two.txt/a/1/1");

    // The lone surrogate does not survive the UTF-8 detour; check the raw
    // batch instead.
    class RawSink : public RecordingSink {
    public:
        void deliverBatch(SearchBatch& b) override {
            for (size_t i = 0; i < b.Matches.size(); ++i) raw.emplace_back(b.Matches[i]);
        }
        std::vector<Text> raw;
    } rawSink;
    r.QueryText = u"*y.txt / *.txt";
    r.Databases = {{u"Home", u"aaaaaaaaaaaaa"}};
    r.CollationLocale = "en";
    ThSearch_FilesDB worker(r, paths, state, mainThread, rawSink);
    state.SearchStop = false;
    worker.run();
    EXPECT_NE(std::find(rawSink.raw.begin(), rawSink.raw.end(), lone), rawSink.raw.end());
    EXPECT_NE(std::find(rawSink.raw.begin(), rawSink.raw.end(), emoji), rawSink.raw.end());
}

TEST_F(SearchWorkerTest, OlderLayoutDatesAndLinesThatDoNotParse) {
    const DateTime apr22noon = dateTimeFromCivil(CivilTime{2010, 4, 22, 12, 0, 0, 0});
    const int32_t dos = packDosDateTime(apr22noon);
    writeDatabase("aaaaaaaaaaaaa",
                  {
                      line("0000000", "old.txt", 'a', 10, dos),
                      line("0000000", "badsize.txt", 'a', 10, dos).replace(22, 2, "xx"),
                      "0000000/baddate.txt/a/10/soon",
                      "no slash at all",
                      "0000000/short.txt",
                      "0000009/lost.txt/a/10/" + std::to_string(dos),
                      line("0000000", "invalid-dos.txt", 'a', 10, 0),
                  },
                  {"0000000//x/"}, "Morvane v4.2 - Database");
    SearchRequest r;
    r.QueryText = u"*.txt";
    RecordingSink all = search(r);
    ASSERT_EQ(all.batches.size(), 1u);
    EXPECT_EQ(all.batches[0].layout, EntryDateLayout::DosDateTime);
    // Without conditions every entry is listed; the line without any "/"
    // and the one that ends after its name are no entries, and one whose
    // folder is not in the table is left out (a bare name would be taken
    // relative to the working folder) and reported.
    EXPECT_EQ(all.names(), (std::vector<std::string>{"baddate.txt", "badsize.txt", "invalid-dos.txt", "old.txt"}));
    EXPECT_NE(std::find(all.events.begin(), all.events.end(), "damaged Home"), all.events.end());

    const DateTime apr22 = datePart(apr22noon);
    r.DateFilter = true;
    r.DateFrom = r.DateTo = apr22;
    RecordingSink dated = search(r);
    // Lines whose date cannot be read fail the date condition.
    EXPECT_EQ(dated.names(), (std::vector<std::string>{"badsize.txt", "old.txt"}));

    r.DateFilter = false;
    r.SizeFilter = true;
    r.SizeMin = 10;
    r.SizeMax = 10;
    RecordingSink sized = search(r);
    EXPECT_EQ(sized.names(), (std::vector<std::string>{"baddate.txt", "invalid-dos.txt", "old.txt"}));

    r.SizeFilter = false;
    r.QueryText = u"*.txt <x>";
    RecordingSink pathed = search(r);
    EXPECT_EQ(pathed.names(), (std::vector<std::string>{"baddate.txt", "badsize.txt", "invalid-dos.txt",
                                                        "old.txt"}));
}

TEST_F(SearchWorkerTest, DatabaseLoopMissingFilesAndReadErrors) {
    writeDatabase("aaaaaaaaaaaaa", {line("0000000", "a.txt", 'a', 1, 1)}, {"0000000//x/"});
    // A list without its folder table (and no pack to restore it from): its
    // rows would have no folders, so it is reported once and skipped.
    test::writeFile(paths.databases + "bbbbbbbbbbbbb.dbt",
                    utf16Lines({"Morvane v5.0.0.4 - Database", line("0000000", "b.txt", 'a', 1, 1)}));
    SearchRequest r;
    r.Databases = {{u"Missing", u"ccccccccccccc"},
                   {u"No folders", u"bbbbbbbbbbbbb"},
                   {u"Home", u"aaaaaaaaaaaaa"},
                   {u"Bad name", u"../x"}};
    RecordingSink sink = search(r);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"started", "damaged No folders", "batch Home", "finished"}));
    EXPECT_EQ(sink.batches[0].foundText, "Found: 1");
    EXPECT_EQ(sink.end.FoundTotal, 1);
    EXPECT_EQ(sink.end.IdleCaption, u"Search");
    EXPECT_EQ(toUtf8(sink.end.SelectedText), "Selected: 0");
    EXPECT_EQ(toUtf8(sink.end.TimeText).rfind("Time: ", 0), 0u);
    EXPECT_TRUE(sink.runningAtEnd);  // cleared right after the end steps
    EXPECT_FALSE(state.SearchRunning);
    EXPECT_TRUE(state.SearchStop);
    EXPECT_TRUE(state.SearchFile.empty());

    // An entry list that cannot be opened: "Error Read DB" naming the file,
    // an empty batch, and the search goes on. No more descriptors is a
    // failure that even root meets.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    int lowest = 0;
    while (fcntl(lowest, F_GETFD) != -1) ++lowest;  // first free descriptor
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    RecordingSink failing;
    {
        SearchRequest one;
        one.Databases = {{u"Home", u"aaaaaaaaaaaaa"}};
        one.CollationLocale = "en";
        ThSearch_FilesDB worker(one, paths, state, mainThread, failing);
        state.SearchStop = false;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
        worker.run();
        setrlimit(RLIMIT_NOFILE, &old);
    }
    EXPECT_EQ(failing.events, (std::vector<std::string>{"started", "error Error Read DB", "batch Home", "finished"}));
    EXPECT_NE(failing.errorDetail.find("aaaaaaaaaaaaa.dbt"), std::string::npos);
    ASSERT_EQ(failing.batches.size(), 1u);
    EXPECT_TRUE(failing.batches[0].lines.empty());
}

TEST_F(SearchWorkerTest, StopBeforeTheFirstDatabase) {
    writeDatabase("aaaaaaaaaaaaa", homeEntries(), homeFolders());
    RecordingSink sink;
    SearchRequest r;
    r.Databases = {{u"Home", u"aaaaaaaaaaaaa"}};
    ThSearch_FilesDB worker(r, paths, state, mainThread, sink);
    worker.start();
    state.SearchStop = true;  // may land before or during the first database
    worker.wait();
    EXPECT_TRUE(worker.finished());
    EXPECT_EQ(sink.events.back(), "finished");
    EXPECT_LE(sink.batches.size(), 1u);
    EXPECT_FALSE(state.SearchRunning);
    EXPECT_TRUE(state.SearchStop);
}

// On its own thread the worker queues its batches and its end without
// waiting: it may end before the main thread took any of them, and until
// the main thread took the end the search still counts as running.
TEST_F(SearchWorkerTest, QueuedBatchesAndEndArriveInOrderOnTheMainThread) {
    writeDatabase("aaaaaaaaaaaaa", homeEntries(), homeFolders());
    writeDatabase("bbbbbbbbbbbbb", {line("0000000", "other.txt", 'a', 1, 1)}, {"0000000//srv/"});
    RecordingSink sink;
    sink.state = &state;
    SearchRequest r;
    r.Databases = {{u"Home", u"aaaaaaaaaaaaa"}, {u"Other", u"bbbbbbbbbbbbb"}};
    r.CollationLocale = "en";
    ThSearch_FilesDB worker(r, paths, state, mainThread, sink);
    state.SearchStop = false;
    state.SearchRunning = true;
    worker.start();
    while (!worker.finished()) std::this_thread::yield();  // nothing is drained meanwhile
    EXPECT_TRUE(sink.events.empty());
    EXPECT_TRUE(state.SearchRunning);
    worker.wait();
    EXPECT_EQ(sink.events, (std::vector<std::string>{"started", "batch Home", "batch Other", "finished"}));
    EXPECT_TRUE(sink.runningAtEnd);
    EXPECT_FALSE(state.SearchRunning);
    EXPECT_TRUE(state.SearchStop);
    EXPECT_EQ(sink.batches[1].lines.size(), 1u);  // the queued step kept its list
}

TEST_F(SearchWorkerTest, WaitsWhileTheBuilderWrites) {
    writeDatabase("aaaaaaaaaaaaa", homeEntries(), homeFolders());
    state.IndexWriting = true;
    RecordingSink sink;
    ThSearch_FilesDB worker(homeRequest(), paths, state, mainThread, sink);
    worker.setPollInterval(milliseconds(20));
    worker.start();
    // The worker publishes the list it wants and waits: nothing is read.
    waitUntilItAsks();
    std::this_thread::sleep_for(milliseconds(100));
    mainThread.drain();
    EXPECT_TRUE(sink.batches.empty());
    EXPECT_FALSE(worker.finished());
    {
        std::lock_guard<std::mutex> g(state.lock);
        state.IndexWriting = false;
    }
    worker.wait();
    ASSERT_EQ(sink.batches.size(), 1u);
    EXPECT_EQ(sink.batches[0].lines.size(), homeEntries().size());
    std::lock_guard<std::mutex> g(state.lock);
    EXPECT_TRUE(state.SearchFile.empty());
}

// A stop while the builder writes ends the worker at once, not at its next
// look at the builder (a second apart): the window stops a search at every
// pause in typing.
TEST_F(SearchWorkerTest, AStopWhileTheBuilderWritesEndsTheWorkerAtOnce) {
    writeDatabase("aaaaaaaaaaaaa", homeEntries(), homeFolders());
    state.IndexWriting = true;
    RecordingSink sink;
    ThSearch_FilesDB worker(homeRequest(), paths, state, mainThread, sink);
    worker.start();
    waitUntilItAsks();
    const auto asked = std::chrono::steady_clock::now();
    state.SearchStop = true;
    worker.wait();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, milliseconds(500));
    EXPECT_TRUE(sink.batches.empty());
    EXPECT_TRUE(sink.end.Stopped);
    state.IndexWriting = false;
}

// A search replaced by the next one is let go, not waited for: it stops on
// its own flag (which the next one's start does not clear), nothing it
// hands over afterwards reaches its sink or the run state, and the next one
// reads only once it has ended.
TEST_F(SearchWorkerTest, ARetiredSearchReachesNothingAndTheNextStartsWhenItEnds) {
    writeDatabase("aaaaaaaaaaaaa", homeEntries(), homeFolders());
    state.IndexWriting = true;
    const SearchRequest r = homeRequest();
    RecordingSink first, next;
    next.state = &state;
    ThSearch_FilesDB replaced(r, paths, state, mainThread, first);
    replaced.useOwnStop();
    replaced.setPollInterval(milliseconds(20));
    replaced.start();
    waitUntilItAsks();
    replaced.retire();
    const size_t seenBefore = first.events.size();

    ThSearch_FilesDB worker(r, paths, state, mainThread, next);
    worker.useOwnStop();
    worker.setPollInterval(milliseconds(20));
    worker.startAfter(replaced);
    worker.start();
    EXPECT_FALSE(state.SearchStop);
    // Once the replaced one ended, the next one waits for the builder.
    mainThread.waitUntil([&] { return replaced.finished(); });
    waitUntilItAsks();
    {
        std::lock_guard<std::mutex> g(state.lock);
        state.IndexWriting = false;
    }
    worker.wait();
    replaced.wait();

    EXPECT_EQ(first.events.size(), seenBefore);
    EXPECT_TRUE(first.batches.empty());
    EXPECT_EQ(next.events, (std::vector<std::string>{"started", "batch Home", "finished"}));
    ASSERT_EQ(next.batches.size(), 1u);
    EXPECT_EQ(next.batches[0].lines.size(), homeEntries().size());
    EXPECT_TRUE(next.runningAtEnd);  // the replaced one's end did not clear the flag
    EXPECT_FALSE(state.SearchRunning);
}

// A window's search runs below the window's thread (the picker, made on
// the worker's thread, sees its priority; the scan's threads inherit it),
// and leaves the host's own priority alone; others run at the host's.
TEST_F(SearchWorkerTest, AWorkerThatYieldsScansBelowTheHostsPriority) {
    writeDatabase("aaaaaaaaaaaaa", homeEntries(), homeFolders());
    struct KeepsAll : LinePicker {
        bool wanted(TextView) override { return true; }
        void keep(TextView) override {}
        void takeKept(MatchList&) override {}
    };
    const auto niceHere = [] { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); };
    const int host = niceHere();
    for (bool yields : {false, true}) {
        std::atomic<int> scanning{-100};
        SearchRequest r = homeRequest();
        r.Unordered = true;
        // The picker is made on the thread that scans.
        r.PickLines = [&](EntryDateLayout, const FolderTable&) {
            scanning = niceHere();
            return std::make_unique<KeepsAll>();
        };
        RecordingSink sink;
        ThSearch_FilesDB worker(r, paths, state, mainThread, sink);
        if (yields) worker.yieldToHost();
        worker.start();
        worker.wait();
        EXPECT_EQ(scanning, yields ? std::min(host + 5, 19) : host) << "yields " << yields;
        EXPECT_EQ(niceHere(), host);
    }
}

// A builder stand-in keeps appending batches to the entry list under the
// shared protocol while searches run over it: every search sees whole lines
// of a consistent list (a prefix of what is written in the end), nothing
// deadlocks. Meant to run under ThreadSanitizer too.
TEST_F(SearchWorkerTest, SearchesWhileABuilderAppends) {
    const std::string dbt = paths.databases + "aaaaaaaaaaaaa.dbt";
    test::writeFile(dbt, utf16Lines({"Morvane v5.0.0.4 - Database"}));
    test::writeFile(paths.databases + "aaaaaaaaaaaaa.prt", utf16Lines({"0000000//x/"}));
    std::atomic<bool> builderDone{false};
    const int kBatches = 40, kPerBatch = 250;
    std::thread builder([&] {
        for (int b = 0; b < kBatches;) {
            {
                std::lock_guard<std::mutex> g(state.lock);
                if (state.SearchFile == u"aaaaaaaaaaaaa.dbt") {
                    // The list is being read: try again shortly.
                } else {
                    state.IndexWriting = true;
                }
            }
            if (!state.IndexWriting) {
                std::this_thread::sleep_for(milliseconds(1));
                continue;
            }
            std::string bytes;
            for (int i = 0; i < kPerBatch; ++i)
                bytes += test::utf16le(line("0000000", ("f" + std::to_string(b * kPerBatch + i) + ".txt").c_str(),
                                            'a', 1, 1) + "\r\n");
            FILE* f = std::fopen(dbt.c_str(), "ab");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            {
                std::lock_guard<std::mutex> g(state.lock);
                state.IndexWriting = false;
            }
            ++b;
        }
        builderDone = true;
    });
    auto searchOnce = [&]() -> size_t {
        RecordingSink sink;
        SearchRequest r;
        r.QueryText = u"*.txt";
        r.Databases = {{u"Home", u"aaaaaaaaaaaaa"}};
        r.CollationLocale = "en";
        ThSearch_FilesDB worker(r, paths, state, mainThread, sink);
        worker.setPollInterval(milliseconds(2));
        worker.start();
        worker.wait();
        EXPECT_EQ(sink.batches.size(), 1u);
        return sink.batches.empty() ? 0 : sink.batches[0].lines.size();
    };
    size_t lastCount = 0;
    while (!builderDone) {
        const size_t n = searchOnce();
        EXPECT_EQ(n % kPerBatch, 0u);  // whole batches only
        EXPECT_GE(n, lastCount);
        lastCount = n;
    }
    builder.join();
    EXPECT_EQ(searchOnce(), static_cast<size_t>(kBatches * kPerBatch));
}

// With "Content" checked the match list goes through the file pass: rows
// arrive one at a time in match-list order, the gauge moves, and the found
// phrases come with the end steps. An empty content box lists nothing.
TEST_F(SearchWorkerTest, ContentSearchDeliversRowsOneByOne) {
    const std::string files = dir.path() + "files/";
    test::writeFile(files + "b.txt", "a slice of pizza");
    test::writeFile(files + "a.txt", "nothing here");
    test::writeFile(files + "c.txt", "PIZZA again");
    writeDatabase("aaaaaaaaaaaaa",
                  {line("0000000", "b.txt", 'a', 16, 1), line("0000000", "a.txt", 'a', 12, 1),
                   line("0000000", "c.txt", 'a', 11, 1), line("0000000", "gone.txt", 'a', 5, 1)},
                  {"0000000/" + files});
    class ContentSink : public RecordingSink {
    public:
        void deliverRow(const SearchRowDelivery& r) override {
            events.push_back("row " + toUtf8(r.Line) + " #" + std::to_string(r.Row));
        }
        void gaugeStart(int64_t maximum) override { gauge.push_back(-maximum); }
        void gaugePosition(int64_t position) override { gauge.push_back(position); }
        void gaugeEnd() override { gauge.push_back(999); }
        std::vector<int64_t> gauge;
    };
    SearchRequest r;
    r.QueryText = u"*.txt";
    r.Databases = {{u"Home", u"aaaaaaaaaaaaa"}};
    r.CollationLocale = "en";
    r.content.ContentFilter = true;
    r.content.ContentMode = ContentKind::Text;
    r.content.ContentText = u"pizza";
    {
        ContentSink sink;
        ThSearch_FilesDB worker(r, paths, state, mainThread, sink);
        state.SearchStop = false;
        worker.run();
        EXPECT_EQ(sink.events,
                  (std::vector<std::string>{"started", "row 0000000/b.txt/a/16/1 #0", "row 0000000/c.txt/a/11/1 #1",
                                            "finished"}));
        EXPECT_TRUE(sink.batches.empty());
        EXPECT_EQ(sink.end.FoundTotal, 2);
        EXPECT_EQ(sink.end.FoundPhrases, std::vector<Text>{u"pizza"});
        ASSERT_FALSE(sink.gauge.empty());
        EXPECT_EQ(sink.gauge.front(), -4);
        EXPECT_EQ(sink.gauge.back(), 999);
    }
    r.content.ContentText.clear();
    {
        ContentSink sink;
        ThSearch_FilesDB worker(r, paths, state, mainThread, sink);
        state.SearchStop = false;
        worker.run();
        EXPECT_EQ(sink.events, (std::vector<std::string>{"started", "finished"}));
        EXPECT_EQ(sink.end.FoundTotal, 0);
    }
}

TEST(SearchRequest, SizeUnitsAndArguments) {
    EXPECT_EQ(sizeInBytes(3, SizeBytes), 3);
    EXPECT_EQ(sizeInBytes(3, SizeKB), 3072);
    EXPECT_EQ(sizeInBytes(1, SizeMB), 1048576);
    EXPECT_EQ(sizeInBytes(2, SizeGB), 2147483648LL);
    EXPECT_EQ(sizeInBytes(INT64_MAX / 2, SizeGB), INT64_MAX);
    struct Case {
        const char* text;
        bool ok;
        int64_t bytes;
    };
    const Case cases[] = {
        {.text = "0", .ok = true, .bytes = 0},       {.text = "10KB", .ok = true, .bytes = 10240},
        {.text = "1 mb", .ok = true, .bytes = 1048576}, {.text = "5B", .ok = true, .bytes = 5},
        {.text = "2GB", .ok = true, .bytes = 2147483648LL}, {.text = "1.5MB", .ok = false, .bytes = 0},
        {.text = "KB", .ok = false, .bytes = 0},     {.text = "3 TB", .ok = false, .bytes = 0},
    };
    for (const Case& c : cases) {
        int64_t bytes = -1;
        EXPECT_EQ(parseSizeArgument(c.text, bytes), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        }
    }
    SearchRequest r;
    r.DateFrom = 5;
    r.DateTo = 3;
    r.SizeMin = 9;
    r.SizeMax = 1;
    r.putRangesInOrder();
    EXPECT_EQ(r.DateFrom, 3);
    EXPECT_EQ(r.SizeMax, 9);
}

}  // namespace
}  // namespace mrv
