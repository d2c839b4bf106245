// Loading Databases.ini: damaged files keep what can be read and report the
// damage once without writing anything; other encodings; unpacking the
// packed index files.
#include <filesystem>

#include "CatalogueFixture.h"
#include "catalogue/IndexFilePaths.h"
#include "core/Zip.h"

namespace mrv::test {
namespace {

using CatalogueLoad = CatalogueFixture;

Lines threeEntries() {
    return catalogueLines({sampleEntry(u"aaaaaaaaaaaaa", u"Alpha", 10), sampleEntry(u"bbbbbbbbbbbbb", u"Beta", 0),
                           sampleEntry(u"ccccccccccccc", u"Gamma", 30)});
}

// Counts the problems containing text, so a kind of damage can be checked to be reported exactly
// once.
size_t mentions(const std::vector<std::string>& problems, const std::string& text) {
    return static_cast<size_t>(std::count_if(problems.begin(), problems.end(), [&](const std::string& p) {
        return p.find(text) != std::string::npos;
    }));
}

TEST_F(CatalogueLoad, MissingFileAndHeaderOnlyLoadEmptyAndClean) {
    // Nothing has been written yet, so the file is missing; that loads empty with no problem.
    CatalogueLoadReport report;
    EXPECT_TRUE(load(&report).empty());
    EXPECT_TRUE(report.clean());
    // A header with count 0 is clean too; the same report is reused, since load assigns it whole.
    writeCatalogue(catalogueHeader(0));
    EXPECT_TRUE(load(&report).empty());
    EXPECT_TRUE(report.clean()) << report.text();
}

struct DamageCase {
    const char* name;
    void (*damage)(Lines&);
    std::vector<Text> rows;  // RealNames of the rows kept
    const char* reported;    // words of the one report
};

const DamageCase kDamage[] = {
    {.name = "count larger than the entries",
     .damage = [](Lines& l) { l[1] = u"NumberDatabases:5"; },
     .rows = {u"aaaaaaaaaaaaa", u"bbbbbbbbbbbbb", u"ccccccccccccc"},
     .reported = "holds only 3"},
    {.name = "count too large to multiply",
     .damage = [](Lines& l) { l[1] = u"NumberDatabases:999999999999999999"; },
     .rows = {u"aaaaaaaaaaaaa", u"bbbbbbbbbbbbb", u"ccccccccccccc"},
     .reported = "holds only 3"},
    {.name = "count not a number",
     .damage = [](Lines& l) { l[1] = u"NumberDatabases:three"; },
     .rows = {u"aaaaaaaaaaaaa", u"bbbbbbbbbbbbb", u"ccccccccccccc"},
     .reported = "no valid number"},
    {.name = "count negative",
     .damage = [](Lines& l) { l[1] = u"NumberDatabases:-2"; },
     .rows = {u"aaaaaaaaaaaaa", u"bbbbbbbbbbbbb", u"ccccccccccccc"},
     .reported = "no valid number"},
    {.name = "count smaller than the entries",
     .damage = [](Lines& l) { l[1] = u"NumberDatabases:2"; },
     .rows = {u"aaaaaaaaaaaaa", u"bbbbbbbbbbbbb"},
     .reported = "more lines than its 2"},
    {.name = "numbers that do not parse",
     .damage =
         [](Lines& l) {
             // Alpha's TotalItems has a letter in place of a digit, Beta's SizeDatabase is empty
             // and Gamma's Every is too long to read; all three share one report.
             l[3 + 4] = u"     TotalItems:1O";
             l[19 + 5] = u"   SizeDatabase:";
             l[35 + 10] = u"          Every:99999999999";
         },
     .rows = {u"aaaaaaaaaaaaa", u"bbbbbbbbbbbbb", u"ccccccccccccc"},
     .reported = "do not parse"},
    {.name = "date fields of 0",
     .damage =
         [](Lines& l) {
             // Alpha's LastUpdate and Beta's StartDate are both 0, and both are reported together
             // once.
             l[3 + 7] = u"     LastUpdate:0";
             l[19 + 12] = u"      StartDate:0";
         },
     .rows = {u"aaaaaaaaaaaaa", u"bbbbbbbbbbbbb", u"ccccccccccccc"},
     .reported = "0 or invalid"},
    {.name = "file cut inside the last entry",
     .damage = [](Lines& l) { l.resize(35 + 6); },
     .rows = {u"aaaaaaaaaaaaa", u"bbbbbbbbbbbbb"},
     .reported = "cut off inside an entry"},
    {.name = "file cut before the last empty line",
     .damage = [](Lines& l) { l.pop_back(); },
     .rows = {u"aaaaaaaaaaaaa", u"bbbbbbbbbbbbb", u"ccccccccccccc"},
     .reported = "not followed by its empty line"},
    {.name = "file cut inside the header",
     .damage = [](Lines& l) { l.resize(1); },
     .rows = {},
     .reported = "no valid number"},
    {.name = "a line lost in the middle",
     .damage = [](Lines& l) { l.erase(l.begin() + 5); },
     .rows = {u"", u"", u""},  // every entry shifted: no RealName where it belongs
     .reported = "not followed by an empty line"},
    {.name = "schedule unit out of range",
     .damage = [](Lines& l) { l[3 + 11] = u"      TimeEvery:9"; },
     .rows = {u"aaaaaaaaaaaaa", u"bbbbbbbbbbbbb", u"ccccccccccccc"},
     .reported = "out of 0-3"},
    {.name = "two entries with one RealName",
     .damage = [](Lines& l) { l[19 + 14] = u"       RealName:aaaaaaaaaaaaa"; },
     .rows = {u"aaaaaaaaaaaaa", u"aaaaaaaaaaaaa", u"ccccccccccccc"},
     .reported = "share a RealName"},
};

// Each case starts from the same three valid entries, so damage never stacks from one case to the
// next.
TEST_F(CatalogueLoad, DamagedFilesKeepWhatCanBeReadAndReportItOnce) {
    for (const DamageCase& c : kDamage) {
        Lines l = threeEntries();
        c.damage(l);
        writeCatalogue(l);
        const std::string before = bytes();
        CatalogueLoadReport report;
        Catalogue cat;
        // A damaged file still loads successfully: the damage goes into the report, not the
        // status.
        ASSERT_TRUE(loadCatalogue(paths, cat, report).ok()) << c.name;
        EXPECT_EQ(cat.realNames(), c.rows) << c.name;
        EXPECT_EQ(mentions(report.problems, c.reported), 1u) << c.name << "\n" << report.text();
        // Every problem, not only the expected one, must name the file path.
        EXPECT_EQ(mentions(report.problems, file()), report.problems.size()) << c.name;  // each names the file
        EXPECT_EQ(bytes(), before) << c.name << ": nothing is written back";
    }
}

TEST_F(CatalogueLoad, ValueDamageLeavesTheRestOfTheRow) {
    Lines l = threeEntries();
    l[3 + 4] = u"     TotalItems:1O";
    l[3 + 7] = u"     LastUpdate:0";
    l[3 + 12] = u"      StartDate:12345";  // month 0: not a date
    writeCatalogue(l);
    CatalogueLoadReport report;
    Catalogue c = load(&report);
    ASSERT_EQ(c.size(), 3);
    // Each damaged value falls back to 0, while the untouched fields of the same row keep their
    // values.
    EXPECT_EQ(c.at(0).TotalItems, 0);
    EXPECT_EQ(c.at(0).LastUpdate, 0.0);
    EXPECT_EQ(c.at(0).StartDate, 0.0);
    EXPECT_EQ(c.at(0).NameDatabase, u"Alpha");
    EXPECT_EQ(c.at(0).StartTime, fixedTime());
    // The unparsable count is one report, and the two bad dates together are the other.
    EXPECT_EQ(report.problems.size(), 2u) << report.text();  // one per kind, not one per field
}

TEST_F(CatalogueLoad, NoPrefixOfAFileCrashesTheReader) {
    // Every truncation of a valid file, in bytes: the loader never fails or
    // reads past the end, and never keeps more rows than there are entries.
    const std::string full = encodeUtf16Lines(threeEntries());
    // All prefixes from 0 bytes to the whole file, including odd lengths that end inside a UTF-16
    // code unit.
    for (size_t n = 0; n <= full.size(); ++n) {
        ParsedCatalogue p = parseCatalogueLines(decodeTextLines(std::string_view(full).substr(0, n)));
        EXPECT_LE(p.entries.size(), 3u);
        // Any prefix more than four bytes short, one UTF-16LE "\r\n", must report damage; n = 0,
        // an empty text, counts too, unlike a missing file.
        if (n < full.size() - 4) {
            EXPECT_FALSE(p.problems.empty()) << n;
        }
    }
}

TEST_F(CatalogueLoad, Utf8AndAnsiFilesAreReadAndReported) {
    Lines l = catalogueLines({sampleEntry(u"aaaaaaaaaaaaa", u"Müsik", 3)});
    std::string body;
    // The same lines as UTF-8 text with "\r\n" and no byte order mark.
    for (const Text& line : l) body += toUtf8(line) + "\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* reported;
    };
    std::string ansi = body;
    // The ANSI copy replaces the two UTF-8 bytes of the title's non-ASCII letter with a single
    // byte.
    ansi.replace(ansi.find("M\xC3\xBCsik"), 7, "M\xFCsik");
    const Case cases[] = {
        {.name = "UTF-8 with mark", .bytes = "\xEF\xBB\xBF" + body, .reported = "UTF-8"},
        {.name = "ANSI", .bytes = ansi, .reported = "Windows-1252"},
    };
    for (const Case& c : cases) {
        writeFile(file(), c.bytes);
        CatalogueLoadReport report;
        Catalogue cat = load(&report);
        ASSERT_EQ(cat.size(), 1) << c.name;
        EXPECT_EQ(cat.at(0).NameDatabase, u"Müsik") << c.name;
        EXPECT_EQ(cat.at(0).TotalItems, 3) << c.name;
        // The only problem is the note naming the encoding found.
        EXPECT_EQ(report.problems.size(), 1u) << c.name << report.text();
        EXPECT_EQ(mentions(report.problems, c.reported), 1u) << c.name;
        EXPECT_EQ(bytes(), c.bytes) << c.name;
        // The next change writes UTF-16LE.
        ASSERT_TRUE(finishIndexEntry(paths, cat, u"aaaaaaaaaaaaa", IndexFinish{.totalItems = 4,
                                                                                .sizeDatabase = 0,
                                                                                .timeIndex = u"",
                                                                                .lastUpdate = fixedTime(),
                                                                                .startDate = fixedTime(),
                                                                                .startTime = fixedTime()})
                        .ok());
        // After the next write the file starts with the UTF-16LE byte order mark, and the title
        // reads back the same.
        EXPECT_EQ(bytes().substr(0, 2), "\xFF\xFE");
        EXPECT_EQ(load().at(0).NameDatabase, u"Müsik");
    }
}

TEST_F(CatalogueLoad, UnreadableFileFailsAndLeavesTheCatalogueEmpty) {
    // A folder at the file's path makes the read itself fail, unlike a missing file, which loads
    // empty.
    std::filesystem::create_directory(file());  // a folder where the file should be
    Catalogue c;
    // The row already there must be cleared when loading fails.
    c.append(sampleEntry(u"aaaaaaaaaaaaa", u"Old"));
    CatalogueLoadReport report;
    Status s = loadCatalogue(paths, c, report);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find("Databases.ini"), std::string::npos);
    EXPECT_TRUE(c.empty());
}

TEST_F(CatalogueLoad, StartUnpacksEveryPackedFileAndSkipsABrokenOne) {
    writeCatalogue(threeEntries());
    // Alpha: a good archive whose contents replace stale unpacked files.
    writeFile(dir / "src/aaaaaaaaaaaaa.dbt", "new entries");
    writeFile(dir / "src/aaaaaaaaaaaaa.prt", "new folders");
    ASSERT_TRUE(zipWrite(packedFilePath(paths, u"aaaaaaaaaaaaa"),
                         {{"aaaaaaaaaaaaa.dbt", dir / "src/aaaaaaaaaaaaa.dbt"},
                          {"aaaaaaaaaaaaa.prt", dir / "src/aaaaaaaaaaaaa.prt"}})
                    .ok());
    // A stale unpacked list present before the start must be replaced by the archive's copy.
    writeFile(entryListPath(paths, u"aaaaaaaaaaaaa"), "stale");
    // Beta: no archive. Gamma: not an archive at all.
    writeFile(packedFilePath(paths, u"ccccccccccccc"), "this is not a zip archive");

    Catalogue c;
    CatalogueLoadReport report;
    ASSERT_TRUE(readDataBases(paths, c, report).ok());
    EXPECT_EQ(c.size(), 3);
    // A broken archive is not catalogue damage: it goes to unpackFailures and leaves problems
    // empty.
    EXPECT_TRUE(report.problems.empty());
    ASSERT_EQ(report.unpackFailures.size(), 1u);
    // The failure names both the packed file and the database's title.
    EXPECT_NE(report.unpackFailures[0].find("ccccccccccccc.dbp"), std::string::npos) << report.unpackFailures[0];
    EXPECT_NE(report.unpackFailures[0].find("Gamma"), std::string::npos);
    EXPECT_EQ(readFile(entryListPath(paths, u"aaaaaaaaaaaaa")), "new entries");
    EXPECT_EQ(readFile(folderTablePath(paths, u"aaaaaaaaaaaaa")), "new folders");

    // Close: the unpacked pairs go, the packed files stay.
    removeUnpackedIndexFiles(paths, c);
    EXPECT_FALSE(fileExists(entryListPath(paths, u"aaaaaaaaaaaaa")));
    EXPECT_FALSE(fileExists(folderTablePath(paths, u"aaaaaaaaaaaaa")));
    EXPECT_TRUE(fileExists(packedFilePath(paths, u"aaaaaaaaaaaaa")));
}

TEST_F(CatalogueLoad, ARealNameThatIsAPathNamesNoFile) {
    // Each path is the databases folder, then the RealName, then an extension.
    EXPECT_EQ(entryListPath(paths, u"abc"), paths.databases + "abc.dbt");
    EXPECT_EQ(folderTablePath(paths, u"abc"), paths.databases + "abc.prt");
    EXPECT_EQ(packedFilePath(paths, u"abc"), paths.databases + "abc.dbp");
    // A file outside the databases folder, with the extension an entry list takes.
    writeFile(dir / "victim.dbt", "keep");
    Lines l = catalogueLines({sampleEntry(u"../victim", u"Evil")});
    writeCatalogue(l);
    CatalogueLoadReport report;
    Catalogue c = load(&report);
    ASSERT_EQ(c.size(), 1);
    // The row is kept, but its RealName is reported once as unusable.
    EXPECT_EQ(mentions(report.problems, "usable RealName"), 1u);
    removeUnpackedIndexFiles(paths, c);
    removeIndexFiles(paths, u"../victim");
    // Neither removal reached the file outside the databases folder.
    EXPECT_TRUE(fileExists(dir / "victim.dbt"));
}

}  // namespace
}  // namespace mrv::test
