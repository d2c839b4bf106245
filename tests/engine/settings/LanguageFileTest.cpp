/*
 * Checks the interface text store, the language-file line reader and the helpers that find
 * language files in one or more folders. InterfaceTexts holds one wording per language number and
 * starts from the built-in table that languageTextTable() returns. parseLanguageLine turns one
 * file line into a number and a text. changeLanguage reads a named file from a lang folder,
 * applies its lines to a store and reports them in a LanguageChange. The last test ties the
 * shipped English file to the table byte for byte.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "core/Format.h"
#include "core/TextFile.h"
#include "settings/LanguageFile.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

using test::TempDir;
using test::utf16le;
using test::writeFile;

// lang/English.lng of the source tree.
std::string shippedEnglishPath() {
    // Reading the English file and, on request, rewriting it both go through this path, so the
    // shipped copy is the one being compared.
    return std::string(MRV_SOURCE_DIR) + "/lang/English.lng";
}

// A fresh InterfaceTexts answers every number with the built-in wording of its row. A
// "NNNNNNNN"_text literal and a named constant are interchangeable, and a number missing from the
// table gives an empty text rather than a failure.
TEST(InterfaceTexts, TableHoldsTheLanguageNumbersWithTheirBuiltInTexts) {
    auto table = languageTextTable();
    // The row count guards the table: adding or removing a language number must change this figure
    // and the shipped English file together.
    ASSERT_EQ(table.size(), 297u);
    InterfaceTexts t;
    EXPECT_EQ(t.get(texts::UnpluggedDisk), u"unplugged: %1");
    EXPECT_EQ(t.get("03000230"_text), u"Search while typing");
    EXPECT_EQ(t.get(texts::IndexCaption), u"Index");
    EXPECT_EQ(t.get(texts::StopIndexCaption), u"Stop Index");
    EXPECT_EQ(t.get(texts::IndexFoundPanel), u"Indexed:");
    EXPECT_EQ(t.get(texts::IndexFoundWord), u"Found:");
    EXPECT_EQ(t.get(texts::SizeUnitWord), u"Bytes");
    EXPECT_EQ(t.get("07000120"_text), u"Anything in any PATH that contains the words '/srv/photos'");
    EXPECT_EQ(t.get("09000020"_text), u"Would you like to index the local disks of this computer right now?");
    EXPECT_EQ(t.get(texts::ErrorReadDb), u"Error Read DB");
    EXPECT_EQ(t.get("01234567"_text), u"");  // no such number
    // Fixed texts are out of reach of a language line.
    EXPECT_FALSE(t.set(texts::ErrorReadDb, u"x"));
    // IndexFoundWord is refused as well, because its wording follows IndexFoundPanel, as the next
    // test shows. The refused set leaves ErrorReadDb at its built-in text.
    EXPECT_FALSE(t.set(texts::IndexFoundWord, u"x"));
    EXPECT_EQ(t.get(texts::ErrorReadDb), u"Error Read DB");
}

// IndexFoundWord holds no wording a language can set: it reads whatever IndexFoundPanel holds, and
// resetToBuiltIn restores both.
TEST(InterfaceTexts, LinkedTextsFollowTheirNumber) {
    InterfaceTexts t;
    ASSERT_TRUE(t.set(texts::IndexFoundPanel, u"Gefunden:"));
    EXPECT_EQ(t.get(texts::IndexFoundWord), u"Gefunden:");
    t.resetToBuiltIn();
    EXPECT_EQ(t.get(texts::IndexFoundWord), u"Found:");
    EXPECT_EQ(t.get(texts::IndexFoundPanel), u"Indexed:");

    // Only the process-wide store drives the size unit word of the display helpers.
    t.set(texts::SizeUnitWord, u"Octets");
    // After a set on a local store, sizeUnitWord() still gives "Bytes", so the helper reads only
    // the process-wide interfaceTexts().
    EXPECT_EQ(sizeUnitWord(), u"Bytes");
    interfaceTexts().set(texts::SizeUnitWord, u"Octets");
    EXPECT_EQ(sizeUnitWord(), u"Octets");
    EXPECT_EQ(uiText(texts::SizeUnitWord), u"Octets");
    // The shared store is reset so that later tests in the same process start from the built-in
    // texts.
    interfaceTexts().resetToBuiltIn();
    EXPECT_EQ(sizeUnitWord(), u"Bytes");
}

// The index builder and the search worker read their words while the main
// thread applies a language file: a reader sees one whole text or the other.
TEST(InterfaceTexts, ReadersSeeWholeTextsWhileALanguageIsApplied) {
    InterfaceTexts t;
    const Text first(200, u'a'), second(300, u'b');
    std::thread writer([&] {
        // Odd i writes first and even i writes second, so the last write (i = 1999, odd) leaves
        // first, which the final check expects.
        for (int i = 0; i < 2000; ++i) t.set(texts::IndexFoundPanel, i % 2 ? first : second);
    });
    for (int i = 0; i < 2000; ++i) {
        Text word = t.get(texts::IndexFoundWord);
        // The reader goes through the linked word, so before the writer's first set it sees
        // "Found:". A torn or partly copied text would match none of the three.
        ASSERT_TRUE(word == u"Found:" || word == first || word == second);
    }
    writer.join();
    EXPECT_EQ(t.get(texts::IndexFoundWord), first);
}

// One row of the table-driven parse test: known says whether parseLanguageLine accepts the line,
// and number and text are checked only when it does.
struct LineCase {
    const char* name;
    const char16_t* line;
    bool known;
    int32_t number;
    const char16_t* text;
};

TEST(LanguageFile, LinesAreReadByPosition) {
    // Trace for "01000000=\"Suche": the number is the first eight characters, positions eight and
    // nine are skipped unchecked, and the text runs from position ten up to, but not including,
    // the last character, leaving "Such". Eleven characters therefore leave nothing and twelve
    // leave one. Blanks are trimmed from the whole line first and from the text afterwards.
    const LineCase cases[] = {
        {.name = "quoted", .line = u"01000000=\"Suche\"", .known = true, .number = 1000000, .text = u"Suche"},
        {.name = "no closing character loses the last letter", .line = u"01000000=\"Suche",
         .known = true, .number = 1000000, .text = u"Such"},
        {.name = "bare number empties", .line = u"02000000", .known = true, .number = 2000000, .text = u""},
        {.name = "eleven characters empty", .line = u"02000000=\"X", .known = true, .number = 2000000,
         .text = u""},
        {.name = "twelve characters", .line = u"02000000=\"XY", .known = true, .number = 2000000,
         .text = u"X"},
        {.name = "blanks around line and text", .line = u"  \t01000060=\"  Go  \"  ", .known = true,
         .number = 1000060, .text = u"Go"},
        {.name = "separators unchecked", .line = u"01000060abGo!", .known = true, .number = 1000060,
         .text = u"Go"},
        {.name = "comment", .line = u";01000000=\"x\"", .known = false, .number = 0, .text = u""},
        {.name = "unknown number", .line = u"01000001=\"x\"", .known = false, .number = 0, .text = u""},
        {.name = "too short", .line = u"0100000", .known = false, .number = 0, .text = u""},
        {.name = "not digits", .line = u"0100000a=\"x\"", .known = false, .number = 0, .text = u""},
        {.name = "empty", .line = u"", .known = false, .number = 0, .text = u""},
    };
    for (const LineCase& c : cases) {
        LanguageLine parsed;
        // The call returns false for a comment line, a number missing from the table, fewer than
        // eight characters, or a non-digit among the first eight.
        EXPECT_EQ(parseLanguageLine(c.line, parsed), c.known) << c.name;
        // When a line is rejected, the contents of parsed are not checked.
        if (!c.known) continue;
        EXPECT_EQ(parsed.id.value, c.number) << c.name;
        EXPECT_EQ(parsed.text, Text(c.text)) << c.name;
    }
}

// Each test gets a fresh temporary folder whose lang path ends in a slash, so file names are
// appended directly. store and change are reused across calls within one test.
class ChangeLanguageTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string lang = dir / "lang/";
    InterfaceTexts store;
    LanguageChange change;
};

TEST_F(ChangeLanguageTest, OneLineFileChangesOneTextAndLaterLinesWin) {
    // UTF-16 little-endian with its FF FE mark and CRLF line ends; only SearchTab (01000000)
    // should change.
    writeFile(lang + "Deutsch.lng", "\xFF\xFE" + utf16le("01000000=\"Suche\"\r\n"));
    ASSERT_TRUE(changeLanguage(lang, u"Deutsch.lng", store, change));
    EXPECT_TRUE(change.found);
    ASSERT_EQ(change.applied.size(), 1u);
    EXPECT_EQ(store.get(texts::SearchTab), u"Suche");
    // Compared with a second, untouched store, every other number still holds its built-in
    // wording.
    InterfaceTexts builtIn;
    for (const BuiltInText& row : languageTextTable()) {
        if (row.id == texts::SearchTab) continue;
        EXPECT_EQ(store.get(row.id), builtIn.get(row.id));
    }

    // UTF-8 with a mark; 02000070 after 02000080 and a repeated number.
    writeFile(lang + "Order.lng",
              "\xEF\xBB\xBF"
              "02000080=\"Halt\"\n02000070=\"Los\"\r01000000=\"A\"\r\n01000000=\"B\"\n");
    // LF, CR and CRLF all end a line, giving four lines. applied is replaced on each call (one
    // entry before, four now) and keeps file order, the repeated number included.
    ASSERT_TRUE(changeLanguage(lang, u"Order.lng", store, change));
    ASSERT_EQ(change.applied.size(), 4u);
    EXPECT_EQ(change.applied[0].id, texts::StopIndexCaption);  // file order kept for the window code
    EXPECT_EQ(change.applied[1].id, texts::IndexCaption);
    // The second 01000000 line is applied after the first, so "B" wins.
    EXPECT_EQ(store.get(texts::SearchTab), u"B");
    EXPECT_EQ(store.get(texts::IndexCaption), u"Los");

    // A language file that leaves numbers out keeps their current wording.
    writeFile(lang + "Partial.lng", "02000080=\"Stopp\"\n");  // Windows-1252, no mark
    // The store is not reset before a file is applied, so SearchTab keeps "B" from Order.lng.
    ASSERT_TRUE(changeLanguage(lang, u"Partial.lng", store, change));
    EXPECT_EQ(store.get(texts::SearchTab), u"B");
}

TEST_F(ChangeLanguageTest, NamesThatAreNoFileInTheLangFolderChangeNothing) {
    test::makeDirs(lang + "x.lng/");
    writeFile(dir / "outside.lng", "01000000=\"Out\"\n");
    writeFile(lang + "sub/inner.lng", "01000000=\"In\"\n");
    // Each of these names, whether a folder, a missing file, a path out of the folder, a path into
    // a subfolder or an empty name, still returns true but sets found to false and leaves the
    // store untouched.
    for (const char16_t* name : {u"x.lng", u"missing.lng", u"../outside.lng", u"sub/inner.lng", u""}) {
        ASSERT_TRUE(changeLanguage(lang, name, store, change));
        EXPECT_FALSE(change.found) << toUtf8(name);
        EXPECT_EQ(store.get(texts::SearchTab), u"Search") << toUtf8(name);
    }
}

TEST_F(ChangeLanguageTest, ListShowsEveryLngEntryWithItsFlag) {
    writeFile(lang + "Deutsch.lng", "");
    writeFile(lang + "Deutsch.ico", "icon");
    writeFile(lang + "English.lng", "");
    writeFile(lang + "notes.txt", "");
    writeFile(lang + "Upper.LNG", "");
    test::makeDirs(lang + "x.lng/");
    std::set<std::string> seen;
    // Only entries whose name ends in lowercase ".lng" are listed, folders included, so Upper.LNG
    // and notes.txt drop out while x.lng/ stays.
    for (const LanguageInfo& info : listLanguages(lang)) {
        seen.insert(toUtf8(info.name));
        EXPECT_EQ(info.fileName, info.name + u".lng");
        // The flag is the .ico of the same name in that folder, or empty when there is none.
        std::string flag = info.name == u"Deutsch" ? lang + "Deutsch.ico" : "";
        EXPECT_EQ(info.flagPath, flag) << toUtf8(info.name);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Deutsch", "English", "x"}));
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(listLanguages(dir / "none/").empty());
}

// The data folder's languages and the shipped ones, each name once: the
// user's own file wins over the shipped one of the same name.
TEST_F(ChangeLanguageTest, ListsOfBothFoldersHoldEachNameOnce) {
    const std::string shipped = dir / "shipped/";
    writeFile(lang + "Deutsch.lng", "mine");
    writeFile(shipped + "Deutsch.lng", "shipped");
    writeFile(shipped + "Deutsch.ico", "icon");
    writeFile(shipped + "Spanish.lng", "");
    std::map<std::string, std::string> flags;
    // Deutsch.lng sits in both folders and the first folder's entry is kept. Its flag is empty
    // because the .ico lies only in the shipped folder, so the flag comes from the folder the name
    // was taken from.
    for (const LanguageInfo& info : listLanguages(LanguageFolders{lang, shipped, lang})) {
        EXPECT_FALSE(flags.contains(toUtf8(info.name))) << toUtf8(info.name) << " twice";
        flags[toUtf8(info.name)] = info.flagPath;
    }
    EXPECT_EQ(flags, (std::map<std::string, std::string>{{"Deutsch", ""}, {"Spanish", ""}}));
    // languageFolderOf returns the first folder that holds the file, or an empty string when none
    // does.
    EXPECT_EQ(languageFolderOf({lang, shipped}, u"Deutsch.lng"), lang);
    EXPECT_EQ(languageFolderOf({lang, shipped}, u"Spanish.lng"), shipped);
    EXPECT_EQ(languageFolderOf({lang, shipped}, u"French.lng"), "");
    // An empty first folder adds nothing, leaving the two shipped entries.
    EXPECT_EQ(listLanguages(LanguageFolders{"", shipped}).size(), 2u);
}

// The shipped lang/English.lng is exactly the file generated from the table,
// and applying it restores every built-in text (the reader strips blanks
// around a text, so "Size " comes back as "Size"). To regenerate the file
// after a change of the table, run this test with MORVANE_WRITE_ENGLISH_LNG=1.
TEST(LanguageFile, ShippedEnglishFileRoundTripsToTheBuiltInTexts) {
    // The expected bytes come from the table itself, UTF-16 encoded, so any change to the table
    // shows up as a mismatch with the shipped file.
    std::string generated = encodeUtf16Lines(englishLanguageLines());
    // Only a value starting with '1' rewrites the file, and it does so before the read, so the
    // comparison then passes.
    if (const char* write = std::getenv("MORVANE_WRITE_ENGLISH_LNG"); write && *write == '1') {
        ASSERT_TRUE(writeFileAtomic(shippedEnglishPath(), generated));
    }
    std::string shipped;
    ASSERT_TRUE(readFileBytes(shippedEnglishPath(), shipped)) << shippedEnglishPath();
    EXPECT_EQ(shipped, generated) << "lang/English.lng is out of date: regenerate it";

    InterfaceTexts t;
    // Every text is first set to "?", so a changeable text that the file fails to restore shows as
    // "?" instead of passing by default.
    for (const BuiltInText& row : languageTextTable()) t.set(row.id, u"?");
    auto lines = parseLanguageLines(decodeTextLines(shipped));
    // One line per table row: a missing or extra line would change the count.
    EXPECT_EQ(lines.size(), languageTextTable().size());
    for (const LanguageLine& line : lines) t.set(line.id, line.text);
    for (const BuiltInText& row : languageTextTable())
        EXPECT_EQ(t.get(row.id), trimmed(row.english)) << row.id.value;
}

}  // namespace
}  // namespace mrv
