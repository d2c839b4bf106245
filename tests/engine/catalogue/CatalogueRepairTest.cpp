// Writers of Databases.ini on a damaged catalogue: a file that can be
// repaired without losing an entry is repaired first (the original kept as
// Databases.ini.bak); any other is refused and left as it was.
#include <filesystem>
#include <functional>

#include "CatalogueFixture.h"
#include "catalogue/CatalogueRepair.h"

namespace mrv::test {
namespace {

// Checks that a writer of Databases.ini repairs a damaged catalogue when every readable entry
// survives, and refuses otherwise. threeEntries builds the sound three-entry file that each case
// starts from. Each table case damages those lines, writes them, loads the catalogue and calls
// createDatabase. A refusal must leave the bytes untouched and no backup. A repair must leave the
// damaged bytes in the backup and a file that reloads cleanly with the expected RealNames plus the
// new one. A second test calls prepareCatalogueForWriting directly to check its note, and that a
// sound file is not rewritten.
Lines threeEntries() {
    return catalogueLines({sampleEntry(u"aaaaaaaaaaaaa", u"Alpha", 10), sampleEntry(u"bbbbbbbbbbbbb", u"Beta", 0),
                           sampleEntry(u"ccccccccccccc", u"Gamma", 30)});
}

class CatalogueRepair : public CatalogueFixture {};

TEST_F(CatalogueRepair, WritersRepairWhatLosesNothingAndRefuseTheRest) {
    // One damage applied to the sound file; entriesAfter is only checked when repaired is true.
    const struct Case {
        const char* name;
        std::function<void(Lines&)> damage;
        bool repaired;                 // else refused
        std::vector<Text> entriesAfter;  // RealNames in the file after a create, new one not counted
        const char* says;              // a piece of the message
    } cases[] = {
        {.name = "cut inside the last entry",
         .damage = [](Lines& l) { l.resize(l.size() - 9); },
         .repaired = true,
         .entriesAfter = {u"aaaaaaaaaaaaa", u"bbbbbbbbbbbbb"},
         .says = "ends inside an entry"},
        {.name = "count smaller than the entries",
         .damage = [](Lines& l) { l[1] = countLine(1); },
         .repaired = true,
         .entriesAfter = {u"aaaaaaaaaaaaa", u"bbbbbbbbbbbbb", u"ccccccccccccc"},
         .says = "line 2 counted 1 databases"},
        {.name = "count larger than the entries",
         .damage = [](Lines& l) { l[1] = countLine(7); },
         .repaired = true,
         .entriesAfter = {u"aaaaaaaaaaaaa", u"bbbbbbbbbbbbb", u"ccccccccccccc"},
         .says = "line 2 counted 7 databases"},
        {.name = "last empty line missing",
         .damage = [](Lines& l) { l.pop_back(); },
         .repaired = true,
         .entriesAfter = {u"aaaaaaaaaaaaa", u"bbbbbbbbbbbbb", u"ccccccccccccc"},
         .says = "lacked its empty line"},
        {.name = "shared RealName",
         .damage =
             [](Lines& l) {
                 // Header length plus one entry length reaches the second entry, whose RealName
                 // becomes the first's, so two entries carry the same name.
                 updateFieldLine(l, kCatalogueHeaderLines + kEntryLines, CatalogueField::RealName, u"aaaaaaaaaaaaa");
             },
         .repaired = false,
         .entriesAfter = {},
         .says = "share the RealName aaaaaaaaaaaaa"},
        {.name = "RealName that is no RealName",
         .damage = [](Lines& l) { updateFieldLine(l, kCatalogueHeaderLines, CatalogueField::RealName, u"short"); },
         .repaired = false,
         .entriesAfter = {},
         .says = "not 13 letters"},
        {.name = "a line taken out in the middle",
         .damage = [](Lines& l) { l.erase(l.begin() + kCatalogueHeaderLines + 3); },
         .repaired = false,
         .entriesAfter = {},
         .says = "no RealName line where it must be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a backup, so the no-backup check on refusal cannot pass or fail
        // because of an earlier case's file.
        std::filesystem::remove(file() + ".bak");
        Lines damaged = threeEntries();
        c.damage(damaged);
        writeCatalogue(damaged);
        // The damaged bytes as written; a refusal must leave exactly these, and a repair must move
        // exactly these into the backup.
        const std::string before = bytes();
        Catalogue catalogue = load();
        Text added;
        DatabaseSettings settings;
        settings.title = u"New";
        settings.include = u"/new/;";
        settings.startDate = settings.startTime = fixedTime();
        // The create is the writer under test: it triggers the repair or the refusal before adding
        // the entry.
        const Status s = createDatabase(paths, catalogue, settings, &added);
        if (!c.repaired) {
            ASSERT_FALSE(s.ok());
            EXPECT_NE(s.message().find(c.says), std::string::npos) << s.message();
            EXPECT_EQ(bytes(), before);
            EXPECT_FALSE(std::filesystem::exists(file() + ".bak"));
            continue;
        }
        ASSERT_TRUE(s.ok()) << s.message();
        // The backup holds the damaged file byte for byte, not a partly repaired one.
        EXPECT_EQ(readFile(file() + ".bak"), before);
        // Every entry that could be read is there, the new one last, and the
        // file reads back without a problem.
        CatalogueLoadReport report;
        const Catalogue after = load(&report);
        // A reload of the repaired file must report no problem; the first one is printed when it
        // does.
        EXPECT_TRUE(report.problems.empty()) << (report.problems.empty() ? "" : report.problems.front());
        std::vector<Text> expected = c.entriesAfter;
        expected.push_back(added);
        EXPECT_EQ(after.realNames(), expected);
        // The working catalogue passed to createDatabase must end up equal to what a fresh load
        // reads.
        EXPECT_EQ(catalogue.realNames(), expected);
    }
}

TEST_F(CatalogueRepair, TheNoteSaysWhatWasMendedAndASoundFileIsLeftAlone) {
    writeCatalogue(threeEntries());
    const std::string sound = bytes();
    Catalogue catalogue = load();
    std::string note;
    // On a sound file the preparation succeeds with an empty note and leaves the bytes unchanged.
    ASSERT_TRUE(prepareCatalogueForWriting(paths, catalogue, &note).ok());
    EXPECT_EQ(note, "");
    EXPECT_EQ(bytes(), sound);

    Lines cut = threeEntries();
    // The count line claims two entries while three are present, so the third entry is hidden from
    // a reader that trusts the count.
    cut[1] = countLine(2);
    writeCatalogue(cut);
    ASSERT_TRUE(prepareCatalogueForWriting(paths, catalogue, &note).ok());
    EXPECT_NE(note.find("Databases.ini.bak"), std::string::npos) << note;
    // After the repair the working catalogue holds all three entries again.
    EXPECT_EQ(catalogue.size(), 3);  // the hidden third entry is back
}

}  // namespace
}  // namespace mrv::test
