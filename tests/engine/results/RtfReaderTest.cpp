// The preview's RTF reader: text, character formats, code pages and the
// parts of a file that are not its text.
#include <gtest/gtest.h>

#include <string>

#include "results/RtfReader.h"

namespace mrv {
namespace {

// The first paragraph splits into six runs wherever a format changes: the spaces after the bold
// group and after \i0 are runs of their own, at indexes 2 and 4, which is why the checks skip
// them.
TEST(RtfReader, ParagraphsAndCharacterFormats) {
    const RtfDocument doc = readRtf(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;}"
        "\\pard\\qc Plain {\\b bold} \\i italic\\i0  {\\ul under}\\par\n"
        "\\fs40\\cf1 big red\\cf0\\fs24\\par}");
    ASSERT_EQ(doc.paragraphs.size(), 2u);
    const RtfParagraph& first = doc.paragraphs[0];
    EXPECT_EQ(first.alignment, RtfAlignment::Centre);
    ASSERT_EQ(first.runs.size(), 6u);
    EXPECT_EQ(first.runs[0].text, u"Plain ");
    EXPECT_EQ(first.runs[1].text, u"bold");
    EXPECT_TRUE(first.runs[1].bold);
    EXPECT_FALSE(first.runs[2].bold);  // the group ended
    EXPECT_EQ(first.runs[3].text, u"italic");
    EXPECT_TRUE(first.runs[3].italic);
    EXPECT_EQ(first.runs[5].text, u"under");
    EXPECT_TRUE(first.runs[5].underline);
    const RtfRun& red = doc.paragraphs[1].runs.at(0);
    EXPECT_EQ(red.text, u"big red");
    // \fs counts half points, so 40 is a 20-point font.
    EXPECT_EQ(red.halfPoints, 40);
    // \cf1 picks the colour table's second entry, since the table begins with an empty entry
    // before the first \red; the colour comes back packed as 0xRRGGBB.
    EXPECT_EQ(red.colour, 0xFF0000u);
    // plainText ends every paragraph, the last one too, with a newline.
    EXPECT_EQ(doc.plainText(), u"Plain bold italic under\nbig red\n");
}

TEST(RtfReader, EscapesInTheDocumentsCodePages) {
    struct Case {
        const char* name;
        std::string rtf;
        Text text;
    };
    const Case cases[] = {
        {"\\'e9 in Windows-1252", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80}", u"caf\u00E9 \u20AC\n"},
        {"\\'e9 in Windows-1251", "{\\rtf1\\ansi\\ansicpg1251 \\'e9\\'f6}", u"\u0439\u0446\n"},
        {"a font's charset wins", "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f1\\fcharset204 X;}}\\f1 \\'e9}",
         u"\u0439\n"},
        {"two bytes of Shift_JIS", "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0}", u"\u3042\n"},
        {"\\u with its fallback skipped", "{\\rtf1 \\u8364?\\u-3913\\'3f x}", u"\u20AC\uF0B7 x\n"},
        {"\\uc2 skips two", "{\\rtf1\\uc2 \\u233 e'x}", u"\u00E9x\n"},
        {"escaped braces and backslash", "{\\rtf1 a\\{b\\}c\\\\d}", u"a{b}c\\d\n"},
        {"named characters", "{\\rtf1 \\ldblquote x\\rdblquote\\emdash\\tab y\\line z}",
         u"\u201Cx\u201D\u2014\ty\nz\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readRtf(c.rtf).plainText(), c.text);
    }
}

// Only the field result survives among the groups; \bin3 takes the three bytes "{}}" as raw data,
// so those braces close no group.
TEST(RtfReader, LeavesOutWhatIsNoText) {
    const std::string rtf =
        "{\\rtf1{\\info{\\title Secret}{\\author Ann}}{\\stylesheet{\\s0 Normal;}}"
        "{\\header head}{\\*\\generator Writer;}{\\*\\unknowndest hidden}"
        "{\\pict\\pngblip 89504e47}{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt shown}}"
        "\\bin3 {}} after}";
    EXPECT_EQ(readRtf(rtf).plainText(), u"shown after\n");
}

// Unbalanced braces, cut-off escapes, 5000 nested groups and a \bin past the end must each still
// return, with at most two paragraphs.
TEST(RtfReader, AnyBytesGiveADocument) {
    for (const std::string& bad : {std::string("{\\rtf1 {{{{ open"), std::string("}}} close {\\rtf1 x}"),
                                   std::string("{\\rtf1 \\'"), std::string("{\\rtf1 \\u"), std::string(5000, '{'),
                                   std::string("{\\rtf1 \\bin999999 x}")}) {
        const RtfDocument doc = readRtf(bad);
        EXPECT_LE(doc.paragraphs.size(), 2u);
    }
    EXPECT_TRUE(looksLikeRtf("{\\rtf1\\ansi"));
    EXPECT_FALSE(looksLikeRtf("rtf"));
}

}  // namespace
}  // namespace mrv
