#include "indexing/IndexEntry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/TextFile.h"
#include "indexing/FolderTable.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

TEST(IndexEntryLine, FormatsAndParsesBack) {
    struct Case {
        const char* name;
        IndexEntry entry;
        const char16_t* line;
    } cases[] = {
        {.name = "file", .entry = {.folder = 12, .name = u"report.pdf", .isFolder = false, .size = 100, .date = 1700000000},
         .line = u"0000012/report.pdf/a/100/1700000000"},
        {.name = "folder", .entry = {.folder = 0, .name = u".config", .isFolder = true, .size = 0, .date = -5},
         .line = u"0000000/.config/f/0/-5"},
        {.name = "eight digits", .entry = {.folder = 12345678, .name = u"x", .isFolder = false, .size = 9223372036854775807, .date = 0},
         .line = u"12345678/x/a/9223372036854775807/0"},
        {.name = "surrogate pair", .entry = {.folder = 7, .name = u"\U0001F600.txt", .isFolder = false, .size = 1, .date = 1},
         .line = u"0000007/\xD83D\xDE00.txt/a/1/1"},
        {.name = "undecodable byte", .entry = {.folder = 7, .name = u"a\xDCFF", .isFolder = false, .size = 1, .date = 1},
         .line = u"0000007/a\xDCFF/a/1/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(indexLine(c.entry), Text(c.line));
        IndexEntry back;
        ASSERT_TRUE(parseIndexLine(c.line, back));
        EXPECT_EQ(back, c.entry);
    }
}

TEST(IndexEntryLine, FileSystemNamesRoundTripThroughTheLine) {
    // An emoji (4 UTF-8 bytes) and a byte that is not UTF-8 at all.
    std::string bytes = "caf\xC3\xA9 \xF0\x9F\x98\x80 \xFF\xFE.bin";
    IndexEntry e{.folder = 3, .name = fromFsName(bytes), .isFolder = false, .size = 5, .date = 6};
    IndexEntry back;
    ASSERT_TRUE(parseIndexLine(indexLine(e), back));
    EXPECT_EQ(toFsName(back.name), bytes);
    EXPECT_EQ(back.name.find(u'\xD83D'), 5u);  // stored as a surrogate pair
}

// Every reader of the lines goes through IndexLineView: which lines are
// entries, what their fields are, and which also parse as numbers.
TEST(IndexEntryLine, ViewReadsEntriesAndNothingOfDamagedLines) {
    struct Case {
        const char16_t* line;
        bool entry;
        const char16_t* number = u"";
        const char16_t* name = u"";
        char16_t kind = 0;
        const char16_t* size = u"";
        const char16_t* date = u"";
        bool parses = false;
    } cases[] = {
        {u"0000012/report.pdf/a/100/1700000000", true, u"0000012", u"report.pdf", u'a', u"100", u"1700000000", true},
        {u"12345678/d/f/0/-5", true, u"12345678", u"d", u'f', u"0", u"-5", true},
        // The fields need not be numbers to be an entry; they then do not parse.
        {u"0000001//f/x/y", true, u"0000001", u"", u'f', u"x", u"y"},
        {u"0000001/name/a/x/2", true, u"0000001", u"name", u'a', u"x", u"2"},
        {u"0000001/name/a/1/", true, u"0000001", u"name", u'a', u"1", u""},
        {u"0000001/name/a/1/2/3", true, u"0000001", u"name", u'a', u"1", u"2/3"},
        {u"x/name/a/1/2", true, u"x", u"name", u'a', u"1", u"2"},
        {u"0000001/name/a/1/99999999999999999999", true, u"0000001", u"name", u'a', u"1", u"99999999999999999999"},
        // Damaged: a field missing or a kind that is not one character.
        // "0000000/report" was read as "report" by the search and as the
        // whole line, a relative path, by the window.
        {u"0000000/report", false},
        {u"", false},
        {u"/", false},
        {u"//", false},
        {u"0000001", false},
        {u"0000001/name", false},
        {u"0000001/name/a", false},
        {u"0000001/name/a/", false},
        {u"0000001/name/a/1", false},
        {u"0000001/name/ab/1/2", false},
        {u"0000001/name//1/2", false},
        {u"0000001/dir/sub/report/a/1/2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.line));
        const IndexLineView view(c.line);
        TextView number = u"unset", name = u"unset";
        EXPECT_EQ(view.numberAndName(number, name), c.entry);
        IndexLineFields f;
        EXPECT_EQ(view.fields(f), c.entry);
        EXPECT_EQ(view.name(), c.entry ? TextView(c.name) : TextView());
        if (c.entry) {
            EXPECT_EQ(number, c.number);
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(f.folderNumber, c.number);
            EXPECT_EQ(f.name, c.name);
            EXPECT_EQ(f.kind, c.kind);
            EXPECT_EQ(f.isFolder(), c.kind == kFolderKind);
            EXPECT_EQ(f.sizeText, c.size);
            EXPECT_EQ(f.dateText, c.date);
        }
        IndexEntry e;
        EXPECT_EQ(parseIndexLine(c.line, e), c.parses);
    }
}

TEST(IndexEntryDate, RoundsHalfSecondsToEvenAndFallsBackToCreation) {
    struct Case {
        const char* name;
        int64_t writtenMs, createdMs, field;
    } cases[] = {
        {.name = "whole", .writtenMs = 1000, .createdMs = 0, .field = 1},
        {.name = "below half", .writtenMs = 2499, .createdMs = 0, .field = 2},
        {.name = "half to even down", .writtenMs = 2500, .createdMs = 0, .field = 2},
        {.name = "half to even up", .writtenMs = 3500, .createdMs = 0, .field = 4},
        {.name = "above half", .writtenMs = 2501, .createdMs = 0, .field = 3},
        {.name = "before 1970", .writtenMs = -1500, .createdMs = 0, .field = -2},
        {.name = "before 1970 half", .writtenMs = -2500, .createdMs = 0, .field = -2},
        {.name = "exactly zero takes creation", .writtenMs = 0, .createdMs = 86400000, .field = 86400},
        {.name = "rounds to zero takes creation", .writtenMs = 499, .createdMs = 7000, .field = 7},
        {.name = "half a second rounds to zero", .writtenMs = 500, .createdMs = 7000, .field = 7},
        {.name = "both zero", .writtenMs = 0, .createdMs = 0, .field = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(indexDateField(c.writtenMs, c.createdMs), c.field);
    }
}

TEST(IndexEntryDate, HeaderTellsTheLayout) {
    EXPECT_EQ(kEntryListHeader, u"Morvane v5.0.0.4 - Database");
    EXPECT_EQ(entryDateLayout(kEntryListHeader), EntryDateLayout::WallClockSeconds);
    EXPECT_EQ(entryDateLayout(u"\xFEFFMorvane v5.0.0.4 - Database"), EntryDateLayout::WallClockSeconds);
    EXPECT_EQ(entryDateLayout(u"Morvane v5.0.0.3 - Database"), EntryDateLayout::DosDateTime);
    EXPECT_EQ(entryDateLayout(u""), EntryDateLayout::DosDateTime);

    DateTime d = 0;
    ASSERT_TRUE(dateTimeOfIndexDate(86400, EntryDateLayout::WallClockSeconds, d));
    EXPECT_DOUBLE_EQ(d, 25570.0);
    // 2020-02-29 13:14:16 packed: (40<<25)|(2<<21)|(29<<16)|(13<<11)|(14<<5)|8
    int32_t dos = (40 << 25) | (2 << 21) | (29 << 16) | (13 << 11) | (14 << 5) | 8;
    ASSERT_TRUE(dateTimeOfIndexDate(dos, EntryDateLayout::DosDateTime, d));
    CivilTime c = civilFromDateTime(d);
    EXPECT_EQ(c.year, 2020);
    EXPECT_EQ(c.month, 2);
    EXPECT_EQ(c.day, 29);
    EXPECT_EQ(c.second, 16);
    EXPECT_FALSE(dateTimeOfIndexDate(0, EntryDateLayout::DosDateTime, d));
    EXPECT_FALSE(dateTimeOfIndexDate(int64_t{1} << 40, EntryDateLayout::DosDateTime, d));
}

TEST(FolderTableLines, FindsFoldersByTheExactNumberText) {
    Text line;
    appendFolderLine(line, 12, u"/home/ann/");
    EXPECT_EQ(line, u"0000012//home/ann/");
    appendFolderLine(line = u"", 10000000, u"/x/");
    EXPECT_EQ(line, u"10000000//x/");

    // The table as lines, and as the mapped file an index run writes: the
    // same answers either way.
    const Lines lines{u"0000000//", u"0000001//home/", u"no separator", u"0000002//home/ann/"};
    test::TempDir dir;
    test::writeFile(dir / "t.prt", encodeUtf16Lines(lines));
    FolderTable mapped;
    ASSERT_TRUE(readFolderTable(dir / "t.prt", mapped).ok());
    const auto path = [](const FolderTable& t, const char16_t* number) {
        TextView p;
        return t.find(number, p) ? Text(p) : Text(u"<none>");
    };
    for (const FolderTable& table : {folderTableFromLines(lines), mapped}) {
        ASSERT_EQ(table.size(), 3u);
        EXPECT_EQ(path(table, u"0000001"), u"/home/");
        EXPECT_EQ(path(table, u"0000002"), u"/home/ann/");
        EXPECT_EQ(path(table, u"1"), u"<none>");
        EXPECT_EQ(path(table, u"0000003"), u"<none>");
        EXPECT_EQ(path(table, u""), u"<none>");
        EXPECT_EQ(table.indexOf(u"0000002"), 2u);
    }
    // Lines added to a copy of a mapped table leave the original alone.
    FolderTable grown = mapped;
    grown.add(u"0000003", u"/srv/");
    EXPECT_EQ(path(grown, u"0000003"), u"/srv/");
    EXPECT_EQ(path(grown, u"0000001"), u"/home/");
    EXPECT_EQ(mapped.size(), 3u);

    // Numbers out of line order (written by hand or damaged): found by text,
    // the first of two equal numbers wins.
    FolderTable odd = folderTableFromLines({u"5//five/", u"0000000//zero/", u"5//again/"});
    EXPECT_EQ(path(odd, u"5"), u"/five/");
    EXPECT_EQ(path(odd, u"0000000"), u"/zero/");
    EXPECT_EQ(path(odd, u"0000005"), u"<none>");
}

// Tables read again are kept between reads; a table whose file was put in
// its place since, or written over, must answer from the new file, while a
// table read before keeps answering from the file it read.
TEST(FolderTableLines, AReadAfterTheFileChangedAnswersFromTheNewFile) {
    test::TempDir dir;
    const auto answer = [](const FolderTable& t) {
        TextView p;
        return t.find(u"0000001", p) ? Text(p) : Text(u"<none>");
    };
    const auto read = [&](const std::string& name) {
        FolderTable t;
        EXPECT_TRUE(readFolderTable(dir / name, t).ok());
        return t;
    };
    const auto table = [](const char16_t* second) { return encodeUtf16Lines({u"0000000//a/", second}); };
    test::writeFile(dir / "t.prt", table(u"0000001//old/"));
    const FolderTable before = read("t.prt");
    EXPECT_EQ(answer(read("t.prt")), u"/old/");

    // Renamed over it, as an index run does, with the same size.
    test::writeFile(dir / "new.prt", table(u"0000001//new/"));
    ASSERT_EQ(std::rename((dir / "new.prt").c_str(), (dir / "t.prt").c_str()), 0);
    EXPECT_EQ(answer(read("t.prt")), u"/new/");
    EXPECT_EQ(answer(before), u"/old/");

    // Written over in place, to another size.
    test::writeFile(dir / "t.prt", table(u"0000001//rewritten/"));
    EXPECT_EQ(answer(read("t.prt")), u"/rewritten/");

    // More tables than are kept, then the first again.
    for (int k = 0; k < 40; ++k)
        test::writeFile(dir / ("m" + std::to_string(k) + ".prt"),
                        table((u"0000001//m" + fromUtf8(std::to_string(k)) + u"/").c_str()));
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 40; ++k)
            EXPECT_EQ(answer(read("m" + std::to_string(k) + ".prt")), u"/m" + fromUtf8(std::to_string(k)) + u"/");

    // A deleted table is let go by the next read of another: its mapping
    // would hold the disk space.
    test::writeFile(dir / "gone.prt", table(u"0000001//gone/"));
    EXPECT_EQ(answer(read("gone.prt")), u"/gone/");
    ASSERT_EQ(std::remove((dir / "gone.prt").c_str()), 0);
    test::writeFile(dir / "other.prt", table(u"0000001//other/"));
    EXPECT_EQ(answer(read("other.prt")), u"/other/");
    std::ifstream maps("/proc/self/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_EQ(mapped.find(dir / "gone.prt"), std::string::npos);
}

// A mapped table answers lookups from its text until it finds its lines;
// both ways must give what a table built line by line gives.
TEST(FolderTableLines, MappedTablesAnswerAsTablesBuiltLineByLine) {
    test::TempDir dir;
    const auto mappedFrom = [&](const std::string& bytes) {
        test::writeFile(dir / "t.prt", bytes);
        FolderTable t;
        EXPECT_TRUE(readFolderTable(dir / "t.prt", t).ok());
        return t;
    };
    const auto answer = [](const FolderTable& t, TextView number) {
        TextView p;
        return t.find(number, p) ? Text(p) : Text(u"<none>");
    };

    // As an index run writes it: lines of very different lengths, names
    // outside the BMP, a number of eight digits at the end.
    Lines lines;
    for (int64_t k = 0; k < 3000; ++k)
        lines.push_back(folderNumberText(k) + u"//srv/" + Text(static_cast<size_t>(k * 7919 % 300), u'x') +
                        (k % 5 == 0 ? u"/\U0001F3B5 \u6587/" : u"/"));
    lines.push_back(u"12345678//deep/");
    const FolderTable eager = folderTableFromLines(lines);
    const FolderTable mapped = mappedFrom(encodeUtf16Lines(lines));
    std::vector<Text> asked;
    for (int64_t k = 0; k < 3000; k += 7) asked.push_back(folderNumberText(k));
    for (const char16_t* odd : {u"0002999", u"12345678", u"0003000", u"9999999", u"12", u"00000012", u"", u"12a", u"-1"})
        asked.push_back(odd);
    for (int round = 0; round < 2; ++round) {
        // The second round comes after the lines were found.
        for (const Text& number : asked) EXPECT_EQ(answer(mapped, number), answer(eager, number)) << toUtf8(number);
        for (int i = 0; round == 0 && i < 5000; ++i) answer(mapped, folderNumberText(i % 3000));
    }
    EXPECT_EQ(mapped.size(), eager.size());
    EXPECT_EQ(mapped.pathAt(2999), eager.pathAt(2999));

    // Tables no index run writes: numbers out of order or missing, lines
    // without "/", other line ends, no lines at all.
    const struct {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"out of order", encodeUtf16Lines({u"0000002//c/", u"0000000//a/", u"0000001//b/", u"0000004//e/"})},
        {"gap", encodeUtf16Lines({u"0000000//a/", u"0000001//b/", u"0000003//d/", u"0000004//e/"})},
        {"line without slash", encodeUtf16Lines({u"0000000//a/", u"junk", u"0000001//b/", u"0000002//c/"})},
        {"line feeds only", "\xFF\xFE" + encodeUtf16Lines({u"0000000//a/\n0000001//b/\n0000002//c/"}, false)},
        {"blank lines", encodeUtf16Lines({u"", u"0000000//a/", u"", u"", u"0000001//b/", u"0000002//c/", u""})},
        {"mark only", "\xFF\xFE"},
    };
    for (const auto& d : damaged) {
        const FolderTable table = mappedFrom(d.bytes);
        const FolderTable reference = folderTableFromLines(decodeTextLines(d.bytes));
        for (const char16_t* number : {u"0000000", u"0000001", u"0000002", u"0000003", u"0000004", u"1"})
            EXPECT_EQ(answer(table, number), answer(reference, number)) << d.name << " " << toUtf8(number);
        EXPECT_EQ(table.size(), reference.size()) << d.name;
    }
}

}  // namespace
}  // namespace mrv
