#include <gtest/gtest.h>

#include "core/Text.h"

namespace mrv {
namespace {

TEST(TextTest, FileNamesRoundTripEvenWhenNotUtf8) {
    const std::string names[] = {"plain.txt", "caf\xC3\xA9", "\xF0\x9F\x8E\xB5 song.mp3", "latin1-\xE9t\xE9",
                                 "trunc\xE2\x82", "\xC0\xAF overlong", "\xED\xA0\x80 surrogate"};
    for (const std::string& n : names) EXPECT_EQ(toFsName(fromFsName(n)), n) << n;
    EXPECT_EQ(fromFsName("\xF0\x9F\x8E\xB5"), u"\U0001F3B5");  // a surrogate pair
    EXPECT_EQ(fromFsName("a\xE9"), Text(u"a\xDCE9"));
}

TEST(TextTest, CharactersThatCouldEndALineAreKeptAsBytes) {
    // Each must come back as the same bytes and never leave a line-breaking
    // unit in the text; names without such characters are plain UTF-16.
    const struct {
        const char* name;
        std::string bytes;
        Text stored;
    } cases[] = {
        {.name = "line feed", .bytes = "a\nb", .stored = u"a\xDC0A" u"b"},
        {.name = "carriage return", .bytes = "a\rb", .stored = u"a\xDC0D" u"b"},
        {.name = "tab", .bytes = "a\tb", .stored = u"a\xDC09" u"b"},
        {.name = "delete", .bytes = "a\x7F", .stored = u"a\xDC7F"},
        {.name = "line separator", .bytes = "a\xE2\x80\xA8", .stored = u"a\xDCE2\xDC80\xDCA8"},
        {.name = "paragraph separator", .bytes = "\xE2\x80\xA9", .stored = u"\xDCE2\xDC80\xDCA9"},
        {.name = "next line (C1)", .bytes = "\xC2\x85", .stored = u"\xDCC2\xDC85"},
        {.name = "plain text", .bytes = "caf\xC3\xA9 \xE4\xB8\xAD", .stored = u"caf\u00E9 \u4E2D"},
    };
    for (const auto& c : cases) {
        const Text stored = fromFsName(c.bytes);
        EXPECT_EQ(stored, c.stored) << c.name;
        EXPECT_EQ(toFsName(stored), c.bytes) << c.name;
        for (char16_t u : stored) EXPECT_FALSE(u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029) << c.name;
    }
    // Shown: controls as their pictures, other kept bytes as U+FFFD.
    EXPECT_EQ(displayedName(fromFsName("nl\ncaf\xE9\x7F\xF0\x9F\x8E\xB5")), u"nl\u240A" u"caf\uFFFD\u2421\U0001F3B5");
    // Python's surrogateescape: only what is not UTF-8 is escaped.
    EXPECT_EQ(decodeSurrogateEscape("\n\xE9\xC2\x85"), Text(u"\n\xDCE9\u0085"));
}

TEST(TextTest, AppendingFormsAgreeWithTheUnitByUnitConversion) {
    // A unit beyond ASCII at every place of texts up to 20 units long: the
    // fast runs of eight must stop at it whatever its bits.
    const char16_t others[] = {0x0080, 0x0100, 0x0301, 0x0700, 0x4E2D, 0xFFFD, 0xDC0A, 0xD83C};
    for (size_t length = 1; length <= 20; ++length) {
        for (size_t at = 0; at < length; ++at) {
            for (char16_t other : others) {
                Text text(length, u'a');
                text[at] = other;
                std::string expected, expectedFs;
                for (char16_t c : text) {
                    expected += toUtf8(TextView(&c, 1));
                    expectedFs += toFsName(TextView(&c, 1));
                }
                std::string utf8 = "x", fs = "x";
                appendUtf8(utf8, text);
                appendFsName(fs, text);
                EXPECT_EQ(utf8, "x" + expected) << length << " " << at << " " << int(other);
                EXPECT_EQ(fs, "x" + expectedFs) << length << " " << at << " " << int(other);
            }
        }
    }
}

TEST(TextTest, TrimRemovesControlsAndBlanks) {
    EXPECT_EQ(trimmed(u"\t\r\n  a b \x01 "), u"a b");
    EXPECT_EQ(trimmed(u"   "), u"");
}

TEST(TextTest, SimpleLowerCaseOneUnitToOne) {
    EXPECT_EQ(lowered(u"ABC \u00C9\u0130\u03A3"), Text(u"abc \u00E9i\u03C3"));
    EXPECT_EQ(lowerChar(u'\xD83D'), u'\xD83D');  // surrogates are left alone
    EXPECT_TRUE(isAlnumChar(u'\u00E9'));
    EXPECT_FALSE(isAlnumChar(u'-'));
}

// The reverse lookup must name exactly the units lowerChar maps to each unit:
// a unit it misses would let a case-blind name search skip a match.
TEST(TextTest, UnitsLoweringToIsTheInverseOfLowerChar) {
    std::vector<std::vector<char16_t>> expected(65536);
    for (uint32_t u = 0; u < 65536; ++u) expected[lowerChar(static_cast<char16_t>(u))].push_back(static_cast<char16_t>(u));
    for (uint32_t c = 0; c < 65536; ++c) {
        char16_t got[3] = {};
        const size_t count = unitsLoweringTo(static_cast<char16_t>(c), got, 3);
        ASSERT_EQ(count, expected[c].size()) << std::hex << c;
        for (size_t k = 0; k < std::min<size_t>(count, 3); ++k) ASSERT_EQ(got[k], expected[c][k]) << std::hex << c;
    }
    // A lower-cased unit stays as it is when lower-cased again: a copy of
    // the names lower-cases the query's already lower-cased text once more.
    for (uint32_t c = 0; c < 65536; ++c) {
        const char16_t once = lowerChar(static_cast<char16_t>(c));
        ASSERT_EQ(lowerChar(once), once) << std::hex << c;
    }
    char16_t k[3] = {};
    EXPECT_EQ(unitsLoweringTo(u'k', k, 3), 3u);  // k, K and the Kelvin sign
    EXPECT_EQ(k[2], u'\u212A');
}

TEST(TextTest, Windows1252BothWays) {
    EXPECT_EQ(fromWindows1252("\x80\x9F\xE9\x81"), Text(u"\u20AC\u0178\u00E9\u0081"));
    EXPECT_EQ(toWindows1252(u"\u20AC\u00E9\u4E00"), "\x80\xE9?");
}

TEST(TextTest, ParseIntegers) {
    int64_t v = 0;
    EXPECT_TRUE(parseInt64(u"-9223372036854775808", v));
    EXPECT_EQ(v, INT64_MIN);
    EXPECT_FALSE(parseInt64(u"9223372036854775808", v));
    EXPECT_FALSE(parseInt64(u"12a", v));
    EXPECT_FALSE(parseInt64(u"", v));
    EXPECT_FALSE(parseInt64(u"-", v));
    // Lengths on both sides of the short way (18 digits) and units just
    // outside the digits, or far outside them, in either way.
    const struct {
        const char16_t* text;
        bool ok;
        int64_t value;
    } cases[] = {
        {u"0000012", true, 12},
        {u"999999999999999999", true, 999999999999999999},
        {u"9223372036854775807", true, INT64_MAX},
        {u"0009223372036854775807", true, INT64_MAX},
        {u"-999999999999999999", true, -999999999999999999},
        {u"12/", false, 0},
        {u"1:", false, 0},
        {u"\uFFFF\uFFFF\uFFFF\uFFFF\uFFFF\uFFFF\uFFFF\uFFFF\uFFFF", false, 0},
        {u"99999999999999999\uFFFF", false, 0},
        {u"1 ", false, 0},
    };
    for (const auto& c : cases) {
        int64_t got = -1;
        EXPECT_EQ(parseInt64(c.text, got), c.ok) << toUtf8(c.text);
        if (c.ok) {
            EXPECT_EQ(got, c.value) << toUtf8(c.text);
        }
    }
    int32_t w = 0;
    EXPECT_TRUE(parseInt32(u"+12", w));
    EXPECT_EQ(w, 12);
    EXPECT_FALSE(parseInt32(u"3000000000", w));
}

}  // namespace
}  // namespace mrv
