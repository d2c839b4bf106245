// Index lines as result rows, colours, sort orders, and the export bytes.
#include <gtest/gtest.h>

#include "core/DateTime.h"
#include "core/Format.h"
#include "results/DateText.h"
#include "results/ExtensionColour.h"
#include "results/ResultExport.h"
#include "results/ResultRow.h"
#include "results/ResultSort.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

// Two folders, keyed by seven-digit ids 0000000 and 0000001. Any other id, such as 0000009 below,
// finds no folder.
FolderTable folders() {
    FolderTable t;
    t.addLine(u"0000000//home/ann/");
    t.addLine(u"0000001//home/ann/a,b/");
    return t;
}

// A line holds folder id, name, kind letter, size and date, split at "/". "f" marks a folder,
// whose Extension is the FolderLabel even when its name has a dot. Otherwise Extension is the part
// from the last dot, case kept, so "archive.tar.gz" gives ".gz". An unknown folder id leaves
// Folder empty.
TEST(ResultRow, FromIndexLines) {
    const FolderTable table = folders();
    // Now is the date a row gets when the older layout's date field is invalid.
    const DateTime now = 40000.5;
    const DateTime apr22noon = dateTimeFromCivil(CivilTime{2010, 4, 22, 12, 0, 0, 0});
    // Under WallClockSeconds the date field is these seconds, and it reads back as apr22noon.
    const int64_t seconds = wallClockSeconds(apr22noon);
    struct Case {
        const char* name;
        Text line;
        EntryDateLayout layout;
        ResultRow expected;
    };
    const Text sec = numberText(seconds);
    // Under DosDateTime the date field holds the packed DOS value instead. A 0 there is invalid
    // and gives Now, whereas a non-numeric date under WallClockSeconds gives 0, as does a
    // non-numeric size.
    const Text dos = numberText(packDosDateTime(apr22noon));
    const Case cases[] = {
        {.name = "file", .line = u"0000000/report.PDF/a/100/" + sec, .layout = EntryDateLayout::WallClockSeconds,
         .expected = {u"report.PDF", u"/home/ann/", u".PDF", 100, apr22noon, u"Home", -1}},
        {.name = "folder with a dot", .line = u"0000001/photos.2009/f/0/" + sec,
         .layout = EntryDateLayout::WallClockSeconds,
         .expected = {u"photos.2009", u"/home/ann/a,b/", u"Folder", 0, apr22noon, u"Home", -1}},
        {.name = "two extensions", .line = u"0000000/archive.tar.gz/a/7/" + sec,
         .layout = EntryDateLayout::WallClockSeconds,
         .expected = {u"archive.tar.gz", u"/home/ann/", u".gz", 7, apr22noon, u"Home", -1}},
        {.name = "no extension, unknown folder", .line = u"0000009/Makefile/a/7/" + sec,
         .layout = EntryDateLayout::WallClockSeconds,
         .expected = {u"Makefile", u"", u"", 7, apr22noon, u"Home", -1}},
        {.name = "older layout", .line = u"0000000/old.txt/a/5/" + dos, .layout = EntryDateLayout::DosDateTime,
         .expected = {u"old.txt", u"/home/ann/", u".txt", 5, apr22noon, u"Home", -1}},
        {.name = "older layout, invalid date", .line = u"0000000/old.txt/a/5/0",
         .layout = EntryDateLayout::DosDateTime,
         .expected = {u"old.txt", u"/home/ann/", u".txt", 5, now, u"Home", -1}},
        {.name = "size and date not numbers", .line = u"0000000/x.bin/a/big/soon",
         .layout = EntryDateLayout::WallClockSeconds,
         .expected = {u"x.bin", u"/home/ann/", u".bin", 0, 0, u"Home", -1}},
        // Damaged lines: nothing of them is read, so no name can hold a
        // path relative to the working folder.
        {.name = "fields missing", .line = u"0000000/short", .layout = EntryDateLayout::WallClockSeconds,
         .expected = {u"", u"", u"", 0, 0, u"Home", -1}},
        {.name = "fields missing, older layout", .line = u"0000000/dir/report", .layout = EntryDateLayout::DosDateTime,
         .expected = {u"", u"", u"", 0, 0, u"Home", -1}},
        {.name = "no slash", .line = u"garbage", .layout = EntryDateLayout::WallClockSeconds,
         .expected = {u"", u"", u"", 0, 0, u"Home", -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResultRow row = resultRowFromLine(
            c.line, ResultRowSource{.Folders = table, .DateLayout = c.layout, .Database = u"Home",
                                    .FolderLabel = u"Folder", .Now = now});
        EXPECT_EQ(row, c.expected);
    }
    // fullPath joins Folder and Name directly, because Folder carries its own trailing slash.
    ResultRow r;
    r.Folder = u"/a/";
    r.Name = u"b.txt";
    EXPECT_EQ(r.fullPath(), u"/a/b.txt");
}

// Uppercase ".PDF" still gets a colour. ".jpeg" has one but ".jpe" has none, so a prefix of a
// known extension does not match. The folder label and an empty extension get no colour.
TEST(ResultRow, ExtensionColours) {
    EXPECT_EQ(extensionColour(u".PDF"), 0xFF0000u);
    EXPECT_EQ(extensionColour(u".jpeg"), 0x1881D4u);
    EXPECT_EQ(extensionColour(u".zip"), 0x808000u);
    EXPECT_EQ(extensionColour(u".docx"), std::nullopt);
    EXPECT_EQ(extensionColour(u".jpe"), std::nullopt);
    EXPECT_EQ(extensionColour(u"Folder"), std::nullopt);
    EXPECT_EQ(extensionColour(u""), std::nullopt);
}

// Fields are two digits with d, h, m or s plus a blank, and ms has three digits. Fields that are
// absent count as zero, and empty text gives 0. For "123d " only "23" is read, giving 23 days.
TEST(ResultSort, DurationTextsAndRows) {
    struct Case {
        const char16_t* text;
        int64_t ms;
    };
    const Case cases[] = {
        {u"", 0},
        {u"020ms", 20},
        {u"01m 05s 020ms", 65020},
        {u"59s 999ms", 59999},
        {u"01m ", 60000},
        {u"02d 03h 04m 05s 006ms", 2 * 86400000LL + 3 * 3600000LL + 4 * 60000 + 5000 + 6},
        {u"123d ", 23 * 86400000LL},  // only the two characters before "d "
    };
    for (const Case& c : cases) EXPECT_EQ(durationTextMilliseconds(c.text), c.ms) << toUtf8(c.text);
    // Every text the display writes reads back as its value.
    for (int32_t ms : {1, 999, 1000, 59999, 60000, 3599999, 86399999, 90061001})
        EXPECT_EQ(durationTextMilliseconds(durationText(ms)), ms);

    LineCollator collator("en");
    // The two rows differ only in letter case in Folder, Extension and Database, and those columns
    // compare equal. Name still orders "b.txt" after "A.txt". Size compares bytes: 900 * 1024 =
    // 921600 is below 1258291. Date 2.0 is after 1.0.
    ResultRow a{u"b.txt", u"/x/", u".txt", 900 * 1024, 2.0, u"Z", -1};
    ResultRow b{u"A.txt", u"/X/", u".TXT", 1258291, 1.0, u"z", -1};
    EXPECT_GT(compareResultRows(a, b, ResultColumn::Name, collator), 0);
    EXPECT_EQ(compareResultRows(a, b, ResultColumn::Folder, collator), 0);
    EXPECT_EQ(compareResultRows(a, b, ResultColumn::Extension, collator), 0);
    EXPECT_LT(compareResultRows(a, b, ResultColumn::Size, collator), 0);  // 900 KB before 1.2 MB
    EXPECT_GT(compareResultRows(a, b, ResultColumn::Date, collator), 0);
    EXPECT_EQ(compareResultRows(a, b, ResultColumn::Database, collator), 0);
}

TEST(ResultExport, FileAndClipboardBytes) {
    const DateTime midnight = dateTimeFromCivil(CivilTime{2010, 4, 22});
    const DateTime afternoon = dateTimeFromCivil(CivilTime{2010, 4, 22, 15, 4, 5, 0});
    const ResultRow folder{u"Music", u"/home/ann/", u"Folder", 0, midnight, u"Home", -1};
    const ResultRow file{u"a,b.txt", u"/home/ann/", u".txt", 1234567, afternoon, u"Home", -1};
    const std::vector<ExportedRow> rows{{3, folder}, {7, file}};
    DateTextFormatter german("de_DE");
    const DateTextFn dateText = [&](DateTime d) { return german(d); };

    // The file is UTF-16LE after a byte-order mark, with tabs between fields and CRLF after each
    // line. The header's "Size " keeps its trailing blank. A midnight date is written as the date
    // alone, and any other date adds the time. Size is plain bytes, and "#" is the ExportedRow's
    // number.
    const std::string bytes = exportFileBytes(ExportHeader{}, rows, dateText);
    const std::string expected =
        "\xFF\xFE" + test::utf16le("#\tName\tFolder\tExtension\tSize \tDate\tDatabase\r\n") +
        test::utf16le("3\tMusic\t/home/ann/\tFolder\t0\t22.04.10\tHome\r\n") +
        test::utf16le("7\ta,b.txt\t/home/ann/\t.txt\t1234567\t22.04.10 15:04:05\tHome\r\n");
    EXPECT_EQ(bytes, expected);

    // The clipboard text has no header and no mark. It uses commas between fields, and "a,b.txt"
    // is written as it is, unquoted.
    EXPECT_EQ(toUtf8(clipboardText(rows, dateText)),
              "3,Music,/home/ann/,Folder,0,22.04.10,Home\r\n"
              "7,a,b.txt,/home/ann/,.txt,1234567,22.04.10 15:04:05,Home\r\n");

    // Header captions of another language.
    ExportHeader header;
    // Only Name is replaced and the other captions keep their defaults. With no rows the file is
    // the mark and the header alone.
    header.Name = u"Nom";
    const std::string other = exportFileBytes(header, {}, dateText);
    EXPECT_EQ(other, "\xFF\xFE" + test::utf16le("#\tNom\tFolder\tExtension\tSize \tDate\tDatabase\r\n"));

    // Fifteen nines is still written as plain digits.
    EXPECT_EQ(exportSizeText(999999999999999LL), u"999999999999999");
    EXPECT_EQ(exportSizeText(0), u"0");
}

// The writers of mrv search put sizes and row numbers in directly; on both
// sides of the plain-digits limit they write what the export file's line
// holds.
TEST(ResultExport, SizesAndNumbersAsTheExportFileWritesThem) {
    const DateTime date = dateTimeFromCivil(CivilTime{2010, 4, 22, 15, 4, 5, 0});
    DateTextFormatter dates("en_US");
    const DateTextFn dateText = [&](DateTime d) { return dates(d); };
    // The sizes sit on both sides of the fifteen-digit boundary, in both signs and at the int64
    // extremes, and the positions include a thirteen-digit one. The UTF-16 and UTF-8 view writers
    // must equal exportLine for each.
    for (const int64_t size : {int64_t{0}, int64_t{-5}, int64_t{999999999999999}, int64_t{1000000000000000},
                               int64_t{-1000000000000000}, INT64_MAX, INT64_MIN}) {
        const ResultRow row{u"n", u"/d/", u"", size, date, u"Disk", -1};
        const ResultRowView view{row.Name, row.Folder, row.Extension, row.Size, row.Date, row.Database};
        for (const int64_t position : {int64_t{1}, int64_t{1234567890123}}) {
            const Text expected = exportLine({position, row}, dateText, u'\t');
            Text line;
            appendExportLine(line, position, view, dates, u'\t');
            EXPECT_EQ(line, expected) << size;
            std::string utf8;
            appendExportLineUtf8(utf8, position, view, dates, '\t');
            EXPECT_EQ(utf8, toUtf8(expected)) << size;
        }
    }
}

TEST(ResultExport, FieldsThatWouldBreakALineAreEscapedAndJsonKeepsTheBytes) {
    const struct {
        const char* name;
        std::string bytes;  // a file name as the disk has it
        Text field;         // in the export file, tsv and csv
        std::string json;   // as a JSON string
    } cases[] = {
        {.name = "plain", .bytes = "a,b.txt", .field = u"a,b.txt", .json = "\"a,b.txt\""},
        {.name = "line feed", .bytes = "nl\nx", .field = u"nl\\nx", .json = "\"nl\\nx\""},
        {.name = "tab and CR", .bytes = "t\tr\r", .field = u"t\\tr\\r", .json = "\"t\\tr\\r\""},
        {.name = "backslash", .bytes = "a\\b", .field = u"a\\\\b", .json = "\"a\\\\b\""},
        {.name = "not UTF-8", .bytes = "caf\xE9", .field = u"caf\\xE9", .json = "\"caf\\udce9\""},
        {.name = "bell", .bytes = "b\x07", .field = u"b\\x07", .json = "\"b\\u0007\""},
        {.name = "line separator", .bytes = "u\xE2\x80\xA8", .field = u"u\\xE2\\x80\\xA8", .json = "\"u\\u2028\""},
        {.name = "emoji and quote", .bytes = "\xF0\x9F\x8E\xB5\"", .field = u"\U0001F3B5\"", .json = "\"\xF0\x9F\x8E\xB5\\\"\""},
        // Characters outside the BMP whose low surrogate lies in the range
        // of kept bytes (U+DC01..U+DCFF): the pair is one character.
        {.name = "thumbs up", .bytes = "\xF0\x9F\x91\x8D", .field = u"\U0001F44D", .json = "\"\xF0\x9F\x91\x8D\""},
        {.name = "camera", .bytes = "a\xF0\x9F\x93\xB7.jpg", .field = u"a\U0001F4F7.jpg", .json = "\"a\xF0\x9F\x93\xB7.jpg\""},
        {.name = "snake", .bytes = "\xF0\x9F\x90\x8D", .field = u"\U0001F40D", .json = "\"\xF0\x9F\x90\x8D\""},
        {.name = "CJK extension B", .bytes = "\xF0\xA0\x81\x81", .field = u"\U00020041", .json = "\"\xF0\xA0\x81\x81\""},
        {.name = "pair then kept byte", .bytes = "\xF0\x9F\x91\x8D\xFF\t", .field = u"\U0001F44D\\xFF\\t",
         .json = "\"\xF0\x9F\x91\x8D\\udcff\\t\""},
        {.name = "late camera", .bytes = "01234567ab\xF0\x9F\x93\xB7" "cdefgh", .field = u"01234567ab\U0001F4F7cdefgh",
         .json = "\"01234567ab\xF0\x9F\x93\xB7" "cdefgh\""},
        // Past the first eight units, where long runs are taken in blocks.
        {.name = "late tab", .bytes = "01234567ab\tcdefgh", .field = u"01234567ab\\tcdefgh", .json = "\"01234567ab\\tcdefgh\""},
        {.name = "late byte", .bytes = "01234567ab\xFF" "cdefgh", .field = u"01234567ab\\xFFcdefgh", .json = "\"01234567ab\\udcffcdefgh\""},
        {.name = "late DEL", .bytes = "01234567ab\x7F" "cdefgh", .field = u"01234567ab\\x7Fcdefgh", .json = "\"01234567ab\\u007fcdefgh\""},
        {.name = "late quote", .bytes = "01234567ab\"cdefgh", .field = u"01234567ab\"cdefgh", .json = "\"01234567ab\\\"cdefgh\""},
        {.name = "late backslash", .bytes = "01234567ab\\cdefgh", .field = u"01234567ab\\\\cdefgh", .json = "\"01234567ab\\\\cdefgh\""},
    };
    const DateTime date = dateTimeFromCivil(CivilTime{2010, 4, 22, 15, 4, 5, 0});
    DateTextFormatter dates("en_US");
    const DateTextFn dateText = [&](DateTime d) { return dates(d); };
    for (const auto& c : cases) {
        const Text name = fromFsName(c.bytes);
        EXPECT_EQ(escapedField(name), c.field) << c.name;
        EXPECT_EQ(jsonString(name), c.json) << c.name;
        // The writers of mrv search, straight from views, write what the
        // export file's line holds; a title keeps its controls as they are.
        const ResultRow row{name, u"/d\u00E9j\u00E0/" + name + u"/", u".txt", 7, date, fromUtf8(c.bytes), -1};
        // The view borrows the row's fields and leaves out the trailing -1. The folder wraps the
        // name between non-ASCII text, so escaping is checked in the middle of a field too.
        const ResultRowView view{row.Name, row.Folder, row.Extension, row.Size, row.Date, row.Database};
        const Text expected = exportLine({9, row}, dateText, u'\t');
        Text line;
        appendExportLine(line, 9, view, dates, u'\t');
        EXPECT_EQ(line, expected) << c.name;
        std::string utf8;
        appendExportLineUtf8(utf8, 9, view, dates, '\t');
        EXPECT_EQ(utf8, toUtf8(expected)) << c.name;
    }
    // A batch's rows through the writer's cache: rows of one folder share
    // its view, and a folder of the same length elsewhere is another one.
    const Text folderA = u"/a\tb/", folderB = u"/c\nd/";
    // The order A, A, B, A gives a repeat of A, then a folder of equal length (five units) with
    // other contents, then A again after B. Output with the cache must equal output without it,
    // for both writers.
    ExportFieldCache cache;
    std::string cached, plain;
    Text cached16, plain16;
    for (const Text* folder : {&folderA, &folderA, &folderB, &folderA}) {
        const ResultRowView v{u"n", *folder, u"", 1, date, u"Disk"};
        appendExportLineUtf8(cached, 1, v, dates, '\t', cache);
        appendExportLineUtf8(plain, 1, v, dates, '\t');
        appendExportLine(cached16, 1, v, dates, u'\t', cache);
        appendExportLine(plain16, 1, v, dates, u'\t');
    }
    EXPECT_EQ(cached, plain);
    EXPECT_EQ(cached16, plain16);
    // The folders' tab and line feed appear escaped in the written line.
    EXPECT_NE(plain.find("/a\\tb/"), std::string::npos);
    EXPECT_NE(plain.find("/c\\nd/"), std::string::npos);
    const ResultRow row{fromFsName("nl\n.txt"), u"/x/", u".txt", 12, dateTimeFromCivil(CivilTime{2010, 4, 22, 15, 4, 5, 0}),
                        u"Home", -1};
    // One JSON object per row, with keys in column order. Size is a bare number and Date is
    // year-month-day "T" time with no zone.
    EXPECT_EQ(exportJsonLine({3, row}), "{\"#\":3,\"Name\":\"nl\\n.txt\",\"Folder\":\"/x/\",\"Extension\":\".txt\","
                                        "\"Size\":12,\"Date\":\"2010-04-22T15:04:05\",\"Database\":\"Home\"}");
}

TEST(ResultExport, DateTextsFollowTheLocale) {
    const DateTime t = dateTimeFromCivil(CivilTime{2010, 4, 22, 15, 4, 5, 0});
    DateTextFormatter us("en_US");
    // en_US writes the short date as month/day/two-digit year, without leading zeros.
    EXPECT_EQ(toUtf8(us.dateOnly(t)), "4/22/10");
    const std::string time = toUtf8(us.timeOnly(t));
    EXPECT_EQ(time.substr(0, 7), "3:04:05");  // the blank before PM may be a narrow one
    // Only exactly 00:00:00 counts as midnight; one second later it does not.
    EXPECT_TRUE(isMidnight(dateTimeFromCivil(CivilTime{2010, 4, 22})));
    EXPECT_FALSE(isMidnight(dateTimeFromCivil(CivilTime{2010, 4, 22, 0, 0, 1, 0})));
    // A value in a summer-time night formats as the wall clock it stands for.
    const DateTime dst = dateTimeFromCivil(CivilTime{2010, 3, 28, 2, 30, 0, 0});
    DateTextFormatter german("de_DE");
    // The text shows the civil fields the value was made from, with no hour added or removed.
    EXPECT_EQ(toUtf8(german(dst)), "28.03.10 02:30:00");
}

}  // namespace
}  // namespace mrv
