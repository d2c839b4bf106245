// The name pass over a mapped entry list - split between threads, skipping
// the lines that cannot hold a query's plain text, or reading only those a
// copy of the names points to - finds exactly the lines the filter accepts
// when it is asked line by line.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

#include "core/MappedFile.h"
#include "core/TextFile.h"
#include "indexing/IndexEntry.h"
#include "search/EntryFilter.h"
#include "search/EntryListScan.h"
#include "search/NameCache.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

TEST(EntryListScan, FindsWhatTheFilterAcceptsLineByLine) {
    // Words in every case, with the units that lower-case into ASCII from
    // elsewhere (Kelvin sign, dotted I) and accented ones.
    const Text words[] = {u"pizza", u"PIZZA", u"Pizza", u"pi\u017a", u"\u212aelvin", u"kelvin", u"\u0130stanbul",
                          u"istanbul", u"\u00c9T\u00c9", u"\u00e9t\u00e9", u"report", u"data", u"a.pdf", u"B.PDF",
                          u"\U0001F3B5", u"\u5199\u771f", u"x", u"plain",
                          // a byte that was not UTF-8, a surrogate alone, controls
                          u"caf\xDCE9", u"\xD83D" u"caf", u"CAF\u00c9", u"tab\tline"};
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
                   {"*", false}, {"zzz", false}, {"caf", false}, {"CAF", true}, {"*caf*|*kelvin*", false},
                   {"\u00c9t\u00c9", true}, {"b\tl", false}};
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
        // Without a copy of the names; with one made by this search; with
        // the one it saved.
        const std::string cachePath = dir / "cache/names/list.names";
        for (const int mode : {0, 1, 2}) {
            if (mode == 1) ::unlink(cachePath.c_str());
            const NameCacheUse cache{mode == 0 ? std::string() : cachePath, 0};
            for (const FolderTable* table : {&folders, &mapped}) {
                std::atomic<bool> stop{false};
                EntryListScan scan;
                scanEntryList(file, request, *table, stop, scan, cache);
                std::multiset<Text> found;
                for (size_t i = 0; i < scan.matches.size(); ++i) found.emplace(scan.matches[i]);
                EXPECT_EQ(found, expected) << q.query << " mode " << mode;
                EXPECT_EQ(scan.withoutFolder, withoutFolder) << q.query << " mode " << mode;
            }
        }
    }
    // Every query but "*" needs plain text, so the copy was made and saved.
    NameCache saved;
    EXPECT_TRUE(NameCache::load(dir / "cache/names/list.names", file->identity(), saved));
    EXPECT_EQ(saved.nameCount(), entries.size());
}

// What a search finds through a copy of the names is what the list holds
// now, whatever became of the copy: made from the list the file was before,
// cut short, overwritten, or lying about where the lines are.
TEST(EntryListScan, CopyOfTheNamesThatNoLongerFitsIsNeverBelieved) {
    test::TempDir dir;
    const std::string list = dir / "list.dbt", cachePath = dir / "cache/names/list.names";
    FolderTable folders;
    folders.add(folderNumberText(0), u"/d/");
    auto writeList = [&](std::initializer_list<const char16_t*> names) {
        Lines lines{u"Morvane v5.0.0.4 - Database"};
        for (const char16_t* n : names) {
            Text line;
            appendIndexLine(line, folderNumberText(0), n, false, 10, 1700000000);
            lines.push_back(line);
        }
        // Replaced as an index run replaces it: a new file renamed over the old.
        test::writeFile(list + ".new", encodeUtf16Lines(lines));
        ASSERT_EQ(::rename((list + ".new").c_str(), list.c_str()), 0);
    };
    auto namesFound = [&](const char* query) {
        std::shared_ptr<const MappedFile> file;
        EXPECT_TRUE(MappedFile::open(list, file));
        SearchRequest request;
        request.QueryText = fromUtf8(query);
        std::atomic<bool> stop{false};
        EntryListScan scan;
        scanEntryList(file, request, folders, stop, scan, {cachePath, 0});
        std::set<Text> names;
        for (size_t i = 0; i < scan.matches.size(); ++i) {
            IndexLineFields f;
            EXPECT_TRUE(splitIndexLine(scan.matches[i], f));
            names.emplace(f.name);
        }
        return names;
    };
    using Names = std::set<Text>;
    writeList({u"pizza one", u"salad", u"Pizza two"});
    EXPECT_EQ(namesFound("pizza"), (Names{u"pizza one", u"Pizza two"}));
    writeList({u"salad", u"pizza three", u"pasta"});  // the copy still describes the old list
    EXPECT_EQ(namesFound("pizza"), (Names{u"pizza three"}));
    EXPECT_EQ(namesFound("pasta"), (Names{u"pasta"}));

    const std::string good = test::readFile(cachePath);
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 1)},
        {"zeros", std::string(good.size(), '\0')},
        {"garbage", std::string(good.size(), 'x')},
    };
    for (const auto& d : damaged) {
        test::writeFile(cachePath, d.bytes);
        test::writeFile(cachePath + ".tmp123456", "what a killed search left");
        EXPECT_EQ(namesFound("pizza"), (Names{u"pizza three"})) << d.what;
        // ... and it was made again, and what a killed writer left is gone.
        EXPECT_EQ(test::readFile(cachePath), good) << d.what;
        EXPECT_FALSE(fileExists(cachePath + ".tmp123456")) << d.what;
    }

    // A copy whose line starts are off by one (its identity and ends intact)
    // makes no row out of the middle of a line.
    std::string lying = good;
    uint64_t count = 0;
    std::memcpy(&count, lying.data() + 48, sizeof count);
    for (uint64_t k = 0; k < count; ++k) {
        uint32_t start = 0;
        std::memcpy(&start, lying.data() + 80 + 4 * k, sizeof start);
        ++start;
        std::memcpy(lying.data() + 80 + 4 * k, &start, sizeof start);
    }
    test::writeFile(cachePath, lying);
    EXPECT_EQ(namesFound("pizza"), Names{});

    // A cache folder that cannot be made costs only the time.
    ::unlink(cachePath.c_str());
    ::rmdir((dir / "cache/names").c_str());
    ::rmdir((dir / "cache").c_str());
    test::writeFile(dir / "cache", "a file where the folder would be");
    EXPECT_EQ(namesFound("pizza"), (Names{u"pizza three"}));
}

}  // namespace
}  // namespace mrv
