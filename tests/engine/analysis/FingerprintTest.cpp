// Content fingerprints, end to end on trees written here: recorded by real
// index runs, kept unread for unchanged files, grouped with the disks gone,
// and checked again by verify.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "analysis/DiskVerify.h"
#include "analysis/Duplicates.h"
#include "analysis/IndexFingerprints.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/DatabaseOptions.h"
#include "core/TextFile.h"
#include "indexing/ContentFingerprint.h"
#include "indexing/FingerprintFile.h"
#include "indexing/FingerprintPass.h"
#include "indexing/IndexBuilder.h"
#include "support/FormerFingerprintFile.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

namespace fs = std::filesystem;

// Deterministic test content: the seed gives each file its own bytes, and the (i >> 9) term raises
// every value by one each 512 bytes, so larger blocks differ from one another. Equal seed and size
// give equal content, which the duplicate tests rely on.
std::string bytesOf(char seed, size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i * 7 + (i >> 9));
    return s;
}

// Changes one byte in place and puts the modification time back, as a
// failing disk would leave it (the status-change time moves on).
void flipByteKeepingTime(const std::string& path, size_t at) {
    // The times are read before the write, so they can be set back afterwards.
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(at));
    // XOR with 1 changes the byte, and a second call at the same offset restores it.
    const char c = static_cast<char>(f.get() ^ 0x01);
    f.seekp(static_cast<std::streamoff>(at));
    f.put(c);
    f.close();
    // Setting the access and modification times back leaves size and modification time as they
    // were.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class Fingerprints : public ::testing::Test {
protected:
    // The program folder must exist before createFolders makes its subfolders.
    void SetUp() override {
        test::makeDirs(paths.program);
        paths.createFolders();
    }

    // Loads the catalogue afresh, so it sees databases added earlier, creates a database over
    // folder and writes its options with fingerprints on or off. Returns the real name that the
    // index and fingerprint files are named by.
    Text add(const std::string& title, const std::string& folder, bool fingerprints) {
        DatabaseSettings s;
        s.title = fromUtf8(title);
        s.include = fromUtf8(folder + ";");
        s.startDate = s.startTime = nowDateTime();
        Catalogue catalogue;
        CatalogueLoadReport report;
        EXPECT_TRUE(loadCatalogue(paths, catalogue, report).ok());
        Text realName;
        EXPECT_TRUE(createDatabase(paths, catalogue, s, &realName).ok());
        DatabaseOptions options;
        options.fingerprints = fingerprints;
        EXPECT_TRUE(writeDatabaseOptions(paths, realName, options).ok());
        return realName;
    }

    // Runs the builder on a freshly loaded catalogue and waits for the run to end; a failure stops
    // the test with its message.
    void index() {
        Catalogue catalogue;
        CatalogueLoadReport report;
        ASSERT_TRUE(loadCatalogue(paths, catalogue, report).ok());
        RunState run;
        MainThread mainThread;
        IndexBuilder builder(run, mainThread, paths, catalogue);
        builder.btnIndexClick();
        builder.waitUntilFinished();
        ASSERT_FALSE(builder.lastFailure().has_value()) << builder.lastFailure()->message();
    }

    // Reads the catalogue from disk again, so the entry reflects the latest index run. realName
    // must name an existing database.
    DatabaseEntry entry(const Text& realName) {
        Catalogue catalogue;
        CatalogueLoadReport report;
        EXPECT_TRUE(loadCatalogue(paths, catalogue, report).ok());
        return *catalogue.entry(realName);
    }

    // The content groups of these databases as sets of paths, and the
    // files left out for want of a fingerprint.
    std::vector<std::set<std::string>> contentGroups(const std::vector<Text>& realNames, int64_t& without) {
        // contents is sized up front and never grows, so the pointers into it stay valid.
        std::vector<IndexContents> contents(realNames.size());
        std::vector<IndexFingerprints> prints;
        std::vector<const IndexContents*> indexes;
        std::vector<const IndexFingerprints*> printPointers;
        for (size_t i = 0; i < realNames.size(); ++i) {
            EXPECT_TRUE(IndexContents::openCurrent(paths, realNames[i], contents[i]).ok());
            prints.push_back(loadIndexFingerprints(paths, realNames[i], contents[i]));
            indexes.push_back(&contents[i]);
        }
        // Pointers are taken only once prints is complete, since each push_back may move its
        // elements.
        for (const IndexFingerprints& p : prints) printPointers.push_back(&p);
        std::vector<std::set<std::string>> out;
        // Minimum size 1 leaves out empty files.
        for (const DuplicateGroup& g : findContentDuplicates(indexes, printPointers, 1, without)) {
            out.emplace_back();
            for (const DuplicateFile& f : g.files) out.back().insert(toUtf8(f.path()));
        }
        return out;
    }

    test::TempDir dir;
    // Built after dir, which is declared first.
    AppPaths paths = AppPaths::forFolder(dir / "prog/");
};

TEST_F(Fingerprints, SameContentUnderOtherNamesIsFoundWithBothDisksAway) {
    // photo is written to all three disks under two names; only the two copies in fingerprinted
    // databases can be grouped.
    const std::string photo = bytesOf('p', 300000), other = bytesOf('q', 300000);
    test::writeFile(dir / "disk1/DCIM/img_001.jpg", photo);
    test::writeFile(dir / "disk1/DCIM/img_002.jpg", other);  // same size, other bytes
    test::writeFile(dir / "disk2/backup/holiday 😀.jpg", photo);
    test::writeFile(dir / "disk2/backup/notes.txt", bytesOf('n', 5000));
    test::writeFile(dir / "disk3/img_001.jpg", photo);  // a database without fingerprints
    const Text one = add("One", dir / "disk1", true), two = add("Two", dir / "disk2", true),
               three = add("Three", dir / "disk3", false);
    index();
    // With fingerprints off, no fingerprint file is written for Three.
    EXPECT_FALSE(fileExists(fingerprintFilePath(paths, three)));
    // On the shelf: the index and its fingerprints are all that is read.
    fs::rename(dir / "disk1", dir / "away1");
    fs::rename(dir / "disk2", dir / "away2");
    fs::rename(dir / "disk3", dir / "away3");
    int64_t without = -1;
    // With the folders renamed, any read of the disks would fail, so the groups can only come from
    // the stored index and fingerprint files.
    const auto groups = contentGroups({one, two, three}, without);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0], (std::set<std::string>{dir / "disk1/DCIM/img_001.jpg", dir / "disk2/backup/holiday 😀.jpg"}));
    EXPECT_EQ(without, 1);  // disk3's copy: no fingerprint, never guessed by name and size
}

TEST_F(Fingerprints, AnUnchangedFileIsNotReadAgainAndAChangedOneIs) {
    // Forty files in four folders, each with its own size of 1000 + i, so no content group forms.
    for (int i = 0; i < 40; ++i) test::writeFile(dir / ("disk/d" + std::to_string(i % 4) + "/f" + std::to_string(i)), bytesOf('a' + i % 20, 1000 + i));
    const Text realName = add("Disk", dir / "disk", true);
    index();
    const std::string file = fingerprintFilePath(paths, realName);
    struct stat first {};
    ASSERT_EQ(::stat(file.c_str(), &first), 0);
    const uint64_t before = contentFilesOpened();
    index();
    EXPECT_EQ(contentFilesOpened() - before, 0u) << "an unchanged tree is indexed without reading a file";
    // Nor is its fingerprint file written again, and it still serves the
    // new index (whose entry list holds the same bytes).
    struct stat kept {};
    ASSERT_EQ(::stat(file.c_str(), &kept), 0);
    // The same inode and nanosecond time show the file was not replaced.
    EXPECT_EQ(kept.st_ino, first.st_ino);
    EXPECT_EQ(kept.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
    {
        IndexContents contents;
        ASSERT_TRUE(IndexContents::openCurrent(paths, realName, contents).ok());
        const IndexFingerprints prints = loadIndexFingerprints(paths, realName, contents);
        ASSERT_TRUE(prints.available) << prints.warning;
        // All 40 entries have a fingerprint.
        EXPECT_EQ(std::count(prints.has.begin(), prints.has.end(), true), 40);
    }

    // Rewritten with the same bytes, size and time: the status-change time
    // tells, so it is read again.
    const std::string rewritten = dir / "disk/d1/f5";
    // The two flips restore both the bytes and the modification time; only the status-change time
    // moves.
    flipByteKeepingTime(rewritten, 10);
    flipByteKeepingTime(rewritten, 10);
    test::writeFile(dir / "disk/d2/f6", "edited");
    const uint64_t second = contentFilesOpened();
    index();
    // Exactly two files are read: the rewritten f5 and the edited f6.
    EXPECT_EQ(contentFilesOpened() - second, 2u);
    struct stat rewrittenFile {};
    ASSERT_EQ(::stat(file.c_str(), &rewrittenFile), 0);
    EXPECT_NE(rewrittenFile.st_ino, first.st_ino) << "a changed tree gets a new fingerprint file";
    int64_t without = -1;
    // The sizes are still all different, so no group forms, and every file has a fingerprint.
    EXPECT_TRUE(contentGroups({realName}, without).empty());
    EXPECT_EQ(without, 0);
    // Only the record of the edited file changed: the rest came over from the
    // file that was in place.
    IndexContents contents;
    ASSERT_TRUE(IndexContents::openCurrent(paths, realName, contents).ok());
    const auto byPath = fingerprintsByPath(contents, loadIndexFingerprints(paths, realName, contents));
    EXPECT_EQ(byPath.size(), 40u);
    ContentReader reader;
    // f6 and f5 were read again and f39 was carried over; each stored fingerprint must match a
    // fresh read of the file.
    for (const char* name : {"disk/d2/f6", "disk/d1/f5", "disk/d3/f39"}) {
        SCOPED_TRACE(name);
        const auto it = byPath.find(fromUtf8(dir / name));
        ASSERT_NE(it, byPath.end());
        EXPECT_EQ(it->second, reader.read(dir / name, {}).print);
    }
}

TEST_F(Fingerprints, AFileOfTheFormerLayoutServesDuplicatesAndTheNextRunReadsNoFile) {
    // Thirty files in three folders, with content chosen by i % 10, so files i, i + 10 and i + 20
    // match. The extra file with a non-ASCII name makes 31 records.
    for (int i = 0; i < 30; ++i)
        test::writeFile(dir / ("disk/d" + std::to_string(i % 3) + "/f" + std::to_string(i)), bytesOf('a' + i % 10, 900 + i % 10));
    test::writeFile(dir / "disk/d1/café 😀.bin", bytesOf('z', 700));
    const Text realName = add("Disk", dir / "disk", true);
    index();
    const std::string file = fingerprintFilePath(paths, realName);
    test::rewriteInFormerLayout(file);
    // Sorted so the comparison ignores group order.
    const auto groupsNow = [&] {
        int64_t without = -1;
        auto groups = contentGroups({realName}, without);
        EXPECT_EQ(without, 0);
        std::sort(groups.begin(), groups.end());
        return groups;
    };
    const auto former = groupsNow();
    EXPECT_EQ(former.size(), 10u) << "files i and i+10 and i+20 hold the same bytes";

    const uint64_t before = contentFilesOpened();
    // The run after the conversion reads no file and leaves a file in layout 2 holding all 31
    // records.
    index();
    EXPECT_EQ(contentFilesOpened() - before, 0u) << "the fingerprints of the former file are kept, not read again";
    FingerprintFile now;
    ASSERT_TRUE(FingerprintFile::read(file, now).ok());
    EXPECT_EQ(now.layout(), 2);
    EXPECT_EQ(now.size(), 31u);
    EXPECT_EQ(groupsNow(), former);
}

TEST_F(Fingerprints, ARunStoppedPartWayKeepsTheRecordsOfTheFilesItDidNotReach) {
    for (int i = 0; i < 12; ++i)
        test::writeFile(dir / ("disk/d" + std::to_string(i % 3) + "/f" + std::to_string(i)), bytesOf('a' + i, 500));
    const Text realName = add("Disk", dir / "disk", true);
    index();
    // A run that met one file of each folder, then stopped: the records it
    // keeps for the rest name their folders a second time.
    {
        // A pass over the existing fingerprint file, with a stop check that always returns false.
        FingerprintPass pass(paths, realName, [] { return false; }, {});
        ASSERT_TRUE(pass.start().ok());
        EXPECT_EQ(pass.warning(), "");
        for (int d = 0; d < 3; ++d) {
            // For d from 0 to 2 this gives d0/f0, d1/f1 and d2/f2, files that exist in those
            // folders.
            const Text folder = fromUtf8(dir / ("disk/d" + std::to_string(d)) + "/");
            const Text name = fromUtf8("f" + std::to_string(d));
            FileDetails details;
            details.Location = folder;
            details.Name = name;
            details.Attributes = AttrArchive;
            ASSERT_TRUE(pass.add(static_cast<uint64_t>(d), details).ok());
        }
        // All three records are taken over from the earlier file instead of being read.
        ASSERT_TRUE(pass.commit(true).ok());
        EXPECT_EQ(pass.counts().reused, 3);
    }
    FingerprintFile kept;
    ASSERT_TRUE(FingerprintFile::read(fingerprintFilePath(paths, realName), kept).ok());
    // The nine records the pass never reached are kept, so the file still holds twelve.
    EXPECT_EQ(kept.size(), 12u);
    const uint64_t before = contentFilesOpened();
    index();
    EXPECT_EQ(contentFilesOpened() - before, 0u) << "every record kept by the stopped run is found again";
}

TEST_F(Fingerprints, ADamagedFingerprintFileIsNeverTrusted) {
    test::writeFile(dir / "disk/a.bin", bytesOf('a', 4000));
    // Two files with the same bytes, so a sound fingerprint file gives one group.
    test::writeFile(dir / "disk/b.bin", bytesOf('a', 4000));
    const Text realName = add("Disk", dir / "disk", true);
    index();
    const std::string file = fingerprintFilePath(paths, realName);
    std::string bytes = test::readFile(file);
    bytes[20] ^= 0x40;  // inside the first record
    test::writeFile(file, bytes);

    IndexContents contents;
    ASSERT_TRUE(IndexContents::openCurrent(paths, realName, contents).ok());
    // The checksum no longer holds, so no fingerprint is used, and the warning names the file.
    const IndexFingerprints prints = loadIndexFingerprints(paths, realName, contents);
    EXPECT_FALSE(prints.available);
    EXPECT_NE(prints.warning.find(file), std::string::npos) << prints.warning;
    // The next run reads every file again and leaves a sound file.
    const uint64_t before = contentFilesOpened();
    index();
    // Both files are read again, since no stored record was kept.
    EXPECT_EQ(contentFilesOpened() - before, 2u);
    int64_t without = -1;
    EXPECT_EQ(contentGroups({realName}, without).size(), 1u);
}

TEST_F(Fingerprints, VerifyTellsCorruptionFromEditsAndFindsGoneAndNewFiles) {
    test::writeFile(dir / "disk/keep.bin", bytesOf('k', 70000));
    test::writeFile(dir / "disk/rot.bin", bytesOf('r', 70000));
    test::writeFile(dir / "disk/sub/edit.txt", "first");
    test::writeFile(dir / "disk/sub/gone.txt", "bye");
    test::writeFile(dir / "disk/skip/inside.txt", "excluded");
    const Text realName = add("Disk", dir / "disk", true);
    {
        Catalogue catalogue;
        CatalogueLoadReport report;
        ASSERT_TRUE(loadCatalogue(paths, catalogue, report).ok());
        DatabaseEntry e = *catalogue.entry(realName);
        // Keeps the entry's title, included folders and start time, and adds the skip folder as
        // excluded.
        DatabaseSettings edit{.title = e.NameDatabase, .include = e.Include, .exclude = fromUtf8(dir / "disk/skip;"),
                              .scheduled = false, .every = u"1", .timeEvery = 1, .startDate = e.StartDate,
                              .startTime = e.StartTime};
        ASSERT_TRUE(editDatabase(paths, catalogue, nullptr, realName, edit).ok());
    }
    // Indexed with skip excluded, so inside.txt is neither indexed nor checked.
    index();
    const auto verify = [&] {
        std::vector<std::pair<VerifyKind, std::string>> found;
        // verifyDisk reports each finding through the callback. The findings are sorted by kind
        // and then path, so the expected list has a fixed order.
        const VerifyResult r = verifyDisk(paths, entry(realName), {}, [&](const VerifyFinding& f) {
            found.emplace_back(f.kind, toUtf8(f.path));
        });
        std::sort(found.begin(), found.end());
        return std::make_pair(r, found);
    };
    const auto [clean, none] = verify();
    EXPECT_TRUE(clean.diskReadable);
    EXPECT_FALSE(clean.foundSomething());
    // The four indexed files are keep.bin, rot.bin, edit.txt and gone.txt.
    EXPECT_EQ(clean.checked, 4);

    const std::string dbt = test::readFile(paths.databases + toUtf8(realName) + ".dbt");
    // rot.bin keeps its size and modification time but not its bytes, which verify reports as
    // corruption.
    flipByteKeepingTime(dir / "disk/rot.bin", 65536 + 3);  // in the second block
    // New content with a new modification time is reported as an edit, not as corruption.
    test::writeFile(dir / "disk/sub/edit.txt", "second");
    fs::remove(dir / "disk/sub/gone.txt");
    test::writeFile(dir / "disk/sub/new.txt", "hello");
    // A file added under the excluded folder is not reported as new.
    test::writeFile(dir / "disk/skip/later.txt", "still excluded");
    const auto [changed, findings] = verify();
    EXPECT_EQ(findings, (std::vector<std::pair<VerifyKind, std::string>>{
                            {VerifyKind::Corrupted, dir / "disk/rot.bin"},
                            {VerifyKind::Edited, dir / "disk/sub/edit.txt"},
                            {VerifyKind::Gone, dir / "disk/sub/gone.txt"},
                            {VerifyKind::New, dir / "disk/sub/new.txt"}}));
    EXPECT_EQ(test::readFile(paths.databases + toUtf8(realName) + ".dbt"), dbt) << "verify writes nothing";

    fs::rename(dir / "disk", dir / "shelf");
    // With the disk gone nothing can be read, so verify reports the disk as unreadable and finds
    // nothing.
    const auto [unplugged, nothing] = verify();
    EXPECT_FALSE(unplugged.diskReadable);
    EXPECT_TRUE(nothing.empty());
}

// Files whose checksum holds but whose items do not (made by hand, or by a
// fault in a writer): each is refused whole, never read past its end.
TEST(FingerprintFile, ItemsThatDoNotHoldTogetherAreRefusedEvenUnderAGoodChecksum) {
    test::TempDir dir;
    const std::string path = dir / "x.dbh";
    {
        // One file record in one folder, sealed with its index identity; reading it back returns
        // its folder, name and entry.
        FingerprintFileWriter writer;
        ASSERT_TRUE(writer.open(path).ok());
        FingerprintRecord r;
        r.entry = 3;
        r.stamp.size = 10;
        r.folder = "/disk/";
        r.name = "a.txt";
        ASSERT_TRUE(writer.add(r).ok());
        ASSERT_TRUE(writer.commit(IndexIdentity{7, 100}).ok());
    }
    const std::string good = test::readFile(path);
    FingerprintFile read;
    ASSERT_TRUE(FingerprintFile::read(path, read).ok());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.at(0).folder, "/disk/");
    EXPECT_EQ(read.at(0).name, "a.txt");
    EXPECT_EQ(read.at(0).entry, 3u);

    // Offsets: magic 0-7, folder item 8-18 (kind, u32 length, "/disk/"),
    // file item from 19 (kind, 65 bytes of fields, u16 name length, name).
    constexpr size_t folderItem = 8, fileItem = 19, nameLength = fileItem + 1 + 65;
    // Recomputes the XXH3 64-bit sum over all but the last eight bytes and stores it there, so
    // each damaged copy passes the checksum and only the checks on its items can refuse it.
    const auto resealed = [](std::string bytes) {
        const uint64_t sum = XXH3_64bits(bytes.data(), bytes.size() - 8);
        std::memcpy(bytes.data() + bytes.size() - 8, &sum, 8);
        return bytes;
    };
    // Overwrites bytes at an offset in a copy of the good file, then reseals it.
    const auto with = [&](size_t at, std::string_view bytes) {
        std::string out = good;
        out.replace(at, bytes.size(), bytes);
        return resealed(out);
    };
    // Each case breaks one rule: an item kind that does not exist, a file item with no folder item
    // before it, a folder or name length reaching past the end, or a changed record count.
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"unknown item", with(folderItem, "\x07")},
        {"file outside a folder", resealed(good.substr(0, folderItem) + good.substr(fileItem))},
        {"cut folder", with(folderItem + 1, std::string("\xff\xff\xff\x7f", 4))},
        {"cut name", with(nameLength, std::string("\xff\x00", 2))},
        {"record count", with(good.size() - 28, std::string("\x02", 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        test::writeFile(path, c.bytes);
        FingerprintFile file;
        const Status s = FingerprintFile::read(path, file);
        ASSERT_FALSE(s.ok());
        EXPECT_NE(s.message().find(c.why), std::string::npos) << s.message();
        // A refused file leaves the output empty.
        EXPECT_EQ(file.size(), 0u);
    }
}

// Holes read as zeros, so a file with holes has the fingerprint of the same
// bytes written out - wherever its holes and data lie, and across blocks.
TEST(ContentReader, AFileWithHolesHasTheFingerprintOfItsBytes) {
    test::TempDir dir;
    constexpr int64_t kMiB = 1 << 20;
    // Each case lists its data ranges; the rest of the file is holes.
    const struct {
        const char* layout;
        int64_t size;
        std::vector<std::pair<int64_t, int64_t>> data;  // offset, length
    } cases[] = {
        {"holes only", 3 * kMiB + 5, {}},
        {"hole, data, hole", 5 * kMiB, {{2 * kMiB + 100, 70000}}},
        {"data, then a hole to the end", 3 * kMiB, {{0, 4096}}},
        {"data at the end", 2 * kMiB + 3, {{2 * kMiB - 4093, 4096}}},
        {"data over a block's edge, twice", 6 * kMiB, {{kMiB - 8192, 3 * 8192}, {4 * kMiB, kMiB + 1}}},
    };
    ContentReader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // bytes mirrors the sparse file: zeros, with the same data at the same offsets.
        std::string bytes(static_cast<size_t>(c.size), '\0');
        const std::string sparse = dir / "sparse", dense = dir / "dense";
        const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // ftruncate sets the size without writing, so everything not written below is a hole.
        ASSERT_EQ(::ftruncate(fd, c.size), 0);
        for (const auto& [at, length] : c.data) {
            const std::string part = bytesOf(static_cast<char>('a' + at % 23), static_cast<size_t>(length));
            bytes.replace(static_cast<size_t>(at), part.size(), part);
            ASSERT_EQ(::pwrite(fd, part.data(), part.size(), at), static_cast<ssize_t>(part.size()));
        }
        ASSERT_EQ(::fsync(fd), 0);  // blocks allocated, so the holes are known
        ::close(fd);
        struct stat st {};
        ASSERT_EQ(::stat(sparse.c_str(), &st), 0);
        // If the file system stores the zeros, no holes are tested, so the check fails in that
        // case.
        EXPECT_LT(st.st_blocks * 512, st.st_size) << "the file system keeps no holes here";
        test::writeFile(dense, bytes);

        int64_t counted = 0;
        // Progress counts every byte, holes included, so it adds up to the file size.
        const ContentRead holes = reader.read(sparse, {}, [&](int64_t n) { counted += n; });
        ASSERT_EQ(holes.outcome, ReadOutcome::Done);
        EXPECT_EQ(holes.print, reader.read(dense, {}).print);
        EXPECT_EQ(counted, c.size) << "holes count as read";
    }
    // A stop is seen inside a long hole too.
    int blocks = 0;
    // Uses the file of the last case: the read stops as soon as two blocks have been counted.
    EXPECT_EQ(reader.read(dir / "sparse", [&] { return blocks >= 2; }, [&](int64_t) { ++blocks; }).outcome,
              ReadOutcome::Stopped);
    EXPECT_EQ(blocks, 2);
}

TEST(ContentReader, StopsBetweenBlocksAndReadsOnlyRegularFiles) {
    test::TempDir dir;
    // 5 MiB of one byte, more than one block, so a stop after the first block leaves the read
    // unfinished.
    test::writeFile(dir / "big", std::string(5 << 20, 'x'));
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ContentReader reader;
    int blocks = 0;
    // The stop check stays false until the first block has been counted, then ends the read.
    const ContentRead stopped = reader.read(dir / "big", [&] { return blocks >= 1; }, [&](int64_t) { ++blocks; });
    EXPECT_EQ(stopped.outcome, ReadOutcome::Stopped);
    EXPECT_EQ(blocks, 1);
    const ContentRead whole = reader.read(dir / "big", {});
    EXPECT_EQ(whole.outcome, ReadOutcome::Done);
    // The stamp records the full size.
    EXPECT_EQ(whole.stamp.size, 5 << 20);
    EXPECT_EQ(reader.read(dir / "fifo", {}).outcome, ReadOutcome::Unreadable);  // returns at once, never waits
    EXPECT_EQ(reader.read(dir / "missing", {}).outcome, ReadOutcome::Unreadable);
    // The known XXH3-128 of no bytes, so the recorded values stay those of the library.
    test::writeFile(dir / "empty", "");
    EXPECT_EQ(fingerprintHex(reader.read(dir / "empty", {}).print), "99aa06d3014798d86001c324468d497f");
}

}  // namespace
}  // namespace mrv
