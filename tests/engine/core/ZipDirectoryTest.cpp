/*
 * Checks readZipDirectory on archives from the program's own pack writer and from zipWrite, on a
 * ZIP64 archive built byte by byte, and on damaged or non-archive files. For files that libzip can
 * open, every returned entry is compared field by field with libzip's stat, so both readers must
 * agree on name, sizes and modification time. The little-endian put helpers build the ZIP64
 * records, and localTime gives the time_t expected for a given local date. The damaged inputs come
 * from one good archive, each with a single byte overwritten at a fixed offset from its end record
 * or central record.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <ctime>

#include "core/DeflateStream.h"
#include "core/Zip.h"
#include "core/ZipDirectory.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

// ZIP fields are little-endian, so the low byte goes first: 0x1234 is written as 0x34 then 0x12.
// put32 and put64 build on this half by half, low half first.
void put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& s, uint32_t v) {
    put16(s, static_cast<uint16_t>(v & 0xFFFF));
    put16(s, static_cast<uint16_t>(v >> 16));
}
void put64(std::string& s, uint64_t v) {
    put32(s, static_cast<uint32_t>(v & 0xFFFFFFFF));
    put32(s, static_cast<uint32_t>(v >> 32));
}

// tm_isdst = -1 lets mktime work out daylight saving itself, so the expected value stays right for
// a summer date such as 14 July.
time_t localTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm t {};
    t.tm_isdst = -1;
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return mktime(&t);
}

// A pack as the index runs write it: the directory gives back the names,
// sizes and times they wrote, also behind an archive comment.
TEST(ZipDirectoryTest, ReadsWhatThePackWriterWrote) {
    test::TempDir dir;
    // Long runs of one byte deflate to far fewer bytes, so packedSize and size differ and a swap
    // of the two would be caught.
    const std::string text(300000, 'x');
    // The empty stream is finished without any add, which gives the second entry a size of 0.
    DeflateStream full, empty;
    ASSERT_TRUE(full.open(dir.path()));
    ASSERT_TRUE(empty.open(dir.path()));
    ASSERT_TRUE(full.add(text));
    ASSERT_TRUE(full.finish());
    ASSERT_TRUE(empty.finish());
    const time_t when = localTime(2024, 7, 14, 13, 37, 42);
    ASSERT_TRUE(zipWriteDeflated(dir / "s.dbp", {{"s.dbt", &full, when}, {"s.prt", &empty, when}}));

    std::string bytes = test::readFile(dir / "s.dbp");
    std::string commented = bytes + "a comment";
    // rfind finds the last end-of-central-directory signature, where the archive's end record
    // starts.
    const size_t end = bytes.rfind(std::string("PK\5\6", 4));
    ASSERT_NE(end, std::string::npos);
    // The comment-length field sits 20 bytes into the end record. It was 0, so setting its low
    // byte to 9 declares exactly the 9 bytes of "a comment".
    commented[end + 20] = 9;  // the comment's length
    test::writeFile(dir / "c.dbp", commented);
    // The trailing bytes are not declared as a comment, so the reader must still find the end
    // record behind them.
    test::writeFile(dir / "t.dbp", bytes + "bytes after the end");  // libzip reads this too

    for (const char* name : {"s.dbp", "c.dbp", "t.dbp"}) {
        std::vector<ZipEntryInfo> entries;
        ASSERT_TRUE(readZipDirectory(dir / name, entries)) << name;
        ASSERT_EQ(entries.size(), 2u) << name;
        // The same as libzip reads.
        zip_t* z = zip_open((dir / name).c_str(), ZIP_RDONLY, nullptr);
        ASSERT_NE(z, nullptr);
        for (size_t i = 0; i < entries.size(); ++i) {
            zip_stat_t st;
            // ZIP_FL_ENC_RAW makes libzip return the stored name bytes unconverted, which is the
            // form the entries' names are compared in.
            ASSERT_EQ(zip_stat_index(z, i, ZIP_FL_ENC_RAW, &st), 0);
            EXPECT_EQ(entries[i].name, st.name);
            EXPECT_EQ(entries[i].size, st.size);
            EXPECT_EQ(entries[i].packedSize, st.comp_size);
            EXPECT_EQ(entries[i].modified, st.mtime);
        }
        zip_discard(z);
        EXPECT_EQ(entries[0].name, "s.dbt");
        EXPECT_EQ(entries[0].size, text.size());
        EXPECT_EQ(entries[0].packedSize, full.compressedSize());
        // DOS times store seconds halved, so only even seconds survive exactly: 42 is stored as
        // 21, while 43 would come back as 42.
        EXPECT_EQ(entries[0].modified, when);  // an even second: exact
        EXPECT_EQ(entries[1].name, "s.prt");
        EXPECT_EQ(entries[1].size, 0u);
    }
}

// Sizes past 4 GB stand in the ZIP64 field and the counts in the ZIP64 end
// record; a test cannot write such an archive, so it is put together here.
TEST(ZipDirectoryTest, ReadsZip64Records) {
    // Both values exceed 4294967295, the largest 32-bit size, so the central record holds
    // 0xFFFFFFFF and the real values go in the ZIP64 extra field.
    const uint64_t size = 5000000000ull, packed = 4300000000ull;
    std::string zip = "PK\3\4 local header and data are not read";
    const uint64_t directoryAt = zip.size();
    std::string entry;
    // The central record in field order: signature, versions made by and needed (45), flags,
    // method 8 (deflate), time, date, CRC, the two sizes, name, extra and comment lengths, start
    // disk, internal and external attributes, and the local header offset.
    put32(entry, 0x02014b50);
    put16(entry, 45);
    put16(entry, 45);
    put16(entry, 0);
    put16(entry, 8);
    put16(entry, (13 << 11) | (37 << 5) | 21);  // 13:37:42
    // DOS dates count years from 1980, so 44 gives 2024, followed by month 7 and day 14.
    put16(entry, (44 << 9) | (7 << 5) | 14);    // 2024-07-14
    put32(entry, 0);
    put32(entry, 0xFFFFFFFF);
    put32(entry, 0xFFFFFFFF);
    put16(entry, 9);
    // The extra field is 20 bytes: a 4-byte id and length header, then two 64-bit sizes.
    put16(entry, 4 + 16);
    put16(entry, 0);
    put16(entry, 0);
    put16(entry, 0);
    put32(entry, 0);
    put32(entry, 0);
    entry += "big.dbt\xF0\x9F";  // nine bytes, kept as they are
    // The ZIP64 extra field (id 1) lists the uncompressed size before the compressed size,
    // matching the order of the two 0xFFFFFFFF fields above.
    put16(entry, 0x0001);
    put16(entry, 16);
    put64(entry, size);
    put64(entry, packed);
    zip += entry;
    const uint64_t end64At = zip.size();
    // ZIP64 end record: 44 counts the bytes after its own size field; then the versions, disk
    // numbers, both entry counts of 1, the directory size and its offset.
    put32(zip, 0x06064b50);
    put64(zip, 44);
    put16(zip, 45);
    put16(zip, 45);
    put32(zip, 0);
    put32(zip, 0);
    put64(zip, 1);
    put64(zip, 1);
    put64(zip, entry.size());
    put64(zip, directoryAt);
    // The locator points back at the ZIP64 end record and gives a total of 1 disk.
    put32(zip, 0x07064b50);
    put32(zip, 0);
    put64(zip, end64At);
    put32(zip, 1);
    // The classic end record marks every count and offset as full (0xFFFF and 0xFFFFFFFF), which
    // sends the reader to the ZIP64 record.
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 0xFFFF);
    put16(zip, 0xFFFF);
    put32(zip, 0xFFFFFFFF);
    put32(zip, 0xFFFFFFFF);
    put16(zip, 0);

    test::TempDir dir;
    test::writeFile(dir / "big.zip", zip);
    std::vector<ZipEntryInfo> entries;
    ASSERT_TRUE(readZipDirectory(dir / "big.zip", entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, std::string("big.dbt\xF0\x9F"));
    EXPECT_EQ(entries[0].size, size);
    EXPECT_EQ(entries[0].packedSize, packed);
    EXPECT_EQ(entries[0].modified, localTime(2024, 7, 14, 13, 37, 42));
}

// Whatever is wrong, the answer is a failure that names the file, never
// entries made up from stray bytes.
TEST(ZipDirectoryTest, DamagedArchivesFailWithTheirName) {
    test::TempDir dir;
    test::writeFile(dir / "x", std::string(5000, 'y'));
    ASSERT_TRUE(zipWrite(dir / "good.zip", {{"x", dir / "x"}}));
    const std::string good = test::readFile(dir / "good.zip");
    const size_t end = good.rfind(std::string("PK\5\6", 4));
    const size_t directory = good.rfind(std::string("PK\1\2", 4));
    ASSERT_NE(end, std::string::npos);
    ASSERT_NE(directory, std::string::npos);
    std::string outside = good;
    outside[end + 16] = '\x7F';  // the directory's offset past the end
    std::string badEntry = good;
    // directory + 1 is the 'K' of the central signature, so the record no longer starts with
    // PK\1\2.
    badEntry[directory + 1] = 'Q';
    std::string longName = good;
    // The name-length field is 28 bytes into the central record; an 0xFF low byte declares at
    // least 255 bytes of name.
    longName[directory + 28] = '\xFF';  // a name running past the directory
    std::string disks = good;
    // The end record's disk-number field is 4 bytes in; any value other than 0 marks a later disk
    // of a split archive.
    disks[end + 4] = 1;  // the second disk of a split archive
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "PK\3\4 not really a zip, and long enough to be looked through"},
        {"cut", good.substr(0, good.size() / 2)},
        {"outside", outside},
        {"signature", badEntry},
        {"name", longName},
        {"disks", disks},
    };
    for (const auto& c : cases) {
        test::writeFile(dir / c.name, c.bytes);
        // entries starts with one element, so the check below shows that a failure clears the
        // vector rather than leaving what was in it.
        std::vector<ZipEntryInfo> entries{ZipEntryInfo{}};
        const Status s = readZipDirectory(dir / c.name, entries);
        EXPECT_FALSE(s) << c.name;
        EXPECT_NE(s.message().find(dir / c.name), std::string::npos) << s.message();
        EXPECT_TRUE(entries.empty()) << c.name;
    }
    std::vector<ZipEntryInfo> entries;
    EXPECT_FALSE(readZipDirectory(dir / "missing.zip", entries));
    // A folder passed as the archive path must fail as well, not be read as an empty directory.
    EXPECT_FALSE(readZipDirectory(dir.path(), entries));  // a folder
}

}  // namespace
}  // namespace mrv
