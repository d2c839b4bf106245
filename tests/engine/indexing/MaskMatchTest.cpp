/*
 * Checks maskMatch, where '*' and '?' are wildcards and every other character must match exactly
 * and case-sensitively, against a recursive reference rule. A fixed table is run through both
 * matchers, twenty thousand seeded random pairs are compared, and a mask that naive backtracking
 * handles badly must still finish.
 */
#include "indexing/MaskMatch.h"

#include <gtest/gtest.h>

#include <random>

namespace mrv {
namespace {

// The matching rule written the direct, recursive way: the reference the
// iterative matcher must agree with.
bool referenceMatch(TextView t, TextView m) {
    // Matches the literal prefix up to the first '*', with '?' taking any one character.
    size_t i = 0, j = 0;
    while (i < t.size() && j < m.size() && m[j] != u'*') {
        if (m[j] != u'?' && m[j] != t[i]) return false;
        ++i;
        ++j;
    }
    // Text left over with no '*' to absorb it fails; for example "x" against "" returns false
    // here.
    if (i < t.size() && (j >= m.size() || m[j] != u'*')) return false;
    while (j < m.size() && (m[j] == u'*' || m[j] == u'?')) ++j;
    // Runs of '*' and '?' were skipped together, so a trailing '?' matches nothing: "ab" against
    // "ab?" reaches here with i=2 and j=3 and succeeds.
    if (i >= t.size()) return j >= m.size();
    // A mask ending in '*' takes the rest of the text.
    if (j >= m.size()) return true;
    // Tries every place the next literal occurs, matching the rest of the text and mask after it.
    char16_t c = m[j];
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] == c && referenceMatch(t.substr(k + 1), m.substr(j + 1))) return true;
    return false;
}

TEST(MaskMatch, Table) {
    struct Case {
        const char16_t* text;
        const char16_t* mask;
        bool match;
    } cases[] = {
        {.text = u"/data/tmp/a.txt", .mask = u"/data/tmp/*.*", .match = true},
        {.text = u"/data/tmp/sub/deep/x.", .mask = u"/data/tmp/*.*", .match = true},
        {.text = u"/data/tmp.", .mask = u"/data/tmp/*.*", .match = false},  // the folder's own entry
        {.text = u"/data/tmpfiles/a.txt", .mask = u"/data/tmp/*.*", .match = false},
        {.text = u"/Data/Tmp/a.txt", .mask = u"/data/tmp/*.*", .match = false},  // case counts
        {.text = u"abc", .mask = u"a?c", .match = true},
        {.text = u"ab", .mask = u"ab?", .match = true},    // "?" left at the end matches nothing
        {.text = u"ab", .mask = u"ab?c", .match = false},
        {.text = u"ab", .mask = u"a*?b", .match = true},   // "?" after "*" is absorbed
        {.text = u"a", .mask = u"a?*", .match = true},
        {.text = u"", .mask = u"", .match = true},
        {.text = u"x", .mask = u"", .match = false},
        {.text = u"", .mask = u"*", .match = true},
        {.text = u"abxab", .mask = u"*ab?", .match = true},
        {.text = u"This is a test", .mask = u"*?is???t*", .match = true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maskMatch(c.text, c.mask), c.match) << toUtf8(c.text) << " ~ " << toUtf8(c.mask);
        EXPECT_EQ(referenceMatch(c.text, c.mask), c.match) << toUtf8(c.text) << " ~ " << toUtf8(c.mask);
    }
}

TEST(MaskMatch, AgreesWithTheRecursiveRuleOnRandomInput) {
    std::mt19937 rng(20240611);  // fixed: a failure must repeat
    const char16_t textAlphabet[] = u"ab.";
    const char16_t maskAlphabet[] = u"ab.*?";
    for (int round = 0; round < 20000; ++round) {
        Text text, mask;
        int tl = static_cast<int>(rng() % 9), ml = static_cast<int>(rng() % 8);
        // Modulo 3 and 5 keep the picks off each array's closing null, and the small alphabets
        // make repeats and near-matches common.
        for (int i = 0; i < tl; ++i) text.push_back(textAlphabet[rng() % 3]);
        for (int i = 0; i < ml; ++i) mask.push_back(maskAlphabet[rng() % 5]);
        ASSERT_EQ(maskMatch(text, mask), referenceMatch(text, mask)) << toUtf8(text) << " ~ " << toUtf8(mask);
    }
}

TEST(MaskMatch, PathologicalMaskStaysFast) {
    // Ten '*' before a 'b' that never occurs would make backtracking try vast numbers of splits
    // over 5000 characters.
    Text text(5000, u'a');
    EXPECT_FALSE(maskMatch(text, u"*a*a*a*a*a*a*a*a*a*a*b"));
}

}  // namespace
}  // namespace mrv
