// The preview's text views of a file's bytes.
#include <gtest/gtest.h>

#include <string>

#include "results/PreviewText.h"

namespace mrv {
namespace {

using namespace std::string_literals;

// The two-byte marks are checked before zero bytes: "\xFF\xFEh\0" holds a zero byte yet is Utf16.
// A zero byte anywhere else gives Bytes. Empty input, the UTF-8 mark and a lone first byte of a
// mark all stay Text.
TEST(PreviewText, KindOfAFileThatIsNoPicture) {
    struct Case {
        const char* name;
        std::string start;
        PreviewKind kind;
    };
    const Case cases[] = {
        {.name = "plain text", .start = "hello\n", .kind = PreviewKind::Text},
        {.name = "empty file", .start = "", .kind = PreviewKind::Text},
        {.name = "UTF-8 with its mark", .start = "\xEF\xBB\xBFhi", .kind = PreviewKind::Text},
        {.name = "little-endian mark", .start = "\xFF\xFEh\0"s, .kind = PreviewKind::Utf16},
        {.name = "big-endian mark", .start = "\xFE\xFF\0h"s, .kind = PreviewKind::Utf16},
        {.name = "a zero byte", .start = "ab\0cd"s, .kind = PreviewKind::Bytes},
        {.name = "half a mark", .start = "\xFF", .kind = PreviewKind::Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(previewKindOf(c.start), c.kind);
    }
}

TEST(PreviewText, HexLinesAndByteText) {
    struct Case {
        const char* name;
        std::string bytes;
        Text hex;
    };
    // A line is an eight-digit hexadecimal offset, two blanks, each byte as a lowercase pair
    // followed by a blank, one more blank, then the text column. Any byte outside printable ASCII
    // shows as "." there, while 0x20 stays a blank. A short last line is padded with blanks, so
    // its text column starts where a full line's does.
    const Case cases[] = {
        {.name = "nothing", .bytes = "", .hex = u""},
        {.name = "short last line: blanks for the missing bytes",
         .bytes = "\x01\x02\0\x03 abc"s,
         .hex = u"00000000  01 02 00 03 20 61 62 63                          ....\u0020abc\n"},
        {.name = "one full line, then the offset of the next",
         .bytes = "0123456789abcdef~\x7F\xFF",
         .hex = u"00000000  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66  0123456789abcdef\n"
                u"00000010  7e 7f ff                                         ~..\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hexLines(c.bytes), c.hex);
    }
    // Full lines are 76 characters long; the offset counts in hexadecimal.
    const Text many = hexLines(std::string(0x20001, 'x'));
    // A full line is 8 + 2 + 16 * 3 + 1 + 16 + 1 = 76 characters. 0x20001 bytes make 0x2000 full
    // lines plus one line holding one byte: 8 + 2 + 3 + 45 blanks of padding + 1 + 1 + 1 = 61.
    EXPECT_EQ(many.size(), size_t(0x2000 * 76 + 61));
    EXPECT_EQ(many.substr(0x2000 * 76, 10), u"00020000  ");

    // Each non-printable byte becomes one ".": the tab, the zero, DEL and both bytes of the
    // two-byte UTF-8 sequence. So 8 bytes give 8 characters.
    EXPECT_EQ(byteText("a\tb\0~\x7F\xC3\xA9"s), u"a.b.~...");
    // byteText breaks after every 80 characters. 161 bytes give 80 + "\n" + 80 + "\n" + 1 = 163
    // characters, with line feeds at 80 and 161 and none after the short last line.
    const Text lines = byteText(std::string(161, 'z'));
    EXPECT_EQ(lines.size(), size_t(163));
    EXPECT_EQ(lines[80], u'\n');
    EXPECT_EQ(lines[161], u'\n');
    EXPECT_EQ(lines.back(), u'z');
}

// The mark picks the byte order, and no mark means little-endian. An odd last byte after a full
// unit becomes U+FFFD, but a single byte alone gives nothing. Up to two leading marks are dropped
// and a third stays as U+FEFF. Unpaired surrogates are passed through unchanged.
TEST(PreviewText, Utf16TextByItsMark) {
    struct Case {
        const char* name;
        std::string bytes;
        Text text;
    };
    const Case cases[] = {
        {.name = "little-endian", .bytes = "\xFF\xFE" "A\0\xE9\0"s, .text = u"A\u00E9"},
        {.name = "big-endian", .bytes = "\xFE\xFF\0A\x20\xAC"s, .text = u"A\u20AC"},
        {.name = "no mark reads little-endian", .bytes = "A\0B\0"s, .text = u"AB"},
        {.name = "odd last byte", .bytes = "A\0B"s, .text = u"A\uFFFD"},
        {.name = "only the mark", .bytes = "\xFE\xFF", .text = u""},
        {.name = "one byte", .bytes = "A", .text = u""},
        {.name = "a second mark is left out too", .bytes = "\xFF\xFE\xFF\xFE" "A\0"s, .text = u"A"},
        {.name = "but not a third", .bytes = "\xFF\xFE\xFF\xFE\xFF\xFE" "A\0"s, .text = u"\uFEFFA"},
        {.name = "a lone surrogate stays", .bytes = "\0\xD8" "A\0"s, .text = Text{char16_t(0xD800), u'A'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16Text(c.bytes), c.text);
    }
}

TEST(PreviewText, TextInEachEncoding) {
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        Text text;
    };
    // Each byte is mapped through the table of the chosen single-byte encoding. Zero bytes are
    // kept, so "a\0b" gives three characters.
    const Case cases[] = {
        {.name = "ANSI is Windows-1252", .bytes = "caf\xE9 \x80\x96", .encoding = TextEncoding::Ansi,
         .text = u"caf\u00E9 \u20AC\u2013"},
        {.name = "OEM box drawing", .bytes = "\xC9\xCD\xBB", .encoding = TextEncoding::Oem, .text = u"\u2554\u2550\u2557"},
        {.name = "OEM is IBM-850, not 437", .bytes = "\x82\x9B\x9D", .encoding = TextEncoding::Oem,
         .text = u"\u00E9\u00F8\u00D8"},
        {.name = "EBCDIC letters", .bytes = "\x81\x82\xC1", .encoding = TextEncoding::Ebcdic, .text = u"abA"},
        {.name = "KOI8 Cyrillic", .bytes = "\xD0\xD2\xC9", .encoding = TextEncoding::Koi8, .text = u"\u043F\u0440\u0438"},
        {.name = "ISO Latin-1", .bytes = "\xE9\xFF", .encoding = TextEncoding::Iso, .text = u"\u00E9\u00FF"},
        {.name = "Mac Roman", .bytes = "\x8E\xA5", .encoding = TextEncoding::Mac, .text = u"\u00E9\u2022"},
        {.name = "zero bytes stay", .bytes = "a\0b"s, .encoding = TextEncoding::Iso, .text = Text(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeText(c.bytes, c.encoding), c.text);
    }
    // A code page of the viewer's longer list, two bytes to a character.
    EXPECT_EQ(decodeCodePage("\x82\xA0", "Shift_JIS"), u"\u3042");
    // With a name it does not know, "ab" still comes back as "ab".
    EXPECT_EQ(decodeCodePage("ab", "no-such-code-page"), u"ab");
}

TEST(PreviewText, Utf8TextAndItsTest) {
    EXPECT_EQ(utf8Text("\xEF\xBB\xBFhi"), u"hi");
    // Each byte of the cut sequence "\xE2\x82" yields its own U+FFFD before the "A", and the stray
    // continuation byte 0x80 yields a third.
    EXPECT_EQ(utf8Text("\xE2\x82" "A\x80"), u"\uFFFD\uFFFDA\uFFFD");
    struct Case {
        std::string bytes;
        bool utf8;
    };
    // Overlong forms and encoded surrogates fail. A sequence cut at the very end passes, so a
    // prefix that stops mid-character still counts as UTF-8, while the same cut followed by more
    // bytes fails.
    const Case cases[] = {
        {"plain ASCII", true},          {"caf\xC3\xA9", true},   {"\xF0\x9F\x98\x80 emoji", true},
        {"cut at the end \xE2\x82", true}, {"caf\xE9 in 1252", false}, {"\xC0\xAF overlong", false},
        {"\xED\xA0\x80 surrogate", false}, {"\xE2\x82 cut inside", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isUtf8(c.bytes), c.utf8) << c.bytes;
}

}  // namespace
}  // namespace mrv
