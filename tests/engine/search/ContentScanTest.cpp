#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>

#include "search/ContentQuery.h"
#include "search/ContentScan.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

std::string le(std::u16string_view text, bool bom)
{
    std::string out = bom ? "\xFF\xFE" : "";
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

std::string be(std::u16string_view text)
{
    std::string out = "\xFE\xFF";
    for (char16_t c : text) {
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

std::string utf8Bom(std::u16string_view text) { return "\xEF\xBB\xBF" + toUtf8(text); }

constexpr ContentOptions kPlain{};
constexpr ContentOptions kCase{.caseSensitive = true};
constexpr ContentOptions kWord{.wholeWord = true};
// Long texts stream through this block too: a power of two, so its ends fall
// elsewhere than those of kBlockBytes.
constexpr std::size_t kOtherBlockBytes = 65536;

// The verdict on a text held whole, after checking that streaming it gives
// the same. Short texts stream through blocks of a few bytes, so block ends
// fall inside every phrase, mark and UTF-16 unit; long ones through an odd
// size, another power of two, and the size files are read in.
int verdictBothWays(const ContentMatcher& matcher, std::string_view bytes)
{
    const int whole = matcher.testBytes(bytes);
    const std::vector<std::size_t> blocks = bytes.size() < 4096 ? std::vector<std::size_t>{3, 4, 5, 7, 64, kBlockBytes}
                                                                : std::vector<std::size_t>{4093, kOtherBlockBytes, kBlockBytes};
    for (const std::size_t block : blocks) {
        std::size_t at = 0;
        const int streamed = matcher.testSource(
            [&](unsigned char* buffer, std::size_t capacity) {
                const std::size_t n = std::min(capacity, bytes.size() - at);
                std::memcpy(buffer, bytes.data() + at, n);
                at += n;
                return n;
            },
            block);
        EXPECT_EQ(streamed, whole) << "streamed in blocks of " << block;
    }
    return whole;
}

bool foundBothWays(std::string_view bytes, TextView phrase, ContentOptions options)
{
    ContentQuery query;
    query.groups.push_back({Text(phrase)});
    return verdictBothWays(ContentMatcher(query, options), bytes) == 0;
}

TEST(ContentQuery, GroupsAndPhrases)
{
    struct Case {
        const char16_t* text;
        std::vector<std::vector<Text>> groups;
    };
    const Case cases[] = {
        {u"pizza", {{u"pizza"}}},
        {u"pizza cola", {{u"pizza", u"cola"}}},
        {u"pizza / cola", {{u"pizza"}, {u"cola"}}},
        {u"pizza/cola/", {{u"pizza"}, {u"cola"}}},
        {u"/ pizza", {{}, {u"pizza"}}},
        {u"a / / b", {{u"a"}, {}, {u"b"}}},
        {u"  Tarvik    Imagine  ", {{u"Tarvik", u"Imagine"}}},
        {u"*.txt <x> a?", {{u"*.txt", u"<x>", u"a?"}}},
        {u"", {}},
        {u"   ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseContentQuery(c.text).groups, c.groups) << toUtf8(c.text);
}

TEST(ContentScan, EncodingsOfTheFile)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char16_t* phrase;
        ContentOptions options;
        bool found;
    };
    const Case cases[] = {
        {.name = "Windows-1252", .bytes = "I like pizza.", .phrase = u"PIZZA", .options = kPlain, .found = true},
        {.name = "UTF-16LE with mark", .bytes = le(u"I like pizza.", true), .phrase = u"Pizza", .options = kPlain, .found = true},
        {.name = "UTF-16BE with mark", .bytes = be(u"I like pizza."), .phrase = u"pizza", .options = kPlain, .found = true},
        {.name = "UTF-8 with mark", .bytes = utf8Bom(u"I like pizza."), .phrase = u"pizza", .options = kPlain, .found = true},
        {.name = "UTF-16LE without mark", .bytes = le(u"I like pizza.", false), .phrase = u"pizza", .options = kPlain, .found = true},
        {.name = "UTF-8 without mark, ASCII", .bytes = toUtf8(u"caf\u00E9 pizza"), .phrase = u"pizza", .options = kPlain, .found = true},
        {.name = "UTF-8 without mark, accented", .bytes = toUtf8(u"un caf\u00E9"), .phrase = u"caf\u00E9", .options = kPlain, .found = false},
        {.name = "Windows-1252 accented", .bytes = "un caf\xE9", .phrase = u"caf\u00E9", .options = kPlain, .found = true},
        {.name = "Windows-1252 accented, case folded", .bytes = "UN CAF\xC9", .phrase = u"caf\u00E9", .options = kPlain, .found = true},
        {.name = "UTF-16 accented, case folded", .bytes = le(u"\u00C9COLE", true), .phrase = u"\u00E9cole", .options = kPlain, .found = true},
        {.name = "UTF-8 Cyrillic, case folded", .bytes = utf8Bom(u"\u041F\u0420\u0418\u0412\u0415\u0422"), .phrase = u"\u043F\u0440\u0438\u0432\u0435\u0442", .options = kPlain, .found = true},
        {.name = "UTF-16BE Greek, case folded", .bytes = be(u"\u039A\u0391\u039B\u0397"), .phrase = u"\u03BA\u03B1\u03BB\u03B7", .options = kPlain, .found = true},
        {.name = "case sensitive, other case", .bytes = "I like PIZZA.", .phrase = u"pizza", .options = kCase, .found = false},
        {.name = "case sensitive, same case", .bytes = "I like PIZZA.", .phrase = u"PIZZA", .options = kCase, .found = true},
        {.name = "case sensitive UTF-16", .bytes = le(u"\u00C9cole", true), .phrase = u"\u00E9cole", .options = kCase, .found = false},
        {.name = "overlapping candidates", .bytes = "xaaab", .phrase = u"aab", .options = kPlain, .found = true},
        {.name = "star is a character", .bytes = "a*b", .phrase = u"a*b", .options = kPlain, .found = true},
        {.name = "star does not match", .bytes = "axxb", .phrase = u"a*b", .options = kPlain, .found = false},
        {.name = "unrepresentable becomes ?", .bytes = "x?y", .phrase = u"x\u4E2Dy", .options = kPlain, .found = true},
        {.name = "phrase longer than file", .bytes = "ab", .phrase = u"abc", .options = kPlain, .found = false},
        {.name = "mark only", .bytes = "\xFF\xFE", .phrase = u"a", .options = kPlain, .found = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(foundBothWays(c.bytes, c.phrase, c.options), c.found);
    }
}

TEST(ContentScan, WholeWord)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char16_t* phrase;
        bool found;
    };
    const Case cases[] = {
        {.name = "primary: _ is a delimiter", .bytes = "Coca_cola", .phrase = u"cola", .found = true},
        {.name = "primary: colas", .bytes = "drink colas", .phrase = u"cola", .found = false},
        {.name = "primary: accented letter joins", .bytes = "\xE9" "cola", .phrase = u"cola", .found = false},
        {.name = "primary: letter joins, text follows", .bytes = "\xE9" "cola, then more", .phrase = u"cola", .found = false},
        {.name = "primary: copyright sign separates", .bytes = "\xA9" "cola", .phrase = u"cola", .found = true},
        {.name = "primary: file start and end", .bytes = "cola", .phrase = u"cola", .found = true},
        {.name = "fallback: _ is a word character", .bytes = le(u"Coca_cola", false), .phrase = u"cola", .found = false},
        {.name = "fallback: - separates", .bytes = le(u"Coca-cola", false), .phrase = u"cola", .found = true},
        {.name = "fallback: above 127 joins", .bytes = le(u"\u00A9cola", false), .phrase = u"cola", .found = false},
        {.name = "UTF-16: start after the mark", .bytes = le(u"cola!", true), .phrase = u"cola", .found = true},
        {.name = "UTF-16: letter joins", .bytes = le(u"\u00E9cola", true), .phrase = u"cola", .found = false},
        {.name = "UTF-16: second occurrence counts", .bytes = le(u"colas cola", true), .phrase = u"cola", .found = true},
        {.name = "UTF-8: decoded neighbour letter", .bytes = utf8Bom(u"\u00E9cola"), .phrase = u"cola", .found = false},
        {.name = "UTF-8: decoded neighbour symbol", .bytes = utf8Bom(u"\u20ACcola\u2026"), .phrase = u"cola", .found = true},
        {.name = "UTF-8: start after the mark", .bytes = utf8Bom(u"cola"), .phrase = u"cola", .found = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(foundBothWays(c.bytes, c.phrase, kWord), c.found);
    }
    // Without Whole Word every one of them is found.
    for (const Case& c : cases) EXPECT_TRUE(foundBothWays(c.bytes, c.phrase, kPlain)) << c.name;
}

TEST(ContentScan, MatchesAcrossBlockBoundaries)
{
    const std::size_t block = kBlockBytes;
    struct Case {
        const char* name;
        std::string bytes;
        const char16_t* phrase;
        ContentOptions options;
        bool found;
    };
    std::string ansiCross = std::string(block - 2, 'x') + " pizza ";
    std::string endsAtBoundary = std::string(block - 6, 'x') + " pizza" + "s and more";
    std::string endsAtBoundaryWord = std::string(block - 6, 'x') + " pizza" + " and more";
    std::u16string wide(block / 2 - 3, u'x');  // the mark plus these units fill the first block but 4 bytes
    const std::string leCross = le(wide + u" Pizza", true);
    std::string utf8Split = "\xEF\xBB\xBF" + std::string(block - 5, 'x') + toUtf8(u"-\u00E9cole");  // é cut by the boundary
    const std::string fallbackCross = le(std::u16string(kOtherBlockBytes / 2 - 2, u'x') + u" pizza", false);
    const Case cases[] = {
        {.name = "ANSI", .bytes = ansiCross, .phrase = u"pizza", .options = kPlain, .found = true},
        {.name = "ANSI whole word, neighbour in next block is a letter", .bytes = endsAtBoundary, .phrase = u"pizza", .options = kWord, .found = false},
        {.name = "ANSI whole word, neighbour in next block is a blank", .bytes = endsAtBoundaryWord, .phrase = u"pizza", .options = kWord, .found = true},
        {.name = "UTF-16LE", .bytes = leCross, .phrase = u"pizza", .options = kPlain, .found = true},
        {.name = "UTF-8 character split", .bytes = utf8Split, .phrase = u"\u00C9COLE", .options = kWord, .found = true},
        {.name = "fallback", .bytes = fallbackCross, .phrase = u"pizza", .options = kWord, .found = true},
        {.name = "at the very end", .bytes = std::string(3 * block, 'x') + "pizza", .phrase = u"pizza", .options = kWord, .found = false},
        {.name = "exactly three blocks", .bytes = std::string(3 * block - 5, ' ') + "pizza", .phrase = u"pizza", .options = kWord, .found = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(foundBothWays(c.bytes, c.phrase, c.options), c.found);
    }
}

// The block-wise scan finds exactly what a plain search over the whole text
// finds, for random texts of a few blocks and short phrases of a tiny
// alphabet (so that candidates overlap and straddle boundaries often).
TEST(ContentScan, AgreesWithWholeTextSearch)
{
    std::mt19937 random(20240611);  // fixed: the same texts on every run
    const std::string alphabet = "aAb_ ";
    const std::size_t size = kBlockBytes * 2 + 77;
    for (int round = 0; round < 60; ++round) {
        std::string text(size, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        std::string phrase(1 + random() % 4, 'a');
        for (char& c : phrase) c = alphabet[random() % 4];  // no blank in a phrase
        // Plant it across the first boundary now and then.
        if (round % 3 == 0) text.replace(kBlockBytes - 1 - random() % phrase.size(), phrase.size(), phrase);
        for (ContentOptions options : {kPlain, kCase, kWord, ContentOptions{.caseSensitive = true, .wholeWord = true}}) {
            auto fold = [&](char c) { return options.caseSensitive ? c : static_cast<char>(std::tolower(c)); };
            auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
            bool expected = false;
            for (std::size_t p = 0; !expected && p + phrase.size() <= text.size(); ++p) {
                bool same = true;
                for (std::size_t j = 0; same && j < phrase.size(); ++j) same = fold(text[p + j]) == fold(phrase[j]);
                if (same && options.wholeWord)
                    same = (p == 0 || !word(text[p - 1])) && (p + phrase.size() == text.size() || !word(text[p + phrase.size()]));
                expected = same;
            }
            EXPECT_EQ(foundBothWays(text, fromUtf8(phrase), options), expected)
                << "round " << round << " phrase \"" << phrase << "\" case " << options.caseSensitive << " word " << options.wholeWord;
        }
    }
}

// The same for the other encodings, whose elements the block ends cut at
// other places: UTF-16 with either mark and UTF-8 with a mark (primary scan,
// "_" a delimiter), and UTF-16LE without a mark (fallback, "_" a word
// character). ASCII texts, so every encoding holds the same characters.
TEST(ContentScan, EveryEncodingAgreesWithWholeTextSearch)
{
    std::mt19937 random(20261212);
    const std::u16string background = u"xX_ -", letters = u"aAb";
    const std::size_t units = kOtherBlockBytes / 2 * 3 + 77;
    auto found = [](const std::u16string& text, const std::u16string& phrase, ContentOptions options, bool underscoreJoins) {
        auto fold = [&](char16_t c) { return options.caseSensitive || c > 127 ? c : static_cast<char16_t>(std::tolower(c)); };
        auto word = [&](char16_t c) { return std::isalnum(c) != 0 || (underscoreJoins && c == u'_'); };
        for (std::size_t p = 0; p + phrase.size() <= text.size(); ++p) {
            bool same = true;
            for (std::size_t j = 0; same && j < phrase.size(); ++j) same = fold(text[p + j]) == fold(phrase[j]);
            if (same && options.wholeWord)
                same = (p == 0 || !word(text[p - 1])) && (p + phrase.size() == text.size() || !word(text[p + phrase.size()]));
            if (same) return true;
        }
        return false;
    };
    // Unit positions just before the block ends of each stream.
    const std::size_t boundaries[] = {kBlockBytes / 2 - 1, kBlockBytes - 3, kOtherBlockBytes / 2,
                                      kBlockBytes - 1};
    int foundCount = 0;
    for (int round = 0; round < 24; ++round) {
        // The phrase's letters stand only where they are planted: across a
        // block end, just behind a cut-off start of the phrase itself.
        std::u16string text(units, u' ');
        for (char16_t& c : text) c = background[random() % background.size()];
        std::u16string phrase(2 + random() % 3, u'a');  // two or more: the ANSI scan of UTF-16 bytes finds none
        for (char16_t& c : phrase) c = letters[random() % letters.size()];
        const std::size_t at = boundaries[round % 4] - random() % phrase.size();
        const std::size_t partial = random() % phrase.size();
        text.replace(at - partial, partial, phrase.substr(0, partial));
        text.replace(at, phrase.size(), phrase);
        if (round % 2) text[at + phrase.size()] = u'x';  // a word character after it
        struct Encoded {
            const char* name;
            std::string bytes;
            bool underscoreJoins;
        };
        const Encoded encoded[] = {
            {"UTF-16LE with mark", le(text, true), false},
            {"UTF-16BE with mark", be(text), false},
            {"UTF-8 with mark", utf8Bom(text), false},
            {"UTF-16LE without mark", le(text, false), true},
        };
        for (const Encoded& e : encoded) {
            for (ContentOptions options : {kPlain, kCase, kWord, ContentOptions{.caseSensitive = true, .wholeWord = true}}) {
                const bool expected = found(text, phrase, options, e.underscoreJoins);
                foundCount += expected;
                EXPECT_EQ(foundBothWays(e.bytes, phrase, options), expected)
                    << e.name << ", round " << round << " phrase \"" << toUtf8(phrase) << "\" case " << options.caseSensitive
                    << " word " << options.wholeWord;
            }
        }
    }
    // Both answers occur, so neither a scan that always finds nor one that
    // never does passes.
    EXPECT_GT(foundCount, 0);
    EXPECT_LT(foundCount, 24 * 4 * 4);
}

TEST(ContentMatcher, GroupsAcceptInOrder)
{
    struct Case {
        const char16_t* query;
        const char* text;
        int group;
    };
    const Case cases[] = {
        {u"pizza cola", "only pizza here", -1},
        {u"pizza / cola", "only pizza here", 0},
        {u"cola / pizza", "only pizza here", 1},
        {u"cola pizza / pizza", "pizza and cola", 0},
        {u"pizza cola", "cola first, pizza later", 0},
        {u"/ nothing", "any text", 0},
        {u"nothing /", "any text", -1},
        {u"nothing / / x", "any text", 1},
    };
    for (const Case& c : cases) {
        const ContentMatcher matcher(parseContentQuery(c.query), kPlain);
        EXPECT_EQ(verdictBothWays(matcher, c.text), c.group) << toUtf8(c.query);
    }
}

// All phrases are looked for in one read and the read may end early; the
// verdict is still that of testing each phrase on its own, group by group.
// Texts of a few blocks with the phrases planted early, late or not at all.
TEST(ContentMatcher, OneReadAgreesWithPhraseByPhrase)
{
    std::mt19937 random(7);
    const char* const words[] = {"pizza", "cola", "menu", "Pizza", "tea"};
    for (int round = 0; round < 40; ++round) {
        std::string text(kBlockBytes * 2 + 300, '.');
        for (const char* w : words) {
            const std::size_t where = random() % 3;  // 0: nowhere, 1: early, 2: in the last block
            if (where == 1) text.replace(random() % 1000, std::strlen(w), w);
            if (where == 2) text.replace(text.size() - 1 - random() % 200 - std::strlen(w), std::strlen(w), w);
        }
        Text query;
        const int groups = 1 + static_cast<int>(random() % 3);
        for (int g = 0; g < groups; ++g) {
            if (g > 0) query += u" / ";
            const int phrases = 1 + static_cast<int>(random() % 3);
            for (int k = 0; k < phrases; ++k) query += fromUtf8(words[random() % 5]) + u" ";
        }
        const ContentOptions options = round % 2 ? kCase : kPlain;
        const ContentQuery parsed = parseContentQuery(query);
        int expected = -1;
        for (std::size_t g = 0; g < parsed.groups.size() && expected < 0; ++g) {
            bool all = true;
            for (const Text& phrase : parsed.groups[g]) all = all && phraseFoundInBytes(text, phrase, options);
            if (all) expected = static_cast<int>(g);
        }
        EXPECT_EQ(verdictBothWays(ContentMatcher(parsed, options), text), expected) << toUtf8(query);
    }
}

TEST(ContentMatcher, Files)
{
    test::TempDir dir;
    test::writeFile(dir / "menu.txt", "Pizza Margherita\r\nCola\r\n");
    test::writeFile(dir / "wide.txt", le(u"Pizza", true));
    const ContentMatcher matcher(parseContentQuery(u"cola pizza"), kPlain);
    EXPECT_EQ(matcher.testFile(dir / "menu.txt"), 0);
    EXPECT_EQ(matcher.testFile(dir / "wide.txt"), -1);
    EXPECT_EQ(matcher.testFile(dir / "missing.txt"), -1);
    EXPECT_EQ(ContentMatcher(parseContentQuery(u"/ x"), kPlain).testFile(dir / "missing.txt"), 0);
    // Past the size read whole, a file streams: a phrase across a block end.
    std::string big(kWholeFileBytes + 1, '.');
    big.replace(kBlockBytes * 60 - 3, 5, "pizza");
    big.replace(big.size() - 6, 4, "cola");
    test::writeFile(dir / "big.txt", big);
    EXPECT_EQ(matcher.testFile(dir / "big.txt"), 0);
    big.replace(big.size() - 6, 4, "coke");
    test::writeFile(dir / "big.txt", big);
    EXPECT_EQ(matcher.testFile(dir / "big.txt"), -1);
    // A stop that is already set ends the read before anything is found.
    const std::atomic<bool> cancel{true};
    EXPECT_EQ(matcher.testFile(dir / "menu.txt", &cancel), -1);
}

// A text held whole in memory and the same text streamed through blocks:
// the same group wins, whatever the encoding, options and block borders.
TEST(ContentMatcher, WholeTextsAndStreamsAgree)
{
    std::mt19937 random(515);  // fixed: a failure can be run again
    const char* pieces[] = {"pizza", "PIZZA", "Pi", "zza", "p", " ", "_", "\0", "\xE9", "caf\xC3\xA9",
                            "\xFF\xFE", "p\0i\0z\0z\0a\0", "\x2A\x21", "\n", "word", "K", "\xE2\x84\xAA"};
    const char16_t* queries[] = {u"pizza", u"\"pi zza\"", u"pizza / caf\u00e9", u"k", u"\u212a", u"word pizza",
                                 u"\u00e9"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        switch (random() % 4) {  // a mark, or none
        case 0: text = "\xFF\xFE"; break;
        case 1: text = "\xFE\xFF"; break;
        case 2: text = "\xEF\xBB\xBF"; break;
        default: break;
        }
        // Mostly short texts; some past a block, so borders fall inside phrases.
        const size_t target = random() % 5 == 0 ? 61440 + random() % 70000 : random() % 200;
        while (text.size() < target) text += pieces[random() % std::size(pieces)];
        const ContentOptions options{.caseSensitive = random() % 3 == 0, .wholeWord = random() % 2 == 0};
        const ContentMatcher matcher(parseContentQuery(queries[random() % std::size(queries)]), options);
        size_t at = 0;
        const int streamed = matcher.testSource([&](unsigned char* buffer, std::size_t capacity) {
            // Uneven reads, as from a pipe.
            const std::size_t n = std::min<std::size_t>({capacity, text.size() - at, 1 + random() % 70000});
            std::memcpy(buffer, text.data() + at, n);
            at += n;
            return n;
        });
        ASSERT_EQ(matcher.testBytes(text), streamed) << "round " << round;
    }
}

}  // namespace
}  // namespace mrv
