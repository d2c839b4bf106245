// The name pass over a mapped entry list - split between threads, skipping
// the lines that cannot hold a query's plain text - finds exactly the lines
// the filter accepts when it is asked line by line.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/MappedFile.h"
#include "core/TextFile.h"
#include "indexing/IndexEntry.h"
#include "search/EntryFilter.h"
#include "search/EntryListScan.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

TEST(EntryListScan, FindsWhatTheFilterAcceptsLineByLine) {
    // Words in every case, with the units that lower-case into ASCII from
    // elsewhere (Kelvin sign, dotted I) and accented ones.
    const Text words[] = {u"pizza", u"PIZZA", u"Pizza", u"pi\u017a", u"\u212aelvin", u"kelvin", u"\u0130stanbul",
                          u"istanbul", u"\u00c9T\u00c9", u"\u00e9t\u00e9", u"report", u"data", u"a.pdf", u"B.PDF",
                          u"\U0001F3B5", u"\u5199\u771f", u"x", u"plain"};
    std::mt19937 random(99);  // fixed: the same list every run
    Lines lines{u"Morvane v5.0.0.4 - Database"};
    FolderTable folders;
    for (int f = 0; f < 2000; ++f) folders.add(folderNumberText(f), u"/d" + numberText(f) + u"/");
    std::vector<Text> entries;
    for (int i = 0; i < 70000; ++i) {
        Text name = words[random() % std::size(words)] + u" " + words[random() % std::size(words)];
        Text line;
        // A few lines of folders the table does not know.
        appendIndexLine(line, folderNumberText(random() % 2010), name, random() % 5 == 0, random() % 1000, 1700000000);
        lines.push_back(line);
        entries.push_back(line);
    }
    test::TempDir dir;
    test::writeFile(dir / "list.dbt", encodeUtf16Lines(lines));
    std::shared_ptr<const MappedFile> file;
    ASSERT_TRUE(MappedFile::open(dir / "list.dbt", file));
    // The folder table as an index run leaves it too: looked up in its text
    // from both threads, its lines found once a folder is not there.
    Lines folderLines;
    for (size_t f = 0; f < folders.size(); ++f) folderLines.push_back(Text(folders.numberAt(f)) + u"/" + Text(folders.pathAt(f)));
    test::writeFile(dir / "list.prt", encodeUtf16Lines(folderLines));

    const struct {
        const char* query;
        bool caseSensitive;
    } queries[] = {{"pizza", false}, {"PIZZA", true}, {"kelvin", false}, {"istanbul", false}, {"\u00e9t\u00e9", false},
                   {"*.pdf", false}, {"pizza / data", false}, {"x <d1>", false}, {"\U0001F3B5", false},
                   {"*", false}, {"zzz", false}};
    for (const auto& q : queries) {
        SearchRequest request;
        request.QueryText = fromUtf8(q.query);
        request.CaseSensitive = q.caseSensitive;
        const EntryFilter filter(request, EntryDateLayout::WallClockSeconds);
        EntryFilter::Scratch scratch;
        std::multiset<Text> expected;
        int64_t withoutFolder = 0;
        for (const Text& e : entries) {
            const EntryFilter::Verdict v = filter.test(e, folders, scratch);
            if (v == EntryFilter::Verdict::Accepted) expected.insert(e);
            withoutFolder += v == EntryFilter::Verdict::WithoutFolder;
        }
        FolderTable mapped;
        ASSERT_TRUE(readFolderTable(dir / "list.prt", mapped).ok());
        for (const FolderTable* table : {&folders, &mapped}) {
            std::atomic<bool> stop{false};
            EntryListScan scan;
            scanEntryList(file, request, *table, stop, scan);
            std::multiset<Text> found;
            for (size_t i = 0; i < scan.matches.size(); ++i) found.emplace(scan.matches[i]);
            EXPECT_EQ(found, expected) << q.query;
            EXPECT_EQ(scan.withoutFolder, withoutFolder) << q.query;
        }
    }
}

}  // namespace
}  // namespace mrv
