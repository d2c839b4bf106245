// Every writer of Databases.ini: what it changes in the file, in the
// catalogue and in the chooser, and that a writer that cannot do its work
// leaves everything as it was.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "CatalogueFixture.h"
#include "catalogue/IndexFilePaths.h"
#include "catalogue/RealName.h"
#include "core/Format.h"
#include "core/SystemInfo.h"

namespace mrv::test {
namespace {

// Exercises the writers of Databases.ini (create, edit, delete, index finish, first-run default
// and import) against a fixture. The fixture holds three entries on disk, the same three in a
// working catalogue, and a chooser built from them. Each test compares the file's lines or bytes
// before and after the call with the working catalogue's rows and the chooser's rows. Several
// tests end by reloading the file and checking that it equals the working copy. The failure tests
// cover bad settings, an unknown RealName, a read-only folder, a file size limit and a malformed
// import. They check that the bytes, the catalogue and the chooser stay as they were.
class CatalogueWriters : public CatalogueFixture {
protected:
    // Three databases on disk and in the working copy; the chooser lists the
    // two that have items.
    void SetUp() override {
        // The base fixture's setup runs first, so paths and file() are ready before the file is
        // written.
        CatalogueFixture::SetUp();
        writeCatalogue(catalogueLines({sampleEntry(u"aaaaaaaaaaaaa", u"Alpha", 10),
                                       sampleEntry(u"bbbbbbbbbbbbb", u"Beta", 0),
                                       sampleEntry(u"ccccccccccccc", u"Gamma", 30)}));
        catalogue = load();
        // Beta has 0 items, so the chooser starts with two rows, Alpha at 0 and Gamma at 1; later
        // counts and indexes depend on this.
        AddBootNextGrid02(catalogue, chooser);
    }

    // StartTime has an odd second, 22:15:01, which the stored entry holds as 22:15:00 (checked by
    // the create test); every is text so the bad-settings cases can put non-numbers in it.
    DatabaseSettings settings() const {
        return DatabaseSettings{.title = u"New",
                                .include = u"/data/;",
                                .exclude = u"/data/tmp/;",
                                .scheduled = true,
                                .every = u"2",
                                .timeEvery = EveryDay,
                                .startDate = dateTimeFromCivil({2025, 1, 31, 0, 0, 0, 0}),
                                .startTime = dateTimeFromCivil({2000, 1, 1, 22, 15, 1, 0})};
    }

    // Lines of one entry (16 from its first line).
    Lines entryOf(const Lines& all, TextView realName) const {
        // A missing entry fails the test through EXPECT_GE and yields no lines.
        int first = findEntryFirstLine(all, realName);
        EXPECT_GE(first, 0);
        if (first < 0) return {};
        // The end is clamped to the file size, so a cut last entry gives fewer than 16 lines
        // instead of reading past the end.
        return Lines(all.begin() + first, all.begin() + std::min<size_t>(all.size(), first + kEntryLines));
    }

    // Working copy that the writers change along with the file.
    Catalogue catalogue;
    // Chooser rows that writers taking a chooser must keep in step.
    DatabaseChooser chooser;
};

TEST_F(CatalogueWriters, CreateAppendsAnEntryAndRaisesTheCount) {
    const Lines before = lines();
    Text rn;
    // The RealName chosen for the new entry comes back through rn; fixedTime() pins the time
    // values the entry gets.
    ASSERT_TRUE(createDatabase(paths, catalogue, settings(), &rn, fixedTime()).ok());
    EXPECT_TRUE(isRealName(rn));

    Lines after = lines();
    // One entry is 16 lines, so 3 entries plus header grow by exactly 16.
    ASSERT_EQ(after.size(), before.size() + 16);
    EXPECT_EQ(after[1], u"NumberDatabases:4");
    // Skips the header and the count line (index 1, which changes), then requires every old line
    // to appear unchanged at the same place.
    EXPECT_TRUE(std::equal(before.begin() + 2, before.end(), after.begin() + 2));  // old entries untouched
    ASSERT_EQ(catalogue.size(), 4);
    const DatabaseEntry& e = catalogue.at(3);
    EXPECT_EQ(e.RealName, rn);
    EXPECT_TRUE(e.Active);
    EXPECT_TRUE(e.UpdateDB);
    EXPECT_EQ(e.Every, 2);
    EXPECT_EQ(e.TimeEvery, EveryDay);
    // 22:15:01 from settings() is stored as 22:15:00: the odd second is dropped.
    EXPECT_EQ(e.StartTime, dateTimeFromCivil({2000, 1, 1, 22, 15, 0, 0}));  // two-second steps, as stored
    EXPECT_EQ(e.TotalItems, 0);
    EXPECT_EQ(e.SizeText, u"0");
    // The working copy equals what the next start loads.
    EXPECT_EQ(load().rows(), catalogue.rows());
    // The new entry has TotalItems 0, so the chooser keeps its two rows.
    EXPECT_EQ(chooser.size(), 2);  // no items yet: not in the chooser
}

TEST_F(CatalogueWriters, CreateNeverReusesANameOfTheCatalogueOrOfIndexFilesOnDisk) {
    std::vector<Text> taken;
    // Each call is given all names produced so far, so any repeat among the 200 shows up as a
    // duplicate below.
    for (int i = 0; i < 200; ++i) taken.push_back(newRealName(taken));
    std::sort(taken.begin(), taken.end());
    // After sorting, unique returning end proves no two of the 200 names are equal.
    EXPECT_EQ(std::unique(taken.begin(), taken.end()), taken.end());
    for (const Text& name : taken) {
        EXPECT_TRUE(isRealName(name)) << toUtf8(name);
        // No generated name contains the letter z, and isRealName rejects a z (next line) as well
        // as a 12-letter name.
        EXPECT_EQ(name.find(u'z'), Text::npos);
    }
    EXPECT_FALSE(isRealName(u"abcdefghijklz"));
    EXPECT_FALSE(isRealName(u"abcdefghijkl"));
}

TEST_F(CatalogueWriters, BadSettingsAreRefusedAndChangeNothing) {
    struct Case {
        const char* name;
        Text title, include, every;
        int32_t unit;
    };
    const Case cases[] = {
        {.name = "empty title", .title = u"  ", .include = u"/a/;", .every = u"12", .unit = 1},
        {.name = "empty include", .title = u"T", .include = u"", .every = u"12", .unit = 1},
        {.name = "every not a number", .title = u"T", .include = u"/a/;", .every = u"abc", .unit = 1},
        {.name = "every not whole", .title = u"T", .include = u"/a/;", .every = u"1.5", .unit = 1},
        {.name = "every empty", .title = u"T", .include = u"/a/;", .every = u"", .unit = 1},
        {.name = "every zero would never advance", .title = u"T", .include = u"/a/;", .every = u"0", .unit = 1},
        {.name = "unit out of range", .title = u"T", .include = u"/a/;", .every = u"3", .unit = 4},
    };
    // Taken once before all cases; every case, for both create and edit, must leave these same
    // bytes and rows.
    const std::string before = bytes();
    const auto rowsBefore = catalogue.rows();
    for (const Case& c : cases) {
        DatabaseSettings s = settings();
        s.title = c.title;
        s.include = c.include;
        s.every = c.every;
        s.timeEvery = c.unit;
        // Each bad setting is tried on create and on an edit of an existing entry, and both must
        // fail.
        EXPECT_FALSE(createDatabase(paths, catalogue, s).ok()) << c.name;
        Status edit = editDatabase(paths, catalogue, &chooser, u"bbbbbbbbbbbbb", s);
        EXPECT_FALSE(edit.ok()) << c.name;
        EXPECT_FALSE(edit.message().empty()) << c.name;
        // Checked after each case, so one case that writes cannot be hidden by a later one.
        EXPECT_EQ(bytes(), before) << c.name;
        EXPECT_EQ(catalogue.rows(), rowsBefore) << c.name;
    }
}

TEST_F(CatalogueWriters, EditChangesItsFieldsAndKeepsIndexFacts) {
    const Lines before = lines();
    DatabaseSettings s = settings();
    s.title = u"  Gamma renamed ";
    s.exclude = u"";
    // The title has spaces around it, and exclude is emptied to show how an empty field is
    // written.
    ASSERT_TRUE(editDatabase(paths, catalogue, &chooser, u"ccccccccccccc", s).ok());

    Lines after = lines();
    ASSERT_EQ(after.size(), before.size());
    // Gamma is the third entry, so the first 35 lines (3 header lines plus 16 each for Alpha and
    // Beta) come before it and are compared unchanged.
    Lines entry = entryOf(after, u"ccccccccccccc");
    Lines old = entryOf(before, u"ccccccccccccc");
    // The expected title line below is trimmed of the spaces given in settings.
    EXPECT_EQ(entry[0], u"         Active:True");
    EXPECT_EQ(entry[1], u"   NameDatabase:Gamma renamed");
    EXPECT_EQ(entry[3], u"        Exclude:");  // emptied: the label alone
    EXPECT_EQ(entry[8], u"       UpdateDB:False");
    EXPECT_EQ(entry[9], u"    ScheduledDB:True");
    EXPECT_EQ(entry[10], u"          Every:2");
    EXPECT_EQ(entry[11], u"      TimeEvery:2");
    for (int kept : {4, 5, 6, 7, 14, 15}) EXPECT_EQ(entry[kept], old[kept]) << kept;
    // The other entries are untouched.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 35, after.begin()));

    // The row keeps its 30 items from the file while taking the new title.
    const DatabaseEntry& row = *catalogue.entry(u"ccccccccccccc");
    EXPECT_EQ(row.NameDatabase, u"Gamma renamed");
    EXPECT_EQ(row.TotalItems, 30);
    EXPECT_FALSE(row.UpdateDB);
    EXPECT_EQ(load().rows(), catalogue.rows());
    // Gamma stays at chooser row 1 and shows the new title there.
    ASSERT_EQ(chooser.find(u"ccccccccccccc"), 1);
    EXPECT_EQ(chooser.at(1).NameDatabase, u"Gamma renamed");
}

TEST_F(CatalogueWriters, DeleteRemovesTheEntryItsIndexFilesAndItsRows) {
    for (const char* ext : {".dbt", ".prt", ".dbp", ".dbv", ".dbo"}) {
        // Index files for a deleted entry and for one that stays, to show the delete removes only
        // its own.
        writeFile(paths.databases + "aaaaaaaaaaaaa" + ext, "x");
        writeFile(paths.databases + "ccccccccccccc" + ext, "x");
    }
    const Lines before = lines();
    ASSERT_TRUE(deleteDatabase(paths, catalogue, &chooser, u"aaaaaaaaaaaaa").ok());

    Lines after = lines();
    Lines expected = before;
    expected.erase(expected.begin() + 3, expected.begin() + 19);
    expected[1] = u"NumberDatabases:2";
    EXPECT_EQ(after, expected);
    for (const char* ext : {".dbt", ".prt", ".dbp", ".dbv", ".dbo"}) {
        EXPECT_FALSE(fileExists(paths.databases + "aaaaaaaaaaaaa" + ext)) << ext;
        EXPECT_TRUE(fileExists(paths.databases + "ccccccccccccc" + ext)) << ext;
    }
    EXPECT_EQ(catalogue.realNames(), (std::vector<Text>{u"bbbbbbbbbbbbb", u"ccccccccccccc"}));
    EXPECT_EQ(chooser.find(u"aaaaaaaaaaaaa"), -1);
    // Only Gamma is left in the chooser, since Beta with 0 items never had a row.
    EXPECT_EQ(chooser.size(), 1);
}

TEST_F(CatalogueWriters, DeletingEveryDatabaseLeavesTheHeaderWithCountZero) {
    // A copy of the RealNames is taken before the loop, so the deletes do not change the list
    // being walked.
    for (const Text& rn : catalogue.realNames()) ASSERT_TRUE(deleteDatabase(paths, catalogue, &chooser, rn).ok());
    // The exact bytes: a UTF-16LE byte order mark, then the header, the count 0 and an empty line,
    // each ending in CRLF.
    EXPECT_EQ(bytes(), "\xFF\xFE" + utf16le(";Databases - NOT EDIT\r\nNumberDatabases:0\r\n\r\n"));
    EXPECT_TRUE(catalogue.empty());
    EXPECT_TRUE(chooser.empty());
}

TEST_F(CatalogueWriters, AWriterThatCannotFindTheEntryChangesNothing) {
    const std::string before = bytes();
    // In the working copy but not in the file (the file was changed behind our back).
    Catalogue extra = catalogue;
    // ddddddddddddd is only in this copy's memory, never in the file.
    extra.append(sampleEntry(u"ddddddddddddd", u"Ghost"));
    IndexFinish finish;
    finish.totalItems = 5;
    // Both cases must fail: the name is absent from the catalogue, or present in memory but absent
    // from the file; neither may touch the file.
    for (Catalogue* c : {&catalogue, &extra}) {
        EXPECT_FALSE(editDatabase(paths, *c, &chooser, u"ddddddddddddd", settings()).ok());
        EXPECT_FALSE(deleteDatabase(paths, *c, &chooser, u"ddddddddddddd").ok());
        EXPECT_FALSE(finishIndexEntry(paths, *c, u"ddddddddddddd", finish).ok());
        EXPECT_EQ(bytes(), before);
    }
    // The failed writers also leave both catalogues at their sizes: the ghost stays in the copy,
    // and nothing is added to the real one.
    EXPECT_EQ(extra.size(), 4);
    EXPECT_EQ(catalogue.size(), 3);
}

TEST_F(CatalogueWriters, IndexFinishUpdatesItsSixFieldsAndTheRow) {
    const Lines before = lines();
    // Odd second on purpose: 8:00:03 is stored as 8:00:02 (checked on the row below).
    const DateTime written = dateTimeFromCivil({2024, 6, 1, 8, 0, 3, 0});
    const DateTime next = dateTimeFromCivil({2024, 6, 1, 20, 0, 0, 0});
    ASSERT_TRUE(finishIndexEntry(paths, catalogue, u"bbbbbbbbbbbbb",
                                 IndexFinish{.totalItems = 1234,
                                             .sizeDatabase = 1536,
                                             .timeIndex = u"01m 05s 020ms",
                                             .lastUpdate = written,
                                             .startDate = next,
                                             .startTime = next})
                    .ok());
    Lines after = lines();
    Lines entry = entryOf(after, u"bbbbbbbbbbbbb");
    Lines old = entryOf(before, u"bbbbbbbbbbbbb");
    EXPECT_EQ(entry[4], u"     TotalItems:1234");
    EXPECT_EQ(entry[5], u"   SizeDatabase:1536");
    EXPECT_EQ(entry[6], u"      TimeIndex:01m 05s 020ms");
    // The date fields are written as the number packDosDateTime gives, not as text.
    EXPECT_EQ(entry[7], u"     LastUpdate:" + numberText(packDosDateTime(written)));
    EXPECT_EQ(entry[12], u"      StartDate:" + numberText(packDosDateTime(next)));
    EXPECT_EQ(entry[13], u"      StartTime:" + numberText(packDosDateTime(next)));
    // Every field outside the six index fields must stay as it was.
    for (int kept : {0, 1, 2, 3, 8, 9, 10, 11, 14, 15}) EXPECT_EQ(entry[kept], old[kept]) << kept;

    const DatabaseEntry& row = *catalogue.entry(u"bbbbbbbbbbbbb");
    EXPECT_EQ(row.TotalItems, 1234);
    EXPECT_EQ(row.SizeText, sizeText(1536));
    // The row holds the written time rounded down to an even second.
    EXPECT_EQ(row.LastUpdate, dateTimeFromCivil({2024, 6, 1, 8, 0, 2, 0}));
    EXPECT_EQ(load().rows(), catalogue.rows());
    // The chooser follows when the builder asks for it.
    ManagerItemsNextGrid02(catalogue, chooser);
    // Beta now has items, so the refresh adds it at the end, as row 2.
    EXPECT_EQ(chooser.size(), 3);
    EXPECT_EQ(chooser.at(2).RealName, u"bbbbbbbbbbbbb");
}

TEST_F(CatalogueWriters, FirstRunDefaultReplacesTheFile) {
    Catalogue empty;
    Text rn;
    // The catalogue starts empty and receives the single default entry.
    ASSERT_TRUE(writeFirstRunDefault(paths, empty, u"( OFFICE ) SYSTEM", u"/;", &rn, fixedTime()).ok());
    Lines after = lines();
    // 19 lines: 3 header lines plus one 16-line entry.
    ASSERT_EQ(after.size(), 19u);
    EXPECT_EQ(after[1], u"NumberDatabases:1");
    ASSERT_EQ(empty.size(), 1);
    const DatabaseEntry& e = empty.at(0);
    DatabaseEntry expected;
    expected.Active = true;
    expected.NameDatabase = u"( OFFICE ) SYSTEM";
    expected.Include = u"/;";
    expected.LastUpdate = expected.StartDate = expected.StartTime = fixedTime();
    expected.ScheduledDB = true;
    expected.Every = 12;
    expected.TimeEvery = EveryHour;
    expected.RealName = rn;
    // The whole entry must equal one built by hand: active, scheduled every 12 hours, all three
    // times fixedTime(), with the returned RealName.
    EXPECT_EQ(e, expected);
    EXPECT_EQ(load().rows(), empty.rows());

    // The title is the default prefix, the first string, then " - Noname Drive", given an empty
    // second string.
    EXPECT_EQ(firstRunDefaultTitle({u"SYSTEM", u""}), defaultTitlePrefix() + u"SYSTEM - Noname Drive");
}

TEST_F(CatalogueWriters, ExportTextAndImportAppend) {
    DatabaseEntry off = catalogue.at(0);
    off.Active = false;
    Lines exported = catalogueExportText({off, catalogue.at(2)});
    // 3 header lines plus 16 per entry for two entries.
    ASSERT_EQ(exported.size(), 3u + 2 * 16);
    EXPECT_EQ(exported[1], u"NumberDatabases:2");
    EXPECT_EQ(exported[3], u"         Active:True");  // an exported database arrives selected
    // The second exported entry's lines are the same as entryLines gives for that row.
    EXPECT_EQ(Lines(exported.begin() + 19, exported.end()), entryLines(catalogue.at(2)));

    // Importing into a catalogue of three.
    Lines imported = exported;
    // Index 3 + 14 is the RealName line of the first exported entry and 19 + 14 that of the
    // second; new names keep the imported entries apart from the three already there.
    imported[3 + 14] = u"       RealName:ddddddddddddd";
    imported[19 + 14] = u"       RealName:eeeeeeeeeeeee";
    const Lines before = lines();
    std::vector<std::string> problems;
    ASSERT_TRUE(appendImportedEntries(paths, catalogue, imported, 5, &problems).ok());
    EXPECT_TRUE(problems.empty());
    Lines after = lines();
    ASSERT_EQ(after.size(), before.size() + 32);
    EXPECT_EQ(after[1], u"NumberDatabases:5");
    // The file's new tail is the imported text without its 3 header lines, in the same order.
    EXPECT_EQ(Lines(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end()),
              Lines(imported.begin() + 3, imported.end()));
    EXPECT_EQ(catalogue.realNames(), (std::vector<Text>{u"aaaaaaaaaaaaa", u"bbbbbbbbbbbbb", u"ccccccccccccc",
                                                        u"ddddddddddddd", u"eeeeeeeeeeeee"}));
    EXPECT_EQ(load().rows(), catalogue.rows());
}

TEST_F(CatalogueWriters, AMalformedImportIsRefusedWhole) {
    Lines imported = catalogueExportText({catalogue.at(0)});
    imported[1] = u"NumberDatabases:2";  // says two, holds one
    const std::string before = bytes();
    std::vector<std::string> problems;
    // The mismatch between count and entries fails the whole import: the problem list is filled,
    // and no entry is added to the file or the catalogue.
    EXPECT_FALSE(appendImportedEntries(paths, catalogue, imported, 5, &problems).ok());
    EXPECT_FALSE(problems.empty());
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(catalogue.size(), 3);
}

TEST_F(CatalogueWriters, CreateStartsAMissingFileAndEmptyOneAlike) {
    // Without a file, create writes the header and one entry, 19 lines.
    std::filesystem::remove(file());
    Catalogue c;
    ASSERT_TRUE(createDatabase(paths, c, settings(), nullptr, fixedTime()).ok());
    EXPECT_EQ(lines().size(), 19u);
    // An empty file is treated the same way, with the header line written first.
    writeFile(file(), "");
    Catalogue c2;
    ASSERT_TRUE(createDatabase(paths, c2, settings(), nullptr, fixedTime()).ok());
    EXPECT_EQ(lines().size(), 19u);
    EXPECT_EQ(lines()[0], u";Databases - NOT EDIT");
}

// A folder the writer may not write into: the old file stays, the error says so.
TEST_F(CatalogueWriters, ReadOnlyFolderKeepsTheOldFile) {
    ::chmod(paths.databases.c_str(), 0555);
    // If the folder is still writable after removing write rights, the permissions are not
    // enforced here, so the test restores them and skips.
    if (::access(paths.databases.c_str(), W_OK) == 0) {
        ::chmod(paths.databases.c_str(), 0755);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    const std::string before = bytes();
    // The permissions are restored right after the call, before any assertion can end the test, so
    // the fixture can clean the folder.
    Status s = createDatabase(paths, catalogue, settings());
    ::chmod(paths.databases.c_str(), 0755);
    ASSERT_FALSE(s.ok());
    // The error names the file it could not write.
    EXPECT_NE(s.message().find("Databases.ini"), std::string::npos) << s.message();
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(catalogue.size(), 3);
}

// A full disk, as a file size limit (which holds for root too): the write of
// the temporary file fails, the old file and the working copy stay.
TEST_F(CatalogueWriters, FullDiskKeepsTheOldFile) {
    const std::string before = bytes();
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file size limit raises SIGXFSZ, which by default ends the process; ignoring
    // it makes the write fail with an error instead.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // A 512-byte limit on any file this process writes; the writers' temporary file must pass this
    // size to hold the catalogue.
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // All three writers run under the limit; the limit and the signal handler are restored before
    // any assertion runs.
    Status created = createDatabase(paths, catalogue, settings());
    Status edited = editDatabase(paths, catalogue, &chooser, u"aaaaaaaaaaaaa", settings());
    Status deleted = deleteDatabase(paths, catalogue, &chooser, u"bbbbbbbbbbbbb");
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);

    for (const Status* s : {&created, &edited, &deleted}) {
        // Each writer must fail and name Databases.ini in its message.
        EXPECT_FALSE(s->ok());
        EXPECT_NE(s->message().find("Databases.ini"), std::string::npos) << s->message();
    }
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(catalogue.size(), 3);
    EXPECT_EQ(catalogue.at(0).NameDatabase, u"Alpha");
    // The chooser keeps its two rows: neither the failed edit nor the failed delete changed it.
    EXPECT_EQ(chooser.size(), 2);
    std::vector<std::string> left;
    // Lists every name in the folder, so a leftover temporary file would show as a second entry.
    for (auto& f : std::filesystem::directory_iterator(paths.databases)) left.push_back(f.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"Databases.ini"});  // no temporary file left behind
}

}  // namespace
}  // namespace mrv::test
