// The name pass over a mapped entry list - split between threads, skipping
// the lines that cannot hold a query's plain text, or reading only those a
// copy of the names points to - finds exactly the lines the filter accepts
// when it is asked line by line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <set>

#include "core/Checksum.h"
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
                          // a byte that was not UTF-8, surrogates alone, controls
                          u"caf\xDCE9", u"\xD83D" u"caf", u"\xDC00" u"x", u"CAF\u00c9", u"tab\tline"};
    std::mt19937 random(99);  // fixed: the same list every run
    // Written as a list from elsewhere may be: LF, CR or CRLF line ends, and
    // a few lines that are no entry.
    Text text = u"\xFEFFMorvane v5.0.0.4 - Database\r\n";
    FolderTable folders;
    for (int f = 0; f < 2000; ++f) folders.add(folderNumberText(f), u"/d" + numberText(f) + u"/");
    std::vector<Text> entries;
    for (int i = 0; i < 70000; ++i) {
        Text name = words[random() % std::size(words)] + u" " + words[random() % std::size(words)];
        Text line;
        if (random() % 97 == 0) {
            line = u"no entry " + name;
        } else {
            // A few lines of folders the table does not know.
            appendIndexLine(line, folderNumberText(random() % 2010), name, random() % 5 == 0, random() % 1000,
                            1700000000);
        }
        text += line;
        text += std::array<const char16_t*, 3>{u"\n", u"\r", u"\r\n"}[random() % 3];
        entries.push_back(line);
    }
    test::TempDir dir;
    test::writeFile(dir / "list.dbt", std::string(reinterpret_cast<const char*>(text.data()), 2 * text.size()));
    std::shared_ptr<const MappedFile> file;
    ASSERT_TRUE(MappedFile::open(dir / "list.dbt", file));
    // The folder table as an index run leaves it too: looked up in its text
    // from both threads, its lines found once a folder is not there.
    Lines folderLines;
    for (size_t f = 0; f < folders.size(); ++f) folderLines.push_back(Text(folders.numberAt(f)) + u"/" + Text(folders.pathAt(f)));
    test::writeFile(dir / "list.prt", encodeUtf16Lines(folderLines));

    // The ways of reading: the list itself; a copy of its names made by
    // the search, and the copy it saved; each also cut into small pieces,
    // so that the pieces' edges (two threads, stretches, reads of the list)
    // fall all over this small list.
    const std::string cachePath = dir / "cache/names/list.names";
    NameCacheUse small;
    small.path = cachePath;
    small.fromBytes = 0;
    small.cuts = {.bytesPerThread = 1000, .stretchBytes = 333};
    small.readUnits = 4099;
    NameCacheUse whole = small;
    whole.cuts = {};
    whole.readUnits = NameCacheUse().readUnits;
    const struct {
        const char* name;
        NameCacheUse use;
        bool fresh;  // the copy is removed first
    } ways[] = {{"list", {}, false},          {"made, whole", whole, true}, {"saved, whole", whole, false},
                {"made, cut", small, true},   {"saved, cut", small, false}};

    const struct {
        const char* query;
        bool caseSensitive;
    } queries[] = {{"pizza", false}, {"PIZZA", true}, {"kelvin", false}, {"istanbul", false}, {"\u00e9t\u00e9", false},
                   {"*.pdf", false}, {"pizza / data", false}, {"x <d1>", false}, {"\U0001F3B5", false},
                   {"*", false}, {"zzz", false}, {"caf", false}, {"CAF", true}, {"caf / kelvin", false},
                   {"\u00c9t\u00c9", true}, {"b\tl", false}, {"a", false}};
    for (const auto& q : queries) {
        SearchRequest request;
        request.QueryText = fromUtf8(q.query);
        request.CaseSensitive = q.caseSensitive;
        const EntryFilter filter(request, EntryDateLayout::WallClockSeconds);
        EntryFilter::Scratch scratch;
        std::vector<Text> expected;  // in the order of the list
        int64_t withoutFolder = 0;
        for (const Text& e : entries) {
            const EntryFilter::Verdict v = filter.test(e, folders, scratch);
            if (v == EntryFilter::Verdict::Accepted) expected.push_back(e);
            withoutFolder += v == EntryFilter::Verdict::WithoutFolder;
        }
        FolderTable mapped;
        ASSERT_TRUE(readFolderTable(dir / "list.prt", mapped).ok());
        for (const auto& way : ways) {
            if (way.fresh) ::unlink(cachePath.c_str());
            for (const FolderTable* table : {&folders, &mapped}) {
                std::atomic<bool> stop{false};
                EntryListScan scan;
                scanEntryList(file, request, *table, stop, scan, way.use);
                std::vector<Text> found;
                for (size_t i = 0; i < scan.matches.size(); ++i) found.emplace_back(scan.matches[i]);
                EXPECT_EQ(found, expected) << q.query << ", " << way.name;
                EXPECT_EQ(scan.withoutFolder, withoutFolder) << q.query << ", " << way.name;
            }
        }
    }
    // Every query but "*" needs plain text, so the copy was made and saved.
    NameCache saved;
    EXPECT_TRUE(NameCache::load(cachePath, file->identity(), saved));
    const auto noEntry = std::count_if(entries.begin(), entries.end(), [](const Text& e) { return e.starts_with(u"no"); });
    EXPECT_EQ(saved.nameCount(), entries.size() - static_cast<size_t>(noEntry));
}

// What a search finds through a copy of the names is what the list holds
// now, whatever became of the copy: made from the list the file was before,
// cut short, overwritten, made by other Unicode tables, or lying about where
// the names and lines are (then rows may be missed, but none is made up,
// doubled or out of order, and nothing outside the copy is read).
TEST(EntryListScan, CopyOfTheNamesThatNoLongerFitsIsNeverBelieved) {
    test::TempDir dir;
    const std::string list = dir / "list.dbt", cachePath = dir / "cache/names/list.names";
    FolderTable folders;
    folders.add(folderNumberText(0), u"/d/");
    auto listText = [&](std::initializer_list<const char16_t*> names) {
        Lines lines{u"Morvane v5.0.0.4 - Database"};
        for (const char16_t* n : names) {
            Text line;
            appendIndexLine(line, folderNumberText(0), n, false, 10, 1700000000);
            lines.push_back(line);
        }
        return encodeUtf16Lines(lines);
    };
    auto writeList = [&](std::initializer_list<const char16_t*> names) {
        // Replaced as an index run replaces it: a new file renamed over the old.
        test::writeFile(list + ".new", listText(names));
        ASSERT_EQ(::rename((list + ".new").c_str(), list.c_str()), 0);
    };
    // The names of the rows found, in their order.
    auto found = [&](const char* query, NameCache::Cuts cuts = {}) {
        std::shared_ptr<const MappedFile> file;
        EXPECT_TRUE(MappedFile::open(list, file));
        SearchRequest request;
        request.QueryText = fromUtf8(query);
        std::atomic<bool> stop{false};
        EntryListScan scan;
        NameCacheUse use;
        use.path = cachePath;
        use.fromBytes = 0;
        use.cuts = cuts;
        scanEntryList(file, request, folders, stop, scan, use);
        std::vector<Text> names;
        for (size_t i = 0; i < scan.matches.size(); ++i) {
            IndexLineFields f;
            EXPECT_TRUE(IndexLineView(scan.matches[i]).fields(f));
            names.emplace_back(f.name);
        }
        return names;
    };
    using Names = std::vector<Text>;
    writeList({u"pizza one", u"salad", u"Pizza two"});
    EXPECT_EQ(found("pizza"), (Names{u"pizza one", u"Pizza two"}));
    writeList({u"salad", u"pizza three", u"pasta"});  // the copy still describes the old list
    EXPECT_EQ(found("pizza"), (Names{u"pizza three"}));
    EXPECT_EQ(found("pasta"), (Names{u"pasta"}));

    // Changed in place, to the same size, by some other program.
    struct stat before {};
    ASSERT_EQ(::stat(list.c_str(), &before), 0);
    test::writeFile(list, listText({u"salad", u"pasta three", u"pizza"}));
    const timespec times[2] = {{0, UTIME_OMIT}, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, list.c_str(), times, 0), 0);  // a later time, even within one clock tick
    EXPECT_EQ(found("pizza"), (Names{u"pizza"}));

    const std::string good = test::readFile(cachePath);
    constexpr size_t kCountAt = 48, kCaseRulesAt = 72, kCrcAt = 80, kArraysAt = 88;
    uint64_t count = 0;
    std::memcpy(&count, good.data() + kCountAt, sizeof count);
    ASSERT_EQ(count, 3u);
    // A copy whose names were edited in place (same size; its times could be
    // restored as well): only its checksum tells.
    auto edited = [&] {
        std::string bytes = good;
        const size_t at = bytes.rfind("pizza");
        bytes[at + 4] = 'o';
        return bytes;
    };
    auto withCaseRules = [&](uint64_t rules) {
        std::string bytes = good;
        std::memcpy(bytes.data() + kCaseRulesAt, &rules, sizeof rules);
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 1)},
        {"zeros", std::string(good.size(), '\0')},
        {"garbage", std::string(good.size(), 'x')},
        {"other Unicode tables", withCaseRules(lowerCaseFingerprint() + 1)},
        {"a name edited in place", edited()},
    };
    for (const auto& d : damaged) {
        test::writeFile(cachePath, d.bytes);
        test::writeFile(cachePath + ".tmp123456", "what a killed search left");
        EXPECT_EQ(found("pizza"), (Names{u"pizza"})) << d.what;
        // ... and it was made again, and what a killed writer left is gone.
        EXPECT_EQ(test::readFile(cachePath), good) << d.what;
        EXPECT_FALSE(fileExists(cachePath + ".tmp123456")) << d.what;
    }

    // Copies with a sound frame whose line or name starts lie.
    uint32_t starts[3], nameStarts[4];
    std::memcpy(starts, good.data() + kArraysAt, sizeof starts);
    std::memcpy(nameStarts, good.data() + kArraysAt + sizeof starts, sizeof nameStarts);
    // Made to pass every check, the checksum too: the scan itself must hold.
    auto lying = [&](std::array<uint32_t, 3> lines, std::array<uint32_t, 4> names) {
        std::string bytes = good;
        std::memcpy(bytes.data() + kArraysAt, lines.data(), sizeof starts);
        std::memcpy(bytes.data() + kArraysAt + sizeof starts, names.data(), sizeof nameStarts);
        const uint32_t crc = crc32Of(bytes.data() + kCrcAt + 8, bytes.size() - kCrcAt - 8);
        std::memcpy(bytes.data() + kCrcAt, &crc, sizeof crc);
        return bytes;
    };
    const uint32_t far = 0xFFFFFF00u;
    const std::array<uint32_t, 4> trueNames{nameStarts[0], nameStarts[1], nameStarts[2], nameStarts[3]};
    const std::array<uint32_t, 3> trueLines{starts[0], starts[1], starts[2]};
    const struct {
        const char* what;
        std::string bytes;
    } lies[] = {
        // Into the middle of lines: nothing made of their rest.
        {"lines off by one", lying({starts[0] + 1, starts[1] + 1, starts[2] + 1}, trueNames)},
        // Every name says it is the last line, or the lines run backwards:
        // each row once, in order.
        {"lines doubled", lying({starts[2], starts[2], starts[2]}, trueNames)},
        {"lines falling", lying({starts[2], starts[1], starts[0]}, trueNames)},
        // Names far past the copy, on two threads.
        {"names far out", lying(trueLines, {0, far, far, nameStarts[3]})},
        {"names falling", lying(trueLines, {0, nameStarts[3], 1, nameStarts[3]})},
    };
    for (const auto& l : lies) {
        test::writeFile(cachePath, l.bytes);
        const NameCache::Cuts tiny{.bytesPerThread = 1, .stretchBytes = 2};
        for (const NameCache::Cuts cuts : {NameCache::Cuts{}, tiny}) {
            // Rows it names are real, once each and in the list's order:
            // what the list gives with some left out.
            const Names all{u"salad", u"pasta three", u"pizza"};
            const Names rows = found("a", cuts);
            std::vector<ptrdiff_t> at;
            for (const Text& row : rows) at.push_back(std::find(all.begin(), all.end(), row) - all.begin());
            const bool real = std::all_of(at.begin(), at.end(), [&](ptrdiff_t p) { return p < std::ssize(all); });
            const bool inOrder = std::adjacent_find(at.begin(), at.end(), std::greater_equal<>()) == at.end();
            EXPECT_TRUE(real && inOrder) << l.what << ": " << rows.size() << " rows";
            // A text no name holds is looked for up to the end the copy
            // claims, and no further than its names.
            EXPECT_EQ(found("qqq", cuts), Names{}) << l.what;
        }
    }

    // A cache folder that cannot be made costs only the time, and no copy
    // is made just to be thrown away.
    ::unlink(cachePath.c_str());
    ::rmdir((dir / "cache/names").c_str());
    ::rmdir((dir / "cache").c_str());
    test::writeFile(dir / "cache", "a file where the folder would be");
    EXPECT_EQ(found("pizza"), (Names{u"pizza"}));
}

}  // namespace
}  // namespace mrv
