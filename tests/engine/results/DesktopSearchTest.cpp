// The desktop's search: the name query over index files written here, the
// best few hits in the desktop's order, and narrowing an answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/DateTime.h"
#include "results/DesktopSearch.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

std::string utf16Lines(const std::vector<std::string>& lines) {
    std::string out("\xFF\xFE");
    for (const std::string& l : lines) out += test::utf16le(l) + test::utf16le("\r\n");
    return out;
}

int64_t day(int d) { return wallClockSeconds(dateTimeFromCivil(CivilTime{2024, 3, d, 12, 0, 0, 0})); }

std::string entry(const char* folder, const char* name, char kind, int date) {
    return std::string(folder) + "/" + name + "/" + kind + "/10/" + std::to_string(day(date));
}

std::vector<std::string> namesOf(const std::vector<DesktopHit>& hits) {
    std::vector<std::string> out;
    for (const DesktopHit& h : hits) out.push_back(toUtf8(h.Name));
    return out;
}

class DesktopSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        paths = AppPaths::forFolder(dir.path());
        test::makeDirs(paths.databases);
        // Two databases: the ranking runs over both, not one after the other.
        // A line twice (a list not written by an index run) is one hit.
        write("aaaaaaaaaaaaa",
              {entry("0000000", "old report.txt", 'a', 9), entry("0000000", "reports-2023.txt", 'a', 2),
               entry("0000001", "report.pdf", 'a', 1), entry("0000001", "summary.txt", 'a', 20),
               entry("0000001", "report.pdf", 'a', 1)},
              {"0000000//home/ann/", "0000001//home/ann/archive/"});
        write("bbbbbbbbbbbbb",
              {entry("0000000", "Report", 'f', 5), entry("0000000", "annual_report.doc", 'a', 15),
               entry("0000000", "Reportage.odt", 'a', 3)},
              {"0000000//media/photos2/"});
    }
    void write(const std::string& realName, const std::vector<std::string>& entries,
               const std::vector<std::string>& folders) {
        std::vector<std::string> all{"Morvane v5.0.0.4 - Database"};
        all.insert(all.end(), entries.begin(), entries.end());
        test::writeFile(paths.databases + realName + ".dbt", utf16Lines(all));
        test::writeFile(paths.databases + realName + ".prt", utf16Lines(folders));
    }
    DesktopSearchResult find(std::vector<Text> terms, size_t limit = 20) {
        return searchForDesktop(paths, databases, terms, limit);
    }

    test::TempDir dir;
    AppPaths paths;
    std::vector<SearchDatabase> databases{{u"Home", u"aaaaaaaaaaaaa"}, {u"Photos", u"bbbbbbbbbbbbb"}};
};

TEST_F(DesktopSearchTest, WholeNamesThenPrefixesThenInnerHitsEachNewestFirst) {
    const DesktopSearchResult r = find({u"REPORT"});
    EXPECT_TRUE(r.Errors.empty());
    EXPECT_EQ(namesOf(r.Hits), (std::vector<std::string>{"Report", "report.pdf", "Reportage.odt", "reports-2023.txt",
                                                         "annual_report.doc", "old report.txt"}));
    ASSERT_FALSE(r.Hits.empty());
    const DesktopHit& folder = r.Hits[0];
    EXPECT_TRUE(folder.IsFolder);
    EXPECT_EQ(folder.path(), "/media/photos2/Report");
    EXPECT_EQ(folder.Database, u"Photos");
    EXPECT_EQ(folder.RealName, u"bbbbbbbbbbbbb");
    EXPECT_FALSE(r.Hits[1].IsFolder);
    EXPECT_EQ(r.Hits[1].path(), "/home/ann/archive/report.pdf");

    // The limit keeps the best, not the first found.
    EXPECT_EQ(namesOf(find({u"report"}, 2).Hits), (std::vector<std::string>{"Report", "report.pdf"}));
}

TEST_F(DesktopSearchTest, TermsAreTheNameQuery) {
    struct Case {
        const char* name;
        std::vector<Text> terms;
        std::vector<std::string> hits;
    };
    const Case cases[] = {
        {.name = "every term must hold", .terms = {u"report", u"2023"}, .hits = {"reports-2023.txt"}},
        {.name = "wildcards take the whole name", .terms = {u"*.pdf"}, .hits = {"report.pdf"}},
        {.name = "a path word", .terms = {u"report", u"<archive>"}, .hits = {"report.pdf"}},
        {.name = "alternatives", .terms = {u"summary", u"/", u"*.odt"}, .hits = {"summary.txt", "Reportage.odt"}},
        // From the desktop's box an empty query is a pause, not "list all".
        {.name = "no terms", .terms = {}, .hits = {}},
        {.name = "blank terms", .terms = {u" ", u""}, .hits = {}},
    };
    for (const Case& c : cases) EXPECT_EQ(namesOf(find(c.terms).Hits), c.hits) << c.name;
}

TEST_F(DesktopSearchTest, NarrowingTestsTheKeptHitsAndRanksThemAnew) {
    const std::vector<DesktopHit> previous = find({u"rep"}).Hits;
    ASSERT_EQ(previous.size(), 6u);
    // Written to disk after the first answer: narrowing must not see it.
    write("aaaaaaaaaaaaa", {entry("0000000", "report", 'a', 30)}, {"0000000//home/ann/"});
    EXPECT_EQ(namesOf(narrowDesktopHits(previous, {u"report"})),
              (std::vector<std::string>{"Report", "report.pdf", "Reportage.odt", "reports-2023.txt",
                                        "annual_report.doc", "old report.txt"}));
    EXPECT_EQ(namesOf(narrowDesktopHits(previous, {u"rep", u"<photos2>"})),
              (std::vector<std::string>{"Report", "Reportage.odt", "annual_report.doc"}));
    EXPECT_TRUE(narrowDesktopHits(previous, {u"pizza"}).empty());
}

// A long-lived searcher keeps the databases open: searched again from what
// it keeps while the files are the same, opened anew once they change.
TEST_F(DesktopSearchTest, KeptDatabasesAreOpenedAgainOnceTheirFilesChange) {
    OpenedDatabases kept;
    const auto search = [&](Text term) { return namesOf(searchForDesktop(paths, databases, {term}, 20, &kept).Hits); };
    EXPECT_EQ(search(u"summary"), (std::vector<std::string>{"summary.txt"}));
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(search(u"report"), (std::vector<std::string>{"Report", "report.pdf", "Reportage.odt", "reports-2023.txt",
                                                          "annual_report.doc", "old report.txt"}));
    write("aaaaaaaaaaaaa", {entry("0000000", "summary 2024.txt", 'a', 30)}, {"0000000//home/ann/2024/"});
    EXPECT_EQ(search(u"summary"), (std::vector<std::string>{"summary 2024.txt"}));
    const DesktopSearchResult r = searchForDesktop(paths, databases, {u"2024"}, 20, &kept);
    ASSERT_EQ(r.Hits.size(), 1u);
    EXPECT_EQ(r.Hits[0].path(), "/home/ann/2024/summary 2024.txt");
}

// A term that most names hold: the best are kept across the whole list,
// which is ranked in parts, and a line the list holds twice is one hit.
TEST_F(DesktopSearchTest, TheBestOfAListOfManyMatches) {
    std::vector<std::string> entries;
    for (int i = 0; i < 50000; ++i)
        entries.push_back("0000000/note " + std::to_string(i) + ".txt/a/1/" + std::to_string(day(1) + i % 1000));
    entries[10] = entry("0000000", "note", 'a', 20);       // whole name, early in the list
    entries[49000] = entry("0000000", "notes", 'a', 25);   // prefix, newest, late in the list
    entries[49001] = entries[49000];
    entries[30000] = entry("0000000", "old notes", 'a', 28);  // inner: newer, still after the prefixes
    write("aaaaaaaaaaaaa", entries, {"0000000//home/ann/"});
    databases = {{u"Home", u"aaaaaaaaaaaaa"}};
    EXPECT_EQ(namesOf(find({u"NOTE"}, 4).Hits),
              (std::vector<std::string>{"note", "notes", "note 10999.txt", "note 11999.txt"}));
}

// The best are picked while the list is scanned, on several threads, from
// a list long enough to be searched through its copy of the names: the
// answer must be the best of every match as a whole ranking orders them.
// Dates take three values, so ties are settled by name and folder; a
// quarter of the lines, of every rank, have no folder and are never shown.
// At the end, thirty whole names of one date in thirty folders, the last
// folder first: only the folders tell which twenty come first.
TEST_F(DesktopSearchTest, PickedWhileScanningIsTheBestOfEveryMatch) {
    std::vector<std::string> entries;
    std::vector<DesktopHit> every;
    std::vector<std::string> folders{"0000000//home/ann/", "0000001//home/ann/b/", "0000002//home/ann/a/"};
    const auto add = [&](const std::string& number, const std::string& name, int date) {
        entries.push_back(entry(number.c_str(), name.c_str(), 'a', date));
        const auto folder = std::find_if(folders.begin(), folders.end(),
                                         [&](const std::string& f) { return f.starts_with(number + "/"); });
        if (folder == folders.end()) return;
        DesktopHit h;
        h.Name = fromUtf8(name);
        h.Folder = fromUtf8(folder->substr(8));
        dateTimeOfIndexDate(day(date), EntryDateLayout::WallClockSeconds, h.Date);
        h.Rank = desktopNameRank(h.Name, {u"note"});
        every.push_back(h);
    };
    for (int i = 4; i < 34; ++i) folders.push_back("00000" + std::to_string(i + 10) + "//home/ann/t" + std::to_string(i + 10) + "/");
    for (int i = 0; i < 60000; ++i) {
        const std::string number = "000000" + std::to_string(i % 4);  // 0000003: no such folder
        std::string name = i % 5 == 0 ? "notes " + std::to_string(i % 17) : "my note " + std::to_string(i % 23);
        if (i % 9973 == 0) name = "note";
        add(number, name, 1 + (i * 7) % 3);
        // Entries twice, in another thread's part: one hit, with the newer
        // date, whichever part's picks come first (firsts at i = 5, of
        // date 3, and i = 40, of date 2).
        if (i == 59999) {
            add("0000001", "notes 5", 4);
            add("0000000", "notes 6", 1);
        }
    }
    for (int i = 33; i >= 4; --i) add("00000" + std::to_string(i + 10), "Note", 4);
    write("aaaaaaaaaaaaa", entries, folders);
    databases = {{u"Home", u"aaaaaaaaaaaaa"}};
    // An entry of one name and folder is one hit, with its best date.
    std::stable_sort(every.begin(), every.end(), desktopHitBefore);
    std::set<Text> seen;
    std::erase_if(every, [&](const DesktopHit& h) { return !seen.insert(h.Folder + h.Name).second; });
    for (size_t limit : {size_t{1}, size_t{20}, size_t{60}}) {
        const DesktopSearchResult r = find({u"Note"}, limit);
        std::vector<std::string> got, want;
        for (const DesktopHit& h : r.Hits) got.push_back(toUtf8(h.Folder + h.Name));
        for (size_t i = 0; i < limit; ++i) want.push_back(toUtf8(every[i].Folder + every[i].Name));
        EXPECT_EQ(got, want) << "limit " << limit;
    }
}

TEST(DesktopNameRank, ClassesOfAName) {
    struct Case {
        const char16_t* name;
        std::vector<Text> terms;
        int rank;
    };
    const Case cases[] = {
        {u"Report", {u"report"}, 0},          {u"report.PDF", {u"REPORT"}, 0},
        {u"archive.tar.gz", {u"archive.tar"}, 0}, {u"reports", {u"report"}, 1},
        {u"old report", {u"report"}, 2},      {u"old report", {u"old", u"report"}, 1},
        {u".bashrc", {u".bashrc"}, 0},        {u"Ärger.txt", {u"ä"}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(desktopNameRank(c.name, c.terms), c.rank) << toUtf8(c.name);
}

}  // namespace
}  // namespace mrv
