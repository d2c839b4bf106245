/*
 * These tests cover the size, duration and count texts. They depend on the number separators and
 * size unit word, which are set through free setter functions, so that state is shared by every
 * test in the process. The fixture sets them back to a dot, a comma and "Bytes" before each test,
 * because a test that changes them would otherwise affect the tests after it.
 */
#include <gtest/gtest.h>

#include "core/Format.h"

namespace mrv {
namespace {

class FormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        setNumberSeparators({.decimal = u'.', .thousands = u','});
        setSizeUnitWord(u"Bytes");
    }
};

struct SizeCase {
    const char* name;
    int64_t bytes;
    const char16_t* text;
};

// A bigger unit is used only when the byte count is above the next power of 1024, so 1024 stays in
// Bytes and 1025 becomes 1 KB. Values keep at most two decimals, with trailing zeros dropped. For
// example, 3000000000 / 1073741824 ≈ 2.794, which is shown as 2.79. Also, 1048575 / 1024 rounds to
// 1024 and still stays in KB.
TEST_F(FormatTest, SizeTextThresholdsAndRounding) {
    const SizeCase cases[] = {
        {.name = "zero says 0", .bytes = 0, .text = u"0 Bytes"},
        {.name = "one", .bytes = 1, .text = u"1 Bytes"},
        {.name = "1024 stays bytes", .bytes = 1024, .text = u"1024 Bytes"},
        {.name = "1025 is KB", .bytes = 1025, .text = u"1 KB"},
        {.name = "half KB", .bytes = 1536, .text = u"1.5 KB"},
        {.name = "rounds up to 1024 KB", .bytes = 1048575, .text = u"1024 KB"},
        {.name = "exact MB stays KB", .bytes = 1048576, .text = u"1024 KB"},
        {.name = "just over MB", .bytes = 1048577, .text = u"1 MB"},
        {.name = "exact GB stays MB", .bytes = 1073741824, .text = u"1024 MB"},
        {.name = "just over GB", .bytes = 1073741825, .text = u"1 GB"},
        {.name = "five GB", .bytes = 5LL * 1073741824, .text = u"5 GB"},
        {.name = "three billion", .bytes = 3000000000LL, .text = u"2.79 GB"},
        {.name = "failed probe", .bytes = -1, .text = u"-1 Bytes"},
    };
    for (const SizeCase& c : cases) EXPECT_EQ(sizeText(c.bytes), Text(c.text)) << c.name;
}

// The decimal separator and unit word are read on each call, so changing them takes effect at
// once.
TEST_F(FormatTest, SizeTextFollowsSeparatorAndUnitWord) {
    setNumberSeparators({.decimal = u',', .thousands = u'.'});
    setSizeUnitWord(u"Octets");
    EXPECT_EQ(sizeText(1536), u"1,5 KB");
    EXPECT_EQ(sizeText(12), u"12 Octets");
}

// Each unit from days to seconds appears only when it is nonzero, as two digits followed by a
// space. Milliseconds get three digits and no trailing space. For example, 65020 ms splits into 1
// min, 5 s and 20 ms. Zero and negative inputs give an empty text.
TEST_F(FormatTest, DurationTextPieces) {
    const struct {
        int32_t ms;
        const char16_t* text;
    } cases[] = {
        {0, u""},
        {-5, u""},
        {20, u"020ms"},
        {999, u"999ms"},
        {1000, u"01s "},
        {60000, u"01m "},
        {65020, u"01m 05s 020ms"},
        {3600000, u"01h "},
        {86400000 + 3600000 + 60000 + 1000 + 1, u"01d 01h 01m 01s 001ms"},
    };
    for (const auto& c : cases) EXPECT_EQ(durationText(c.ms), Text(c.text)) << c.ms;
}

// The value is rounded to nearest first (1000.6 gives 1001) and then grouped with the thousands
// separator. The sign stays in front of the grouped digits.
TEST_F(FormatTest, CountTextGroupsThousands) {
    EXPECT_EQ(countText(0), u"0");
    EXPECT_EQ(countText(999), u"999");
    EXPECT_EQ(countText(1234567), u"1,234,567");
    EXPECT_EQ(countText(1000.6), u"1,001");
    EXPECT_EQ(countText(-1234), u"-1,234");
}

}  // namespace
}  // namespace mrv
