/*
 * Runs exportDatabases and importDatabases end to end on throwaway program folders. Home builds a
 * folder whose catalogue holds databases with the index files an index run leaves: the entry list
 * (.dbt), the folder table (.prt) and the packed zip of both. ExportedPair exports two such
 * databases into one archive that the import tests then read. The export tests check the archive's
 * entry order, its compression, the UTF-16 catalogue text inside it, the fallback to the packed
 * file, and the refusal of targets that are not regular files. The import tests check a merge into
 * an existing catalogue, installation into a fresh folder, renaming on a RealName clash, and that
 * a damaged archive or a too-small disk leaves databases, catalogue, chooser and tmp untouched.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <zip.h>

#include <filesystem>
#include <functional>
#include <map>

#include "catalogue/CatalogueFile.h"
#include "catalogue/IndexFilePaths.h"
#include "core/TextFile.h"
#include "core/Zip.h"
#include "exchange/DatabaseImport.h"
#include "exchange/ExportMRV.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A program folder with a catalogue whose databases have index files.
struct Home {
    TempDir dir;
    // dir is declared before paths, so the temporary folder already exists when paths is built
    // from it; swapping the two declarations would build paths from an unconstructed member.
    AppPaths paths = AppPaths::forFolder(dir.path());
    Catalogue catalogue;
    DatabaseChooser chooser;

    // The fresh-folder import test leaves these folders out on purpose, so only Home creates them.
    Home() { paths.createFolders(); }

    // Creates a database with an entry list, a folder table and its packed
    // file, as an index run leaves them.
    Text add(const char* title, int32_t items = 3, bool active = true) {
        DatabaseSettings settings;
        settings.title = fromUtf8(title);
        settings.include = u"/data/" + fromUtf8(title) + u"/;";
        Text realName;
        EXPECT_TRUE(createDatabase(paths, catalogue, settings, &realName));
        // The entry and folder lines contain the title, so the byte comparisons in later tests can
        // tell one database's files from another's.
        std::string dbt = encodeUtf16Lines({u"5.0.0.4", u"0000001/" + fromUtf8(title) + u".txt/0/12/1700000000"});
        std::string prt = encodeUtf16Lines({u"0000001//data/" + fromUtf8(title) + u"/"});
        test::writeFile(entryListPath(paths, realName), dbt);
        test::writeFile(folderTablePath(paths, realName), prt);
        EXPECT_TRUE(zipWrite(packedFilePath(paths, realName),
                             {{toUtf8(realName) + ".dbt", entryListPath(paths, realName)},
                              {toUtf8(realName) + ".prt", folderTablePath(paths, realName)}}));
        IndexFinish finish;
        finish.totalItems = items;
        // SizeDatabase is set to the size of the packed file, which the export test later expects
        // to find in the exported catalogue text.
        finish.sizeDatabase = static_cast<int64_t>(fs::file_size(packedFilePath(paths, realName)));
        finish.timeIndex = u"01s 020ms";
        finish.lastUpdate = 45000.5;
        EXPECT_TRUE(finishIndexEntry(paths, catalogue, realName, finish));
        if (!active) {
            // Not ticked for indexing: the file says "Active:False".
            Lines lines;
            EXPECT_TRUE(readTextLines(catalogueFilePath(paths), lines));
            // The catalogue is reloaded after the file is edited, so the in-memory rows match the
            // file that export and import read.
            updateFieldLine(lines, findEntryFirstLine(lines, realName), CatalogueField::Active, u"False");
            EXPECT_TRUE(writeTextLines(catalogueFilePath(paths), lines));
            CatalogueLoadReport report;
            EXPECT_TRUE(loadCatalogue(paths, catalogue, report));
        }
        return realName;
    }

    // Rows come back in the order add was called, which is what the indexes used in the tests rely
    // on.
    std::vector<DatabaseEntry> entries() const { return catalogue.rows(); }
    std::string catalogueBytes() const { return test::readFile(catalogueFilePath(paths)); }
};

// Every file below a folder with its bytes, to show that nothing changed.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    // The error_code form turns a missing folder into an empty map instead of an exception, which
    // the disk-space test relies on.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) files[it->path().string()] = test::readFile(it->path().string());
    return files;
}

// The compression methods of an archive's entries.
std::vector<int> compressionMethods(const std::string& archive) {
    std::vector<int> methods;
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    // On an archive that cannot be opened the result is empty, so the comparison fails instead of
    // the test crashing.
    if (!z) return methods;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        methods.push_back(st.comp_method);
    }
    zip_discard(z);
    return methods;
}

std::string entryBytes(const std::string& archive, const std::string& name) {
    TempDir out;
    EXPECT_TRUE(zipExtractAll(archive, out.path()));
    return test::readFile(out / name);
}

TEST(Export, TwoDatabasesGiveFiveEntriesAndTheCatalogueText) {
    Home home;
    // "Skipped" takes row 0 and is left out of the chosen rows, so its files must not appear in
    // the archive.
    home.add("Skipped");
    Text first = home.add("Photos", 3, false);
    Text second = home.add("Music");
    std::vector<DatabaseEntry> chosen = {home.entries()[1], home.entries()[2]};
    std::string archive = home.dir / "out.exp";
    ASSERT_TRUE(exportDatabases(home.paths, chosen, archive));

    std::vector<std::string> names;
    ASSERT_TRUE(zipList(archive, names));
    const std::string a = toUtf8(first), b = toUtf8(second);
    // Each chosen database gives its .dbt and then its .prt, in the chosen order, and the
    // catalogue text comes last.
    EXPECT_EQ(names, (std::vector<std::string>{a + ".dbt", a + ".prt", b + ".dbt", b + ".prt", "Databases.ini"}));
    EXPECT_EQ(compressionMethods(archive), std::vector<int>(5, ZIP_CM_DEFLATE));
    EXPECT_EQ(entryBytes(archive, a + ".dbt"), test::readFile(entryListPath(home.paths, first)));
    EXPECT_EQ(entryBytes(archive, b + ".prt"), test::readFile(folderTablePath(home.paths, second)));

    std::string text = entryBytes(archive, "Databases.ini");
    Lines lines = decodeTextLines(text);
    // Three header lines plus 16 lines per database. Blocks start at 3 + 16 * i, RealName is the
    // 15th line of a block and an empty line closes it: 3 + 14 = 17, 19 + 14 = 33, 19 + 15 = 34.
    ASSERT_EQ(lines.size(), 3u + 16u * 2u);
    EXPECT_EQ(text, encodeUtf16Lines(lines));  // FF FE, and CR LF after every line, the last too
    EXPECT_EQ(lines[0], u";Databases - NOT EDIT");
    EXPECT_EQ(lines[1], u"NumberDatabases:2");
    EXPECT_EQ(lines[3], u"         Active:True");  // also for the database not ticked for indexing
    EXPECT_EQ(lines[4], u"   NameDatabase:Photos");
    // The size is that of the packed file, as recorded by finishIndexEntry in add.
    EXPECT_EQ(lines[8], u"   SizeDatabase:" + numberText(int64_t(fs::file_size(packedFilePath(home.paths, first)))));
    EXPECT_EQ(lines[17], u"       RealName:" + first);
    EXPECT_EQ(lines[33], u"       RealName:" + second);
    EXPECT_EQ(lines[34], u"");
}

TEST(Export, OnlyPackedDatabaseIsTakenFromItsPackedFile) {
    Home home;
    Text one = home.add("One");
    // Both files are read before they are removed, so the archive's entries can be compared with
    // the original bytes.
    const std::string dbt = test::readFile(entryListPath(home.paths, one));
    const std::string prt = test::readFile(folderTablePath(home.paths, one));
    removeUnpackedIndexFiles(home.paths, home.catalogue);  // as the program leaves them at close
    auto before = snapshot(home.paths.databases);
    std::string archive = home.dir / "out.exp";
    ASSERT_TRUE(exportDatabases(home.paths, home.entries(), archive));
    EXPECT_EQ(entryBytes(archive, toUtf8(one) + ".dbt"), dbt);
    EXPECT_EQ(entryBytes(archive, toUtf8(one) + ".prt"), prt);
    // Reading the packed file must not unpack anything into the databases folder, and the check
    // after it shows no out.exp-prefixed temporary file is left beside the archive.
    EXPECT_EQ(snapshot(home.paths.databases), before);
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(home.dir.path()))
        if (e.path().filename().string().starts_with("out.exp")) beside.push_back(e.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"out.exp"});
}

TEST(Export, DatabaseWithoutIndexFilesIsRefusedAndNoArchiveIsLeft) {
    Home home;
    Text one = home.add("One");
    Text two = home.add("Two");
    // Removing both the folder table and the packed file leaves no source at all for Two's .prt.
    fs::remove(folderTablePath(home.paths, two));
    fs::remove(packedFilePath(home.paths, two));
    std::string archive = home.dir / "out.exp";
    // A file already at the target must survive a failed export byte for byte.
    test::writeFile(archive, "earlier archive");
    Status s = exportDatabases(home.paths, home.entries(), archive);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("\"Two\" has no index file " + toUtf8(two) + ".prt"), std::string::npos)
        << s.message();
    EXPECT_EQ(test::readFile(archive), "earlier archive");
    EXPECT_FALSE(exportDatabases(home.paths, {}, archive));
    // An empty selection and the same row chosen twice are both refused.
    EXPECT_FALSE(exportDatabases(home.paths, {home.entries()[0], home.entries()[0]}, archive));
    // Nothing beside the archive either (temporary files removed).
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(home.dir.path()))
        if (e.is_regular_file()) beside.push_back(e.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"out.exp"});
}

// The archive goes through a link to its target (the link stays a link);
// a name that is no regular file is refused and left as it was, where the
// rename would have replaced it (as root even a device).
TEST(Export, WritesThroughALinkAndRefusesWhatIsNoRegularFile) {
    Home home;
    home.add("Photos");
    const std::string dir = home.dir / "out/";
    test::makeDirs(dir + "real/");
    test::writeFile(dir + "real/old.exp", "earlier archive");
    fs::create_symlink("real/old.exp", dir + "link.exp");
    fs::create_symlink("link.exp", dir + "link-to-link.exp");
    // The dangling link's target does not exist yet, so the export has to create real/new.exp
    // through the link; the check after the loop confirms it was created.
    fs::create_symlink("real/new.exp", dir + "dangling.exp");
    for (const char* name : {"link.exp", "link-to-link.exp", "dangling.exp"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(exportDatabases(home.paths, home.entries(), dir + name));
        EXPECT_TRUE(fs::is_symlink(dir + name));
        std::vector<std::string> names;
        EXPECT_TRUE(zipList(dir + name, names));
        EXPECT_EQ(names.size(), 3u);
    }
    EXPECT_TRUE(fs::is_regular_file(dir + "real/new.exp"));

    ASSERT_EQ(::mkfifo((dir + "fifo.exp").c_str(), 0644), 0);
    fs::create_symlink("fifo.exp", dir + "to-fifo.exp");
    test::makeDirs(dir + "folder.exp/");
    // Two links that point at each other can never be resolved to a file.
    fs::create_symlink("loop-b.exp", dir + "loop-a.exp");
    fs::create_symlink("loop-a.exp", dir + "loop-b.exp");
    struct Refused {
        const char* name;
        const char* messagePart;
    };
    std::vector<Refused> refused = {
        {.name = "fifo.exp", .messagePart = "it is a FIFO"},
        {.name = "to-fifo.exp", .messagePart = "leads to " },
        {.name = "folder.exp", .messagePart = "it is a folder; name a file"},
        {.name = "loop-a.exp", .messagePart = "loop"},
    };
    // A device of our own (the test runs as root): /dev/full itself must
    // never be put at risk.
    if (::mknod((dir + "device").c_str(), S_IFCHR | 0644, makedev(1, 7)) == 0)
        refused.push_back({.name = "device", .messagePart = "it is a character device"});
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        // symlink_status looks at the name itself, not at what it leads to, so a link that got
        // replaced would show up as a changed type.
        const auto before = fs::symlink_status(dir + r.name).type();
        const Status s = exportDatabases(home.paths, home.entries(), dir + r.name);
        EXPECT_FALSE(s);
        EXPECT_NE(s.message().find(r.messagePart), std::string::npos) << s.message();
        EXPECT_NE(s.message().find("nothing was exported"), std::string::npos) << s.message();
        EXPECT_EQ(fs::symlink_status(dir + r.name).type(), before);
    }
    // The FIFO is still a FIFO and the folder is still empty: the refused names were not written
    // into either.
    EXPECT_EQ(fs::status(dir + "fifo.exp").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_empty(dir + "folder.exp"));
}

// An archive of two databases written by a home of its own.
struct ExportedPair {
    Home source;
    Text first, second;
    std::string archive;
    ExportedPair() {
        first = source.add("Photos", 7);
        // Music's total of 0 items is what the fresh-folder test uses to leave it out of the
        // chooser.
        second = source.add("Music", 0);  // nothing indexed: not offered for searching
        archive = source.dir / "pair.exp";
        EXPECT_TRUE(exportDatabases(source.paths, source.entries(), archive));
    }
};

TEST(Import, IntoACatalogueOfThree) {
    ExportedPair pair;
    Home home;
    home.add("A");
    home.add("B");
    home.add("C");
    // AddBootNextGrid02 is called so the chooser holds rows for the three existing databases, the
    // baseline for the two imported rows at 3 and 4.
    AddBootNextGrid02(home.catalogue, home.chooser);
    // Files of an earlier failed import must not travel with this one.
    test::writeFile(home.paths.tmp + "kkkkkkkkkkkkk.dbt", "stale");
    test::writeFile(home.paths.tmp + "kkkkkkkkkkkkk.prt", "stale");

    ImportReport report;
    ASSERT_TRUE(importDatabases(home.paths, pair.archive, home.catalogue, &home.chooser, report));
    // Five entries: two .dbt/.prt pairs and the catalogue text.
    EXPECT_EQ(report.fileEntries, 5);
    EXPECT_EQ(report.realNames, (std::vector<Text>{pair.first, pair.second}));
    EXPECT_TRUE(report.notes.empty());
    // An existing catalogue gets the imported rows added to it; the archive's catalogue text is
    // not installed over it.
    EXPECT_FALSE(report.installedAsCatalogue);

    Lines lines = decodeTextLines(home.catalogueBytes());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], u"NumberDatabases:5");
    ASSERT_EQ(home.catalogue.size(), 5);
    EXPECT_EQ(home.catalogue.at(3).NameDatabase, u"Photos");
    EXPECT_EQ(home.catalogue.at(4).RealName, pair.second);
    // The file reloads to the same rows.
    Catalogue reloaded;
    CatalogueLoadReport load;
    ASSERT_TRUE(loadCatalogue(home.paths, reloaded, load));
    // Equal rows after a reload show the catalogue file written by the import holds everything the
    // in-memory catalogue does.
    EXPECT_EQ(reloaded.rows(), home.catalogue.rows());

    // Both have a packed size, so both are offered for searching, ticked.
    ASSERT_EQ(home.chooser.size(), 5);
    EXPECT_EQ(home.chooser.at(3).RealName, pair.first);
    EXPECT_TRUE(home.chooser.at(4).Checked);

    for (const Text& name : {pair.first, pair.second}) {
        EXPECT_EQ(test::readFile(entryListPath(home.paths, name)), test::readFile(entryListPath(pair.source.paths, name)));
        EXPECT_EQ(test::readFile(folderTablePath(home.paths, name)),
                  test::readFile(folderTablePath(pair.source.paths, name)));
        std::vector<std::string> packed;
        ASSERT_TRUE(zipList(packedFilePath(home.paths, name), packed));
        EXPECT_EQ(packed, (std::vector<std::string>{toUtf8(name) + ".dbt", toUtf8(name) + ".prt"}));
    }
    // The work folder is gone after a successful import, the stale files did not reach the
    // databases folder, and the catalogue text was not stored as a packed database.
    EXPECT_FALSE(fs::exists(home.paths.tmp));
    EXPECT_FALSE(fs::exists(home.paths.databases + "kkkkkkkkkkkkk.dbt"));
    EXPECT_FALSE(fs::exists(home.paths.databases + "Databases.ini.dbp"));
}

TEST(Import, IntoAFreshProgramFolderTheArchiveCatalogueBecomesTheCatalogue) {
    ExportedPair pair;
    TempDir fresh;
    AppPaths paths = AppPaths::forFolder(fresh.path());  // no ini/, no databases/
    Catalogue catalogue;
    DatabaseChooser chooser;
    ImportReport report;
    ASSERT_TRUE(importDatabases(paths, pair.archive, catalogue, &chooser, report));
    EXPECT_TRUE(report.installedAsCatalogue);
    // With no catalogue yet, the archive's catalogue text is installed byte for byte.
    EXPECT_EQ(test::readFile(catalogueFilePath(paths)), entryBytes(pair.archive, "Databases.ini"));
    ASSERT_EQ(catalogue.size(), 2);
    EXPECT_TRUE(catalogue.at(1).Active);
    ASSERT_EQ(chooser.size(), 1);  // the database with items
    EXPECT_EQ(chooser.at(0).RealName, pair.first);
    EXPECT_TRUE(fs::exists(packedFilePath(paths, pair.second)));
    EXPECT_FALSE(fs::exists(paths.tmp));
}

TEST(Import, RealNameAlreadyInTheCatalogueGetsANewOne) {
    ExportedPair pair;
    Home& home = pair.source;  // import the archive back where it came from
    // The existing database's index has changed since the export.
    test::writeFile(entryListPath(home.paths, pair.first), "newer index");
    auto before = snapshot(home.paths.databases);

    ImportReport report;
    ASSERT_TRUE(importDatabases(home.paths, pair.archive, home.catalogue, &home.chooser, report));
    // Both real names clash with the source's own databases, so there is one note per imported
    // database.
    ASSERT_EQ(report.notes.size(), 2u);
    EXPECT_NE(report.notes[0].find("\"Photos\""), std::string::npos) << report.notes[0];
    ASSERT_EQ(home.catalogue.size(), 4);
    // The source already has two rows, so the first imported database lands at row 2.
    Text renamed = home.catalogue.at(2).RealName;
    EXPECT_NE(renamed, pair.first);
    EXPECT_EQ(report.realNames[0], renamed);
    EXPECT_EQ(home.catalogue.at(2).NameDatabase, u"Photos");
    // The existing databases keep their files; the copies live under the new names.
    for (const auto& [path, bytes] : before) {
        // Only the catalogue file is expected to change, since it gained rows.
        if (path.ends_with("Databases.ini")) continue;
        EXPECT_EQ(test::readFile(path), bytes) << path;
    }
    // The renamed copy holds the archive's bytes, not the "newer index" written after the export.
    EXPECT_EQ(test::readFile(entryListPath(home.paths, renamed)), entryBytes(pair.archive, toUtf8(pair.first) + ".dbt"));
    Catalogue reloaded;
    CatalogueLoadReport load;
    ASSERT_TRUE(loadCatalogue(home.paths, reloaded, load));
    EXPECT_EQ(reloaded.rows(), home.catalogue.rows());
}

struct DamageCase {
    const char* name;
    // Builds the damaged archive at `archive` from the good one's unpacked
    // files in `parts` (names as in the archive).
    std::function<void(const std::string& good, const std::string& parts, const std::string& archive)> make;
    const char* messagePart;
};

// Makes the archive's central record and local header of `entry` declare
// `value` in the field at `central` (`local` in the local header), as a
// crafted archive would; the data stays.
void declareField(const std::string& archive, const std::string& entry, size_t central, size_t local, uint32_t value) {
    std::string bytes = test::readFile(archive);
    auto u16 = [&](size_t at) { return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8; };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
        if (bytes.compare(at + 46, static_cast<size_t>(u16(at + 28)), entry) != 0) continue;
        put32(at + central, value);
        const size_t header = static_cast<uint32_t>(u16(at + 42) | u16(at + 44) << 16);
        put32(header + local, value);
        test::writeFile(archive, bytes);
        return;
    }
    ADD_FAILURE() << archive << " holds no " << entry;
}
void declareSize(const std::string& archive, const std::string& entry, uint32_t size) {
    // Offset 24 in a central record and 22 in a local header hold the uncompressed size.
    declareField(archive, entry, 24, 22, size);
}
void declareCrc(const std::string& archive, const std::string& entry, uint32_t crc) {
    // Offset 16 in a central record and 14 in a local header hold the CRC-32.
    declareField(archive, entry, 16, 14, crc);
}

Lines catalogueOf(const std::string& parts) {
    Lines lines;
    EXPECT_TRUE(readTextLines(parts + "Databases.ini", lines));
    return lines;
}

TEST(Import, DamagedArchiveChangesNothing) {
    ExportedPair pair;
    const std::string a = toUtf8(pair.first), b = toUtf8(pair.second);
    // entryNames, when given, stores each file under another name, which the folder-part cases use
    // to plant ../ and absolute names.
    auto repack = [](const std::string& parts, const std::string& archive, std::vector<std::string> names,
                     std::vector<std::string> entryNames = {}) {
        std::vector<ZipSource> sources;
        for (size_t i = 0; i < names.size(); ++i)
            sources.push_back({entryNames.empty() ? names[i] : entryNames[i], parts + names[i]});
        ASSERT_TRUE(zipWrite(archive, sources));
    };
    const DamageCase cases[] = {
        {.name = "truncated",
         .make = [](const std::string& good, const std::string&, const std::string& archive) {
             std::string bytes = test::readFile(good);
             test::writeFile(archive, bytes.substr(0, bytes.size() / 2));
         },
         .messagePart = "damaged.exp"},
        {.name = "not an archive",
         .make = [](const std::string&, const std::string&, const std::string& archive) {
             test::writeFile(archive, "just text");
         },
         .messagePart = "damaged.exp"},
        {.name = "announces more databases than it holds",
         .make = [&](const std::string&, const std::string& parts, const std::string& archive) {
             Lines text = catalogueOf(parts);
             text[1] = u"NumberDatabases:3";
             ASSERT_TRUE(writeTextLines(parts + "Databases.ini", text));
             repack(parts, archive, {a + ".dbt", a + ".prt", b + ".dbt", b + ".prt", "Databases.ini"});
         },
         .messagePart = "says 3 databases"},
        {.name = "announces an absurd number of databases",
         .make = [&](const std::string&, const std::string& parts, const std::string& archive) {
             Lines text = catalogueOf(parts);
             // 999999999999999999 has 18 digits, so it fits in 64 bits; the refusal is for its
             // size, not for a failed parse.
             text[1] = u"NumberDatabases:999999999999999999";
             ASSERT_TRUE(writeTextLines(parts + "Databases.ini", text));
             repack(parts, archive, {a + ".dbt", a + ".prt", b + ".dbt", b + ".prt", "Databases.ini"});
         },
         .messagePart = "announces 999999999999999999 databases"},
        {.name = "announces fewer databases than it holds",
         .make = [&](const std::string&, const std::string& parts, const std::string& archive) {
             Lines text = catalogueOf(parts);
             text[1] = u"NumberDatabases:1";
             ASSERT_TRUE(writeTextLines(parts + "Databases.ini", text));
             repack(parts, archive, {a + ".dbt", a + ".prt", b + ".dbt", b + ".prt", "Databases.ini"});
         },
         .messagePart = "more lines"},
        {.name = "missing .prt",
         .make = [&](const std::string&, const std::string& parts, const std::string& archive) {
             repack(parts, archive, {a + ".dbt", a + ".prt", b + ".dbt", "Databases.ini"});
         },
         .messagePart = ".prt for the database \"Music\""},
        {.name = "no catalogue text",
         .make = [&](const std::string&, const std::string& parts, const std::string& archive) {
             repack(parts, archive, {a + ".dbt", a + ".prt", b + ".dbt", b + ".prt"});
         },
         .messagePart = "holds no Databases.ini"},
        {.name = "a number that does not parse",
         .make = [&](const std::string&, const std::string& parts, const std::string& archive) {
             Lines text = catalogueOf(parts);
             // 3 + 16 + 4 is the fifth line of the second block, Music's TotalItems.
             text[3 + 16 + 4] = u"     TotalItems:many";
             ASSERT_TRUE(writeTextLines(parts + "Databases.ini", text));
             repack(parts, archive, {a + ".dbt", a + ".prt", b + ".dbt", b + ".prt", "Databases.ini"});
         },
         .messagePart = "TotalItems of the database \"Music\" is not a number"},
        {.name = "zip-slip name with ..",
         .make = [&](const std::string&, const std::string& parts, const std::string& archive) {
             repack(parts, archive, {a + ".dbt", a + ".prt", b + ".dbt", b + ".prt", "Databases.ini"},
                    {a + ".dbt", a + ".prt", "../../" + b + ".dbt", b + ".prt", "Databases.ini"});
         },
         .messagePart = "folder part"},
        {.name = "an entry that claims to unpack to 3 GB (a ZIP bomb)",
         .make = [&](const std::string&, const std::string& parts, const std::string& archive) {
             repack(parts, archive, {a + ".dbt", a + ".prt", b + ".dbt", b + ".prt", "Databases.ini"});
             // The unpacked size in the first central directory record.
             std::string bytes = test::readFile(archive);
             const size_t record = bytes.find(std::string("PK\x01\x02", 4));
             ASSERT_NE(record, std::string::npos);
             // The bytes 00 00 00 C0 read little-endian give 0xC0000000 = 3221225472 bytes, 3 ×
             // 2^30, which the message shows as 3.00 GB.
             bytes.replace(record + 24, 4, std::string("\x00\x00\x00\xC0", 4));
             test::writeFile(archive, bytes);
         },
         .messagePart = "claims to unpack to 3.00 GB"},
        {.name = "an entry that declares 1000 bytes and inflates to 32 MB",
         .make = [&](const std::string&, const std::string& parts, const std::string& archive) {
             // 32 << 20 = 33554432 zero bytes deflate to very little, so the archive stays small
             // while the entry inflates far past the 1000 bytes declared.
             test::writeFile(parts + a + ".dbt", test::readFile(parts + a + ".dbt") + std::string(32 << 20, '\0'));
             repack(parts, archive, {a + ".dbt", a + ".prt", b + ".dbt", b + ".prt", "Databases.ini"});
             declareSize(archive, a + ".dbt", 1000);
         },
         .messagePart = "more than the 1000 bytes it declares"},
        {.name = "an entry whose bytes fail its CRC-32",
         .make = [&](const std::string&, const std::string& parts, const std::string& archive) {
             repack(parts, archive, {a + ".dbt", a + ".prt", b + ".dbt", b + ".prt", "Databases.ini"});
             declareCrc(archive, b + ".prt", 0x12345678);
         },
         .messagePart = "CRC"},
        {.name = "absolute name",
         .make = [&](const std::string&, const std::string& parts, const std::string& archive) {
             repack(parts, archive, {a + ".dbt", a + ".prt", b + ".dbt", b + ".prt", "Databases.ini"},
                    {a + ".dbt", a + ".prt", b + ".dbt", b + ".prt", "/tmp/Databases.ini"});
         },
         .messagePart = "folder part"},
    };

    Home home;
    home.add("A");
    home.add("B");
    home.add("C");
    AddBootNextGrid02(home.catalogue, home.chooser);
    // Taken once before the loop, so every case is compared with the same state, and anything a
    // failed case left behind would also fail the cases after it.
    const auto databases = snapshot(home.paths.databases);
    const auto rows = home.catalogue.rows();
    const auto chooserRows = home.chooser.rows();
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir work;
        std::string parts = work / "parts/";
        test::makeDirs(parts);
        // Every case starts from a fresh extraction, because make may rewrite the files in parts.
        ASSERT_TRUE(zipExtractAll(pair.archive, parts));
        std::string archive = work / "damaged.exp";
        c.make(pair.archive, parts, archive);

        ImportReport report;
        Status s = importDatabases(home.paths, archive, home.catalogue, &home.chooser, report);
        ASSERT_FALSE(s);
        EXPECT_TRUE(report.badArchive);
        EXPECT_NE(s.message().find(c.messagePart), std::string::npos) << s.message();
        EXPECT_NE(s.message().find("nothing was imported"), std::string::npos) << s.message();
        EXPECT_EQ(snapshot(home.paths.databases), databases);
        EXPECT_EQ(home.catalogue.rows(), rows);
        EXPECT_EQ(home.chooser.rows(), chooserRows);
        EXPECT_FALSE(fs::exists(home.paths.tmp));
        // The ../../ entry of the zip-slip case must not have been written above the work folder,
        // into the home folder.
        EXPECT_FALSE(fs::exists(home.dir / (b + ".dbt")));
    }
}

TEST(Import, AnArchiveThatWouldNotFitOnTheDiskIsRefused) {
    // 6 MB that do not pack smaller, for a program folder on a 3 MB disk.
    TempDir work;
    Home source;
    const Text name = source.add("Big");
    // 6 << 20 = 6291456 bytes of pseudo-random data, about twice the 3 MB tmpfs even after
    // deflate.
    std::string noise(6 << 20, '\0');
    uint32_t x = 12345;  // any fixed seed: the bytes only need to resist packing
    for (char& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
    test::writeFile(entryListPath(source.paths, name), noise);
    // With the packed file gone, the export has to take the 6 MB entry list and cannot use the
    // older packed copy.
    std::filesystem::remove(packedFilePath(source.paths, name));
    const std::string archive = work / "big.exp";
    ASSERT_TRUE(exportDatabases(source.paths, source.catalogue.rows(), archive));

    const std::string small = work / "small/";
    test::makeDirs(small);
    // A separate small tmpfs gives a disk that really runs out; without root the test is skipped
    // rather than failed.
    if (::mount("morvane-test", small.c_str(), "tmpfs", 0, "size=3m") != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const AppPaths paths = AppPaths::forFolder(small);
    paths.createFolders();
    Catalogue catalogue;
    ImportReport report;
    // The chooser may be nullptr when there is none to update.
    const Status s = importDatabases(paths, archive, catalogue, nullptr, report);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("only"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("free space there"), std::string::npos) << s.message();
    EXPECT_EQ(s.message().find("0.00 GB"), std::string::npos) << s.message();  // sizes in units that say something
    // The archive itself is sound, so this failure must not be reported as a bad archive.
    EXPECT_FALSE(report.badArchive);
    EXPECT_TRUE(catalogue.empty());
    EXPECT_FALSE(fs::exists(paths.tmp));
    EXPECT_TRUE(snapshot(paths.databases).empty());
    ::umount(small.c_str());
}

}  // namespace
}  // namespace mrv
