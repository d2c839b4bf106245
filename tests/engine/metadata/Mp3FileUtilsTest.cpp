/*
 * Exercises the ID3v1 and ID3v2 readers on byte images built by the test helpers id3v1 and id3v2.
 * A v1 block goes after 200 filler bytes and a v2 tag goes before them. The whole buffer is read
 * through FileBytes::view, and the decoded fields are compared with UTF-16 strings. Table-driven
 * cases cover padding, genre names, text encodings, tag versions, frame flags and comment
 * descriptions. Later tests give the readers truncated buffers, oversized sizes and every prefix
 * of a file, and expect empty fields rather than reads past the end; the last repeats the reads
 * through readFromFile on a temporary file.
 */
#include <gtest/gtest.h>

#include "metadata/Id3Builder.h"
#include "metadata/Mp3FileUtils.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

using test::Id3Frame;
using test::Id3v1Fields;
using test::Id3v2Options;
using test::id3v1;
using test::id3v2;
using test::textData;

// 200 bytes of 0x55 that hold no tag marker, placed before a v1 block and after a v2 tag, so each
// reader has to find its tag at the proper end of the buffer rather than at offset zero.
const std::string kAudio(200, '\x55');  // stands in for MPEG frames

// Gives each case a freshly constructed tag, so no fields from an earlier read can leak into the
// next assertion.
TID3v1Tag readV1(const std::string& bytes)
{
    TID3v1Tag tag;
    tag.read(FileBytes::view(bytes));
    return tag;
}

// Same for v2; callers put the tag first and the audio after it.
TID3v2Tag readV2(const std::string& bytes)
{
    TID3v2Tag tag;
    tag.read(FileBytes::view(bytes));
    return tag;
}

// Trailing NUL or blank fill is trimmed, and so are the leading blanks of "  Song". Genres 0 and
// 125 have names, while 126 and 255 give an empty string. A 28-byte comment plus a track number
// makes isV11() true, and the comment then keeps all 28 characters.
TEST(Id3v1, FieldsArePaddingFreeAndGenresResolve)
{
    struct Case {
        const char* name;
        Id3v1Fields fields;
        const char16_t* title;
        const char16_t* comment;
        const char16_t* genre;
        bool v11;
    };
    const Case cases[] = {
        {.name = "NUL padding", .fields = {.title = "Song", .comment = "Nice", .genre = 17},
         .title = u"Song", .comment = u"Nice", .genre = u"Rock", .v11 = false},
        {.name = "blank padding", .fields = {.title = "  Song", .comment = "x", .genre = 0, .fill = ' '},
         .title = u"Song", .comment = u"x", .genre = u"Blues", .v11 = false},
        {.name = "last named genre", .fields = {.title = "T", .genre = 125},
         .title = u"T", .comment = u"", .genre = u"Dance Hall", .v11 = false},
        {.name = "genre 126 has no name", .fields = {.title = "T", .genre = 126},
         .title = u"T", .comment = u"", .genre = u"", .v11 = false},
        {.name = "genre 255 has no name", .fields = {.title = "T", .genre = 255},
         .title = u"T", .comment = u"", .genre = u"", .v11 = false},
        {.name = "v1.1 with track", .fields = {.title = "T", .comment = std::string(28, 'c'), .genre = 67, .track = 7},
         .title = u"T", .comment = u"cccccccccccccccccccccccccccc", .genre = u"Psychadelic", .v11 = true},
    };
    for (const Case& c : cases) {
        // Labels any failing expectation with the case name, since all cases share one test body.
        SCOPED_TRACE(c.name);
        const TID3v1Tag tag = readV1(kAudio + id3v1(c.fields));
        ASSERT_TRUE(tag.present());
        EXPECT_EQ(tag.Title(), c.title);
        EXPECT_EQ(tag.Comment(), c.comment);
        EXPECT_EQ(tag.Genre(), c.genre);
        EXPECT_EQ(tag.isV11(), c.v11);
    }
}

// A v1 tag needs the exact marker in the last 128 bytes. Plain audio, a block one byte short, or a
// marker with a lowercase first letter all read as absent, and readFromFile on a missing path
// returns false.
TEST(Id3v1, AbsentWithoutMarkerOrWhenShort)
{
    EXPECT_FALSE(readV1(kAudio).present());
    EXPECT_FALSE(readV1(id3v1({.title = "x"}).substr(1)).present());  // 127 bytes
    std::string lower = kAudio + id3v1({.title = "x"});
    lower[kAudio.size()] = 't';  // "tAG"
    EXPECT_FALSE(readV1(lower).present());
    EXPECT_FALSE(TID3v1Tag().readFromFile("/nonexistent/file.mp3"));
}

// Single-byte text is decoded as Windows-1252, so byte E9 becomes U+00E9; id3GenreName takes an
// index directly and gives an empty string for -1.
TEST(Id3v1, Windows1252TextAndGenreNames)
{
    const TID3v1Tag tag = readV1(kAudio + id3v1({.title = "Caf\xE9", .year = "1999", .genre = 92}));
    EXPECT_EQ(tag.Title(), u"Caf\u00E9");
    EXPECT_EQ(tag.Year(), u"1999");
    EXPECT_EQ(tag.Genre(), u"Progessive Rock");
    EXPECT_EQ(id3GenreName(93), u"Psychedelic Rock");
    EXPECT_EQ(id3GenreName(-1), u"");
}

// resolveId3Genre turns a parenthesised number into its name when the index has one, even with
// text after the parenthesis. Free text, non-numbers, unnamed indices such as 126 and 255, and
// misplaced or empty parentheses come back unchanged.
TEST(Id3v2, GenreResolution)
{
    struct Case {
        const char16_t* stored;
        const char16_t* resolved;
    };
    const Case cases[] = {
        {u"(17)", u"Rock"},      {u"(17)Rock", u"Rock"},   {u"Trip-Hop", u"Trip-Hop"},
        {u"(RX)", u"(RX)"},      {u"(255)", u"(255)"},     {u"(126)", u"(126)"},
        {u"(273)", u"Rock"},     // taken modulo 256
        {u"17)", u"Rock"},       // no "(": read from the start
        {u")(17", u")(17"},      {u"()", u"()"},
    };
    // Streaming toUtf8(c.stored) names the failing input, since these cases carry no trace label.
    for (const Case& c : cases) EXPECT_EQ(resolveId3Genre(c.stored), c.resolved) << toUtf8(c.stored);
}

// Reads the same four fields across v2.2, v2.3 and v2.4. The cases cover three-letter v2.2 frame
// ids and all four text encodings (Latin-1, UTF-16 with BOM, UTF-16BE without BOM, UTF-8). They
// also cover a v2.4 TDRC taking precedence over a TYER in the same tag, several NUL-separated
// values kept in one string, and extended headers whose size is a plain 4-byte big-endian number
// in v2.3 but sync-safe in v2.4.
TEST(Id3v2, VersionsFramesAndEncodings)
{
    struct Case {
        const char* name;
        std::string tag;
        const char16_t* title;
        std::u16string artist;
        const char16_t* year;
        const char16_t* genre;
    };
    // The terminating NUL of the title and the two-byte UTF-16 terminator of the artist must not
    // reach the decoded text.
    const std::vector<Id3Frame> v23 = {
        {.id = "TIT2", .data = textData(0, "Title\0")},
        {.id = "TPE1", .data = textData(1, test::utf16le(u"Art\u00EFst", true) + std::string(2, '\0'))},
        {.id = "TYER", .data = textData(0, "2001")},
        {.id = "TCON", .data = textData(0, "(17)Rock")},
    };
    // The unsynchronised case reuses these frames with the tag-wide flag set, so its results must
    // equal plain v2.3.
    const Case cases[] = {
        {.name = "v2.3", .tag = id3v2(v23), .title = u"Title", .artist = u"Art\u00EFst", .year = u"2001", .genre = u"Rock"},
        {.name = "v2.3 unsynchronised", .tag = id3v2(v23, {.unsynchronise = true}),
         .title = u"Title", .artist = u"Art\u00EFst", .year = u"2001", .genre = u"Rock"},
        {.name = "v2.2",
         .tag = id3v2({{.id = "TT2", .data = textData(2, test::utf16be(u"Wide", false))},
                       {.id = "TP1", .data = textData(3, "\xC3\xA9t\xC3\xA9")},
                       {.id = "TYE", .data = textData(0, "1980")},
                       {.id = "TCO", .data = textData(0, "(0)")}},
                      {.version = 2}),
         .title = u"Wide", .artist = u"\u00E9t\u00E9", .year = u"1980", .genre = u"Blues"},
        {.name = "v2.4 full date",
         .tag = id3v2({{.id = "TIT2", .data = textData(3, "T\0")},
                       {.id = "TDRC", .data = textData(0, "2004-05-06")},
                       {.id = "TYER", .data = textData(0, "1999")}},
                      {.version = 4}),
         .title = u"T", .artist = u"", .year = u"2004-05-06", .genre = u""},
        {.name = "v2.4 BOM big-endian, several values",
         .tag = id3v2({{.id = "TPE1", .data = textData(1, test::utf16be(u"A", true) + std::string(2, '\0') + test::utf16be(u"B", false))}},
                      {.version = 4}),
         .title = u"", .artist = std::u16string(u"A\0B", 3), .year = u"", .genre = u""},
        {.name = "extended header v2.3",
         .tag = id3v2({{.id = "TIT2", .data = textData(0, "X")}},
                      {.version = 3, .flags = 0x40, .extendedHeader = test::bigEndian(6, 4) + std::string(6, '\0')}),
         .title = u"X", .artist = u"", .year = u"", .genre = u""},
        {.name = "extended header v2.4",
         .tag = id3v2({{.id = "TIT2", .data = textData(0, "X")}},
                      {.version = 4, .flags = 0x40, .extendedHeader = test::syncSafe(6) + std::string("\x01\x00", 2)}),
         .title = u"X", .artist = u"", .year = u"", .genre = u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TID3v2Tag tag = readV2(c.tag + kAudio);
        ASSERT_TRUE(tag.present());
        EXPECT_EQ(tag.Title(), c.title);
        EXPECT_EQ(tag.Artist(), c.artist);
        EXPECT_EQ(tag.Year(), c.year);
        EXPECT_EQ(tag.Genre(), c.genre);
    }
}

TEST(Id3v2, FrameFlagsAndPrefixes)
{
    // v2.4: per-frame unsynchronisation (0x02), data length (0x01), group (0x40).
    const std::string unsyncText = textData(0, "\xFF\xE0y");  // FF E0 gets a 00 between
    // With 0x03 both flags apply: the 4-byte length comes first, the unsynchronised data follows,
    // and reading removes the 00 inserted after FF. The TALB frame with 0x08 is the one checked at
    // index 2 below.
    const TID3v2Tag v24 = readV2(id3v2(
        {{.id = "TIT2", .data = test::bigEndian(4, 4) + test::unsynchronise(unsyncText), .flags2 = 0x03},
         {.id = "TPE1", .data = std::string("\x07") + textData(0, "Grouped"), .flags2 = 0x40},
         {.id = "TALB", .data = textData(0, "Packed"), .flags2 = 0x08}},
        {.version = 4}));
    // Encoding 0 text is decoded through Windows-1252, so the expectation applies the same
    // conversion to the restored FF E0 y bytes.
    EXPECT_EQ(v24.Title(), fromWindows1252("\xFF\xE0y"));
    EXPECT_EQ(v24.Artist(), u"Grouped");
    EXPECT_EQ(v24.Album(), u"");  // compressed: unusable, keeps its place
    ASSERT_EQ(v24.frames().size(), 3u);
    EXPECT_FALSE(v24.frames()[2].usable);

    // v2.3: group byte 0x20; encryption 0x40 makes the first TIT2 unusable,
    // and the getter does not go on to a later one.
    const TID3v2Tag v23 = readV2(id3v2(
        {{.id = "TIT2", .data = textData(0, "Secret"), .flags2 = 0x40},
         {.id = "TIT2", .data = textData(0, "Later")},
         {.id = "TPE1", .data = std::string("\x01") + textData(0, "G"), .flags2 = 0x20}}));
    EXPECT_EQ(v23.Title(), u"");
    // The one leading byte of a v2.3 frame with flag 0x20 is skipped, leaving "G".
    EXPECT_EQ(v23.Artist(), u"G");
}

// Comment() returns the text of the first COMM frame with an empty description. The iTunNORM frame
// is passed over, and the UTF-16 frame wins over the later "Third".
TEST(Id3v2, CommentWithDescriptionIsSkipped)
{
    // Builds a COMM body from an encoding byte and the three-letter language "eng", followed by
    // the description and the text, whose terminators the caller supplies.
    auto comm = [](unsigned char enc, const std::string& desc, const std::string& text) {
        return Id3Frame{.id = "COMM", .data = std::string(1, static_cast<char>(enc)) + "eng" + desc + text};
    };
    const std::string nul(1, '\0'), nul2(2, '\0');
    const TID3v2Tag tag = readV2(id3v2({
        comm(0, "iTunNORM" + nul, " 0000 0001"),
        comm(1, test::utf16le(u"", true) + nul2, test::utf16le(u"Real comment", true) + nul2),
        comm(0, nul, "Third"),
    }));
    EXPECT_EQ(tag.Comment(), u"Real comment");

    // Encoding 2: the terminator is 00 00 at an even offset, not the 00 of
    // "\x01\x00" inside the first unit.
    const TID3v2Tag wide = readV2(id3v2({comm(2, test::utf16be(u"\u0100", false) + nul2, test::utf16be(u"x", false)),
                                         comm(2, nul2, test::utf16be(u"Mine", false))}));
    EXPECT_EQ(wide.Comment(), u"Mine");

    // Four data bytes or fewer: neither description nor text.
    const TID3v2Tag tiny = readV2(id3v2({{.id = "COMM", .data = std::string("\0eng", 4)}}));
    EXPECT_EQ(tiny.Comment(), u"");
}

// present() is decided by the header. Both the padding-only tag and the v2.2 tag with flag 0x40
// count as present though neither yields a frame, whereas plain audio or an unknown major version
// does not.
TEST(Id3v2, PaddingAndAbsence)
{
    // An all-NUL frame identifier is padding: no frames.
    const TID3v2Tag padded = readV2(id3v2({}, {.padding = 64}));
    EXPECT_TRUE(padded.present());
    EXPECT_TRUE(padded.frames().empty());

    EXPECT_FALSE(readV2(kAudio).present());
    std::string v5 = id3v2({{.id = "TIT2", .data = textData(0, "X")}});
    // Byte 3 is the major version; 5 makes the reader reject the whole tag.
    v5[3] = 5;
    EXPECT_FALSE(readV2(v5).present());

    // A compressed v2.2 tag is present but has no frames.
    const TID3v2Tag compressed = readV2(id3v2({{.id = "TT2", .data = textData(0, "X")}}, {.version = 2, .flags = 0x40}));
    EXPECT_TRUE(compressed.present());
    EXPECT_TRUE(compressed.frames().empty());
}

TEST(Id3v2, SizesBeyondTheFileAreBounded)
{
    // The tag claims far more than the file holds: frames are read to the end.
    const std::string claimsMore = id3v2({{.id = "TIT2", .data = textData(0, "Kept")},
                                          {.id = "TPE1", .data = textData(0, "Cut")}},
                                         {.sizeOverride = 0x0FFFFFFF});
    // Cutting two bytes leaves the TPE1 frame incomplete while TIT2 still fits in the buffer.
    const std::string truncated = claimsMore.substr(0, claimsMore.size() - 2);
    const TID3v2Tag tag = readV2(truncated);
    EXPECT_TRUE(tag.present());
    // 0x0FFFFFFF is the largest 28-bit sync-safe value. tagSize() adds the 10 header bytes and
    // keeps the claimed size even though the buffer is far shorter.
    EXPECT_EQ(tag.tagSize(), 0x0FFFFFFFu + 10);
    EXPECT_EQ(tag.Title(), u"Kept");
    EXPECT_EQ(tag.Artist(), u"");  // runs past the end: dropped

    // A frame claiming 4 GB inside a small tag ends the list.
    const TID3v2Tag huge = readV2(id3v2({{.id = "TIT2", .data = textData(0, "A")},
                                         {.id = "TPE1", .data = textData(0, "B"), .sizeOverride = 0x7FFFFFFF}}));
    EXPECT_EQ(huge.Title(), u"A");
    // The oversized TPE1 is not recorded at all, so frames() holds only TIT2.
    EXPECT_EQ(huge.frames().size(), 1u);

    // Every prefix of a rich tag reads without fault (run under ASan/UBSan).
    const std::string rich = id3v2({{.id = "TIT2", .data = textData(1, test::utf16le(u"T", true))},
                                    {.id = "COMM", .data = std::string("\x01" "eng") + test::utf16le(u"", true) + std::string(2, '\0') + test::utf16le(u"c", true)},
                                    {.id = "TCON", .data = textData(0, "(17)")}},
                                   {.version = 3, .flags = 0x40, .extendedHeader = test::bigEndian(6, 4) + std::string(6, '\0'), .unsynchronise = true})
                             + kAudio + id3v1({.title = "v1"});
    // n starts at 0 and reaches the full length, so the empty buffer and the complete file are
    // both covered. The v1 reader also sees prefixes that end inside its 128-byte block.
    for (std::size_t n = 0; n <= rich.size(); ++n) {
        const std::string prefix = rich.substr(0, n);
        TID3v2Tag v2;
        v2.read(FileBytes::view(prefix));
        (void)v2.Title();
        (void)v2.Comment();
        (void)v2.Genre();
        TID3v1Tag v1;
        v1.read(FileBytes::view(prefix));
    }
}

// One file holds a v2 tag, audio and a v1 block, so each reader must take its own end of the file;
// a missing path returns false.
TEST(Id3v2, ReadsFromFile)
{
    test::TempDir dir;
    const std::string path = dir / "song.mp3";
    test::writeFile(path, id3v2({{.id = "TIT2", .data = textData(0, "On disk")}}) + kAudio + id3v1({.title = "Old"}));
    TID3v2Tag v2;
    TID3v1Tag v1;
    EXPECT_TRUE(v2.readFromFile(path));
    EXPECT_TRUE(v1.readFromFile(path));
    EXPECT_EQ(v2.Title(), u"On disk");
    EXPECT_EQ(v1.Title(), u"Old");
    EXPECT_FALSE(TID3v2Tag().readFromFile(dir / "missing.mp3"));
}

}  // namespace
}  // namespace mrv
