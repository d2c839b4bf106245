/*
 * Exercises the EXIF reader TimgData on JPEG streams and bare TIFF data built with ExifBuilder in
 * either byte order. Each buffer is read through FileBytes::view into a fresh object, and results
 * are checked by tag name through lookup. JPEG tests place the EXIF APP1 among filler sections to
 * show how far into the stream it is sought and which APP1 is used. Value tests show how each
 * entry's data becomes text, and walk tests feed looping, overlapping and out-of-range directories
 * and expect bounded, partial results. errorText() tells the kinds of malformed input apart, and
 * ProcessFile picks JPEG or TIFF reading from the file extension.
 */
#include <gtest/gtest.h>

#include "metadata/ExifBuilder.h"
#include "metadata/dEXIF.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

using test::ExifBuilder;
using test::ExifEntry;
using test::JpegSection;

// Marker bytes that follow FF in a JPEG: APP0, APP1, DQT, SOF0, APP13 (which carries IPTC) and
// COM.
constexpr unsigned char kApp0 = 0xE0, kApp1 = 0xE1, kDqt = 0xDB, kSof = 0xC0, kIptc = 0xED, kComment = 0xFE;

// Builder shared by tests that do not vary byte order; false selects Intel order, as the loop in
// TextsByTypeAndFormat shows.
const ExifBuilder le(false);

// Two directories: IFD0 holds Make and a 0x8769 pointer to directory 1, which holds ExposureTime
// 1/160, FNumber 28/10 and Flash 25. One EXIF segment therefore exercises both IFD0 and the EXIF
// directory.
std::string cameraTiff(const ExifBuilder& b, const std::string& make)
{
    return b.tiff({{b.ascii(0x010F, make), ExifBuilder::pointer(0x8769, 1)},
                   {b.rationals(0x829A, {{1, 160}}), b.rationals(0x829D, {{28, 10}}), b.shorts(0x9209, {25})}});
}

TimgData readJpeg(const std::string& bytes)
{
    TimgData d;
    d.readJpeg(FileBytes::view(bytes));
    return d;
}

TimgData readTiff(const std::string& bytes)
{
    TimgData d;
    d.readTiff(FileBytes::view(bytes));
    return d;
}

// An APP1 section carrying the camera TIFF behind the EXIF payload header; filler gives a 10-byte
// section under any marker, to occupy a place before it.
JpegSection exifSection(const std::string& make) { return {kApp1, test::exifPayload(cameraTiff(le, make))}; }
JpegSection filler(unsigned char marker) { return {marker, std::string(10, '\x01')}; }

// With APP0, DQT, DQT and SOF ahead of it, the EXIF segment stands fifth and is not read. An IPTC
// or comment section among those four lets a fifth-place EXIF through, though not a sixth. A
// segment after start of scan (0xDA) is never reached.
TEST(ExifJpeg, WhereTheExifSegmentMayStand)
{
    struct Case {
        const char* name;
        std::vector<JpegSection> sections;
        bool read;
    };
    const Case cases[] = {
        {.name = "first", .sections = {exifSection("Canon"), filler(kDqt)}, .read = true},
        {.name = "fourth", .sections = {filler(kApp0), filler(kDqt), filler(kDqt), exifSection("Canon")}, .read = true},
        {.name = "fifth", .sections = {filler(kApp0), filler(kDqt), filler(kDqt), filler(kSof), exifSection("Canon")}, .read = false},
        {.name = "fifth after IPTC", .sections = {filler(kApp0), filler(kIptc), filler(kDqt), filler(kSof), exifSection("Canon")}, .read = true},
        {.name = "fifth after a comment", .sections = {filler(kComment), filler(kDqt), filler(kDqt), filler(kSof), exifSection("Canon")}, .read = true},
        {.name = "sixth after IPTC", .sections = {filler(kApp0), filler(kIptc), filler(kDqt), filler(kDqt), filler(kSof), exifSection("Canon")}, .read = false},
        {.name = "after start of scan", .sections = {filler(kApp0), filler(0xDA), exifSection("Canon")}, .read = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimgData d = readJpeg(test::jpeg(c.sections));
        EXPECT_EQ(d.lookup("Make"), c.read ? "Canon" : "");
    }
}

// Only the first EXIF APP1 is read. An XMP APP1 and a second EXIF segment after it change neither
// Make nor errorText, which stays kExifNone.
TEST(ExifJpeg, LaterApp1IsIgnored)
{
    const TimgData d = readJpeg(test::jpeg({filler(kApp0), exifSection("First"),
                                            {kApp1, "http://ns.adobe.com/xap/1.0/\0<x/>"}, exifSection("Second")}));
    EXPECT_EQ(d.lookup("Make"), "First");
    EXPECT_EQ(d.errorText(), kExifNone);

    // An ignored APP1 does not count towards the first five sections.
    const TimgData counted = readJpeg(test::jpeg({exifSection("One"), {kApp1, "xmp"}, {kApp1, "xmp"}, filler(kDqt)}));
    // The lowercase name still finds Make, so lookup ignores case in tag names.
    EXPECT_EQ(counted.lookup("make"), "One");
}

// Each failure has its own text: a wrong signature before the TIFF, byte-order letters other than
// II or MM, and a buffer that is not a JPEG at all.
TEST(ExifJpeg, MalformedSegmentsGiveErrorTexts)
{
    EXPECT_EQ(readJpeg(test::jpeg({{kApp1, "Exix\0\0II*\0\x08\0\0\0"}})).errorText(), kExifBadHeader);
    EXPECT_EQ(readJpeg(test::jpeg({{kApp1, std::string("Exif\0\0XX*\0\x08\0\0\0", 14)}})).errorText(), kExifBadAlignment);
    EXPECT_EQ(readJpeg("GIF89a").errorText(), kExifNotExif);
    // A directory whose entries run past the data.
    std::string tiff = cameraTiff(le, "Canon");
    // In Intel order byte 8 is the low byte of IFD0's entry count, so 0x7F claims 127 entries. The
    // directory is rejected as a whole, and even Make is lost.
    tiff[8] = '\x7F';
    const TimgData d = readJpeg(test::jpeg({{kApp1, test::exifPayload(tiff)}}));
    EXPECT_EQ(d.errorText(), kExifBadDirectory);
    EXPECT_EQ(d.lookup("Make"), "");
}

// Every case runs in both byte orders. ExposureTime prints n/d unreduced, FNumber prints a
// one-decimal quotient with a zero denominator giving 0.0, focal lengths get two decimals in a
// five-wide field, and several items join with ", ". An ASCII value drops its final NUL and shows
// any earlier NULs as dots, so Canon plus three NULs reads "Canon..", and it is cut at 50
// characters. Coded shorts map to names, or to "" when unlisted, and undefined bytes are quoted.
TEST(ExifValues, TextsByTypeAndFormat)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "Motorola order" : "Intel order");
        const ExifBuilder b(big);
        struct Case {
            const char* name;
            ExifEntry entry;
            const char* lookup;
            const char* text;
        };
        const Case cases[] = {
            {.name = "exposure 1/160", .entry = b.rationals(0x829A, {{1, 160}}), .lookup = "ExposureTime", .text = "1/160"},
            {.name = "exposure unreduced", .entry = b.rationals(0x829A, {{10, 1600}}), .lookup = "exposuretime", .text = "10/1600"},
            {.name = "exposure list", .entry = b.rationals(0x829A, {{1, 2}, {1, 4}}), .lookup = "ExposureTime", .text = "1/2, 1/4"},
            {.name = "f-number 28/10", .entry = b.rationals(0x829D, {{28, 10}}), .lookup = "FNumber", .text = "2.8"},
            {.name = "f-number 11", .entry = b.rationals(0x829D, {{11, 1}}), .lookup = "FNumber", .text = "11.0"},
            {.name = "f-number 5/0", .entry = b.rationals(0x829D, {{5, 0}}), .lookup = "FNumber", .text = "0.0"},
            {.name = "focal length padded", .entry = b.rationals(0x920A, {{8, 1}}), .lookup = "FocalLength", .text = " 8.00"},
            {.name = "focal length 35 mm", .entry = b.shorts(0xA405, {50}), .lookup = "FocalLengthIn35mmFilm", .text = "50.00"},
            {.name = "iso list", .entry = b.shorts(0x8827, {100, 200}), .lookup = "ISOSpeedRatings", .text = "100, 200"},
            {.name = "flash 16", .entry = b.shorts(0x9209, {16}), .lookup = "Flash", .text = "Off"},
            {.name = "flash 25", .entry = b.shorts(0x9209, {25}), .lookup = "Flash", .text = "On"},
            {.name = "make with NUL padding", .entry = b.ascii(0x010F, std::string("Canon\0\0\0", 8)), .lookup = "Make", .text = "Canon.."},
            {.name = "short make in the entry", .entry = b.ascii(0x010F, std::string("HP\0", 3)), .lookup = "Make", .text = "HP"},
            {.name = "model cut to 50", .entry = b.ascii(0x0110, std::string(60, 'M')), .lookup = "Model", .text = "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"},
            {.name = "code list", .entry = b.shorts(0x0128, {2}), .lookup = "ResolutionUnit", .text = "Inch"},
            {.name = "code not in list", .entry = b.shorts(0x0128, {9}), .lookup = "ResolutionUnit", .text = ""},
            {.name = "undefined", .entry = b.undefined(0x9000, "0220"), .lookup = "ExifVersion", .text = "\"0220\""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const TimgData d = readJpeg(test::jpeg({{kApp1, test::exifPayload(b.tiff({{c.entry}}))}}));
            EXPECT_EQ(d.lookup(c.lookup), c.text);
        }
    }
}

// When FocalLengthIn35mmFilm is absent, it is derived from the focal length, pixel dimensions and
// focal-plane resolution. Both setups describe a 36 mm wide sensor: 3600 px at 1000 px per cm
// (unit 3) is 3.6 cm, and 3600 px at 2540 px per inch (unit 2) is about 1.42 in. The equivalents
// therefore stay 50.00 and 25.00.
TEST(ExifValues, ComputedFocalLength35)
{
    const ExifBuilder& b = le;
    // A 36 x 24 mm sensor: 3600 x 2400 pixels at 1000 pixels per cm.
    const std::vector<ExifEntry> withPlane = {
        b.rationals(0x920A, {{50, 1}}), b.longs(0xA002, {3600}), b.longs(0xA003, {2400}),
        b.rationals(0xA20E, {{1000, 1}}), b.rationals(0xA20F, {{1000, 1}}), b.shorts(0xA210, {3})};
    const TimgData computed = readJpeg(test::jpeg({{kApp1, test::exifPayload(b.tiff({withPlane}))}}));
    EXPECT_EQ(computed.lookup("FocalLengthin35mmFilm"), "50.00");
    // width() reports the 0xA002 pixel width.
    EXPECT_EQ(computed.width(), 3600);

    // Falls back to ResolutionUnit (inch) when the focal-plane unit is missing.
    const std::vector<ExifEntry> inch = {
        b.rationals(0x920A, {{25, 1}}), b.longs(0xA002, {3600}), b.longs(0xA003, {2400}),
        b.rationals(0xA20E, {{2540, 1}}), b.rationals(0xA20F, {{2540, 1}}), b.shorts(0x0128, {2})};
    EXPECT_EQ(readJpeg(test::jpeg({{kApp1, test::exifPayload(b.tiff({inch}))}})).lookup("FocalLengthin35mmFilm"), "25.00");

    // Without focal-plane data nothing is computed.
    const TimgData none = readJpeg(test::jpeg({{kApp1, test::exifPayload(b.tiff({{b.rationals(0x920A, {{50, 1}}), b.longs(0xA002, {3600})}}))}}));
    EXPECT_EQ(none.lookup("FocalLengthin35mmFilm"), "");
    // find returns nullptr, so the skipped computation leaves no empty entry in info().
    EXPECT_EQ(none.info().find("FocalLengthin35mmFilm"), nullptr);
}

// Pointer tags 0x8769, 0xA005 and 0x8825 lead into the EXIF, interop and GPS directories. Tag
// 0x0001 is named by the directory holding it: InteropIndex in one, GPSLatitudeRef in the other.
// Pointers back to IFD0 or to the EXIF directory do not make them read again.
TEST(ExifWalk, LoopsEndAndSubDirectoriesAreRead)
{
    const ExifBuilder& b = le;
    // IFD0 -> EXIF IFD -> interop IFD pointing back to IFD0 and to itself; GPS.
    const std::string tiff = b.tiff({
        {b.ascii(0x010F, "Loop"), ExifBuilder::pointer(0x8769, 1), ExifBuilder::pointer(0x8825, 3)},
        {b.shorts(0x9209, {1}), ExifBuilder::pointer(0xA005, 2), ExifBuilder::pointer(0x8769, 0)},
        {b.ascii(0x0001, "R98"), ExifBuilder::pointer(0xA005, 2), ExifBuilder::pointer(0x014A, 1)},
        {b.ascii(0x0001, "N")},
    });
    const TimgData d = readJpeg(test::jpeg({{kApp1, test::exifPayload(tiff)}}));
    EXPECT_EQ(d.lookup("Make"), "Loop");
    EXPECT_EQ(d.lookup("Flash"), "On");
    EXPECT_EQ(d.lookup("InteropIndex"), "R98");
    EXPECT_EQ(d.lookup("GPSLatitudeRef"), "N");
    std::size_t makes = 0;
    // A second walk through IFD0 would add a second Make entry to info().
    for (const auto& e : d.info().entries()) makes += e.name == "Make";
    EXPECT_EQ(makes, 1u);

    // A value offset past the data is skipped, the rest is read.
    ExifEntry wild = b.ascii(0x0110, "A long model name");
    // The value offset is placed far past the buffer while the neighbouring entry keeps a real
    // one.
    wild.offsetOverride = 0x7FFFFFF0;
    const TimgData skipped = readJpeg(test::jpeg({{kApp1, test::exifPayload(b.tiff({{wild, b.ascii(0x010F, "Kept")}}))}}));
    EXPECT_EQ(skipped.lookup("Model"), "");
    EXPECT_EQ(skipped.lookup("Make"), "Kept");
}

// A crafted TIFF of overlapping directories: one long run of entries, and
// thousands of directory positions inside it, each walked once but each a
// window of over a thousand entries. Together they would list millions of
// entries (gigabytes); the walk stops after a bounded number and keeps the
// values it read.
TEST(ExifWalk, OverlappingDirectoriesStayBounded)
{
    // Layout of the crafted file: a shared block of 128 fractions at 1100, the run of entries from
    // 2200, and the pointer arrays from 180000. All of these lie inside the held size, so every
    // offset can be followed.
    const uint32_t valueAt = 1100, runFrom = 2200, arraysFrom = 180000;
    const uint32_t pointerEntries = 90;
    // Sized to the 8-byte header plus every byte the reader holds, and zero-filled so unwritten
    // fractions read as 0/0.
    std::string tiff(8 + kTiffHeldBytes, '\0');
    auto put16 = [&](std::size_t at, uint32_t v) {
        tiff[at] = static_cast<char>(v >> 8);
        tiff[at + 1] = static_cast<char>(v & 0xFF);
    };
    auto put32 = [&](std::size_t at, uint32_t v) {
        put16(at, v >> 16);
        put16(at + 2, v & 0xFFFF);
    };
    tiff.replace(0, 4, "MM\0*", 4);
    put32(4, 8);
    // The first directory: EXIF pointers, each to 128 directory positions.
    put16(8, pointerEntries);
    // Each pointer entry has tag 0x8769, type 4, count 128 and value offset arraysFrom + 512k. 128
    // four-byte offsets take 512 bytes, so the 90 arrays abut and together list 11520 positions.
    for (uint32_t k = 0; k < pointerEntries; ++k) {
        const std::size_t e = 10 + 12 * k;
        put16(e, 0x8769);
        put16(e + 2, 4);
        put32(e + 4, 128);
        put32(e + 8, arraysFrom + 512 * k);
    }
    // The run: FNumber entries whose value field holds 1100, the offset of
    // their 128 fractions; the last two bytes of each entry read as the
    // count, 1100, of a directory starting there.
    put16(runFrom - 2, valueAt);
    // Entries of tag 0x829D, type 5 and count 128 fill every whole 12-byte slot from 2200 to
    // 180000, each pointing at the zero-filled block at 1100.
    for (uint32_t r = runFrom; r + 12 <= arraysFrom; r += 12) {
        put16(r, 0x829D);
        put16(r + 2, 5);
        put32(r + 4, 128);
        put32(r + 8, valueAt);
    }
    // Position i is runFrom + 12i - 2. For i = 0 that is the count written just before the run;
    // otherwise it is the low half of entry i-1's value, which in big-endian order is also 1100.
    for (uint32_t i = 0; i < 128 * pointerEntries; ++i) put32(arraysFrom + 4 * i, runFrom + 12 * i - 2);

    const TimgData d = readTiff(tiff);
    // The fractions at 1100 are 0/0, which FNumber prints as 0.0, as in the f-number 5/0 case.
    EXPECT_EQ(d.lookup("FNumber"), "0.0");
    EXPECT_GT(d.info().entries().size(), 1000u);
    // The windows describe 11520 × 1100, about 12.7 million entries; fewer than 100000 are kept,
    // yet more than 1000.
    EXPECT_LT(d.info().entries().size(), 100000u);
}

// tiff() writes 999 as the IFD0 offset, yet in both orders the directory at byte 8 is read; a PPM
// header is not TIFF and yields no Make.
TEST(ExifTiff, FirstDirectoryAtEightWhateverTheHeaderSays)
{
    for (bool big : {false, true}) {
        const ExifBuilder b(big);
        const std::string tiff = b.tiff({{b.ascii(0x010F, "Nikon"), b.shorts(0x9209, {16})}}, /*headerOffset=*/999);
        const TimgData d = readTiff(tiff);
        EXPECT_EQ(d.lookup("Make"), "Nikon");
        EXPECT_EQ(d.lookup("Flash"), "Off");
    }
    EXPECT_EQ(readTiff("P6 100 100 255").lookup("Make"), "");

    // Values beyond the 256000 held bytes are not read.
    ExifEntry far = le.ascii(0x0110, std::string(20, 'Z'));
    // 8 + 256000 is the first byte past the held region, so Model is skipped though the file runs
    // 64 bytes further.
    far.offsetOverride = 8 + 256000;
    std::string big = le.tiff({{far, le.ascii(0x010F, "Near")}});
    big.resize(8 + 256000 + 64, 'Z');
    const TimgData d = readTiff(big);
    EXPECT_EQ(d.lookup("Make"), "Near");
    EXPECT_EQ(d.lookup("Model"), "");
}

// ProcessFile chooses the reader by extension, case-insensitively as a.JPG shows. A .png holding
// the same JPEG bytes returns false and clears Make from the earlier read, and a missing file also
// returns false.
TEST(ExifFiles, ByExtension)
{
    test::TempDir dir;
    const std::string jpg = test::jpeg({exifSection("Fuji")});
    test::writeFile(dir / "a.JPG", jpg);
    test::writeFile(dir / "a.png", jpg);
    test::writeFile(dir / "b.tiff", le.tiff({{le.ascii(0x010F, "Sony")}}));
    TimgData d;
    EXPECT_TRUE(d.ProcessFile(dir / "a.JPG"));
    EXPECT_EQ(d.lookup("Make"), "Fuji");
    EXPECT_FALSE(d.ProcessFile(dir / "a.png"));
    EXPECT_EQ(d.lookup("Make"), "");
    EXPECT_TRUE(d.ProcessFile(dir / "b.tiff"));
    EXPECT_EQ(d.lookup("Make"), "Sony");
    EXPECT_FALSE(d.ProcessFile(dir / "missing.jpg"));
}

TEST(ExifJpeg, EveryPrefixAndCorruptionReadsSafely)
{
    // Reads every truncation of a three-section JPEG and then every single-byte corruption.
    // Results are discarded, so only a fault inside the reader could fail the test.
    const std::string full = test::jpeg({filler(kApp0), exifSection("Canon"), filler(kDqt)});
    for (std::size_t n = 0; n <= full.size(); ++n) {
        const std::string prefix = full.substr(0, n);
        (void)readJpeg(prefix).lookup("Make");
    }
    // Flip each byte of the EXIF payload in turn.
    for (std::size_t i = 0; i < full.size(); ++i) {
        std::string bad = full;
        // XOR with 0xA5 always changes the byte. Each corrupted copy is read as JPEG and, from
        // byte 26 on, as TIFF, with std::min keeping substr's start within the string.
        bad[i] = static_cast<char>(bad[i] ^ 0xA5);
        (void)readJpeg(bad).lookup("Flash");
        (void)readTiff(bad.substr(std::min<std::size_t>(bad.size(), 26))).lookup("Flash");
    }
}

}  // namespace
}  // namespace mrv
