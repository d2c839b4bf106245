// The exact bytes of Databases.ini, the entry lookup, the field update and
// the round trip.
#include <string>

#include "CatalogueFixture.h"

namespace mrv::test {
namespace {

// Puts blanks before a key so the label is right-aligned; label(9, u"Active:") is 9 + 7 = 16
// characters.
Text label(int blanks, const char16_t* key) { return Text(static_cast<size_t>(blanks), u' ') + key; }

// The expected file: a UTF-16LE byte order mark, then every line, the last one too, ending in
// "\r\n".
std::string fileBytes(const std::vector<std::string>& lines) {
    std::string out = "\xFF\xFE";
    for (const std::string& l : lines) out += utf16le(l + "\r\n");
    return out;
}

using CatalogueLayout = CatalogueFixture;

TEST_F(CatalogueLayout, FirstDatabaseWritesHeaderEntryAndEmptyLineExactly) {
    // Title, include and every carry outer spaces that the expected file shows trimmed; EveryDay
    // is written as 2.
    DatabaseSettings s{.title = u"  Photos ",
                       .include = u" /srv/photos/; ",
                       .exclude = u"",
                       .scheduled = true,
                       .every = u" 3 ",
                       .timeEvery = EveryDay,
                       .startDate = dateTimeFromCivil({2050, 1, 2, 3, 4, 6, 0}),
                       .startTime = fixedTime()};
    Catalogue catalogue;
    Text realName;
    // With an empty catalogue this is the first database, so the count line reads 1; the time
    // passed is written as LastUpdate, and the generated RealName comes back through the pointer.
    ASSERT_TRUE(createDatabase(paths, catalogue, s, &realName, fixedTime()).ok());

    // The RealName is generated, so the expected bytes take it from the call.
    const std::string rn = toUtf8(realName);
    EXPECT_EQ(bytes(), fileBytes({
                           ";Databases - NOT EDIT",
                           "NumberDatabases:1",
                           "",
                           "         Active:True",
                           "   NameDatabase:Photos",
                           "        Include:/srv/photos/;",
                           "        Exclude:",
                           "     TotalItems:0",
                           "   SizeDatabase:0",
                           "      TimeIndex:",
                           "     LastUpdate:1488022959",
                           "       UpdateDB:True",
                           "    ScheduledDB:True",
                           "          Every:3",
                           "      TimeEvery:2",
                           "      StartDate:-1943922557",  // 2050: the packed number is negative
                           "      StartTime:1488022959",
                           "       RealName:" + rn,
                           "",
                       }));
    EXPECT_EQ(lines().size(), 19u);
}

TEST_F(CatalogueLayout, LabelsAreRightAlignedToSixteenCharacters) {
    // The blank counts the stored files have always had.
    const Lines expected = {label(9, u"Active:"),     label(3, u"NameDatabase:"), label(8, u"Include:"),
                            label(8, u"Exclude:"),    label(5, u"TotalItems:"),   label(3, u"SizeDatabase:"),
                            label(6, u"TimeIndex:"),  label(5, u"LastUpdate:"),   label(7, u"UpdateDB:"),
                            label(4, u"ScheduledDB:"), label(10, u"Every:"),      label(6, u"TimeEvery:"),
                            label(6, u"StartDate:"),  label(6, u"StartTime:"),    label(7, u"RealName:")};
    // Field numbers 0 to kEntryFieldLines - 1 follow the file's line order, the same order as the
    // expected list.
    for (int f = 0; f < kEntryFieldLines; ++f) {
        EXPECT_EQ(catalogueLabel(static_cast<CatalogueField>(f)), expected[static_cast<size_t>(f)]) << f;
        EXPECT_EQ(catalogueLabel(static_cast<CatalogueField>(f)).size(), 16u);
    }
    // "NumberDatabases:" is already 16 characters, so the count line has no blanks.
    EXPECT_EQ(countLine(7), u"NumberDatabases:7");
}

TEST_F(CatalogueLayout, LookupFindsTheRealNameLineNotATitleThatContainsIt) {
    // The second entry's title and include hold ":" + the first one's name;
    // a plain "last line containing" search would take them for it.
    DatabaseEntry a = sampleEntry(u"aaaaaaaaaaaaa", u"First");
    DatabaseEntry b = sampleEntry(u"bbbbbbbbbbbbb", u"copy of:aaaaaaaaaaaaa");
    b.Include = u"x:aaaaaaaaaaaaa";
    Lines lines = catalogueLines({a, b});
    EXPECT_EQ(findEntryFirstLine(lines, u"aaaaaaaaaaaaa"), 3);
    EXPECT_EQ(findEntryFirstLine(lines, u"bbbbbbbbbbbbb"), 19);
    // Not found gives -1, for a prefix, an unknown name or an empty one alike.
    EXPECT_EQ(findEntryFirstLine(lines, u"aaaaaaaaaaaa"), -1);  // a prefix is not the name
    EXPECT_EQ(findEntryFirstLine(lines, u"ccccccccccccc"), -1);
    EXPECT_EQ(findEntryFirstLine(lines, u""), -1);
}

TEST_F(CatalogueLayout, FieldUpdateKeepsTheStoredLabel) {
    Lines lines = catalogueLines({sampleEntry(u"aaaaaaaaaaaaa", u"First")});
    lines[3 + 1] = u"      XYZNAMEDB:Old title";  // an odd label is kept as it is
    updateFieldLine(lines, 3, CatalogueField::NameDatabase, u"New title");
    EXPECT_EQ(lines[4], u"      XYZNAMEDB:New title");
    lines[3 + 2] = u"short";  // too short to hold a label: the standard one is used
    updateFieldLine(lines, 3, CatalogueField::Include, u"/a/;");
    EXPECT_EQ(lines[5], u"        Include:/a/;");
    // A value with a line break would split the entry: it stays on its line.
    updateFieldLine(lines, 3, CatalogueField::Exclude, u"/x/;\r\n/y/;");
    // Each of "\r" and "\n" becomes one blank, so "/x/;\r\n/y/;" turns into "/x/;  /y/;".
    EXPECT_EQ(lines[6], u"        Exclude:/x/;  /y/;");
}

TEST_F(CatalogueLayout, LoadingAndRewritingEveryFieldIsByteIdentical) {
    DatabaseEntry big = sampleEntry(u"kfjeuxmqpaoyb", u"Archive ( OFFICE ) SYSTEM", 123456);
    // 3000000000 is above the 32-bit signed maximum 2147483647; with the 2050 start date, whose
    // packed number is negative, the round trip covers wide and signed values.
    big.SizeDatabase = 3000000000;
    big.Active = false;
    big.ScheduledDB = true;
    big.TimeEvery = EveryMonth;
    big.StartDate = dateTimeFromCivil({2050, 1, 2, 3, 4, 6, 0});
    // A non-ASCII title and, below, an empty Exclude.
    DatabaseEntry plain = sampleEntry(u"abcdefghijkly", u"Ünïcödé 名前", 0);
    plain.Exclude.clear();
    Lines original = catalogueLines({big, plain, sampleEntry(u"yyyyyyyyyyyyy", u"Third", 7)});
    original[3] = u"         ACTIVE:False";  // labels are not examined, and kept
    writeCatalogue(original);
    const std::string before = bytes();

    Catalogue catalogue = load();
    ASSERT_EQ(catalogue.size(), 3);
    Lines rewritten = lines();
    // Each loaded row rewrites all fifteen of its field lines from the parsed values; equal bytes
    // mean every value formats back exactly as stored, and the uppercase label survives.
    for (const DatabaseEntry& e : catalogue.rows()) {
        int first = findEntryFirstLine(rewritten, e.RealName);
        ASSERT_GE(first, 0);
        for (int f = 0; f < kEntryFieldLines; ++f)
            updateFieldLine(rewritten, first, static_cast<CatalogueField>(f),
                            fieldValueText(e, static_cast<CatalogueField>(f)));
    }
    EXPECT_EQ(encodeUtf16Lines(rewritten), before);

    // The index-finish writer with the values already stored changes nothing either.
    const DatabaseEntry& e = *catalogue.entry(u"kfjeuxmqpaoyb");
    ASSERT_TRUE(finishIndexEntry(paths, catalogue, e.RealName,
                                 IndexFinish{.totalItems = e.TotalItems,
                                             .sizeDatabase = e.SizeDatabase,
                                             .timeIndex = e.TimeIndex,
                                             .lastUpdate = e.LastUpdate,
                                             .startDate = e.StartDate,
                                             .startTime = e.StartTime})
                    .ok());
    EXPECT_EQ(bytes(), before);
}

TEST_F(CatalogueLayout, LoadedValuesMatchTheFile) {
    DatabaseEntry big = sampleEntry(u"kfjeuxmqpaoyb", u"Big", 99);
    big.SizeDatabase = 3000000000;
    // The second entry starts at 3 + 16, and UpdateDB is its field 8.
    Lines file = catalogueLines({big, sampleEntry(u"abcdefghijkly", u"Empty")});
    file[3 + 16 + 8] = u"       UpdateDB:true";  // not the exact word: the flag keeps its default
    writeCatalogue(file);
    CatalogueLoadReport report;
    Catalogue c = load(&report);
    // The lowercase flag is not reported as damage.
    EXPECT_TRUE(report.clean()) << report.text();
    ASSERT_EQ(c.size(), 2);
    DatabaseEntry expected = big;
    // Derived on load: 3000000000 / 1073741824 = 2.79..., shown as "2.79 GB"; every other field
    // must match what was written.
    expected.SizeText = u"2.79 GB";
    EXPECT_EQ(c.at(0), expected);
    EXPECT_EQ(c.at(1).SizeText, u"0");
    // The default the flag keeps is false.
    EXPECT_FALSE(c.at(1).UpdateDB);
    EXPECT_EQ(c.at(1).LastUpdate, fixedTime());
}

}  // namespace
}  // namespace mrv::test
