// The match list's order: whole lines compared by the locale's collator,
// case ignored, accents kept, lines it finds equal by their UTF-16 units,
// identical lines kept once - the same whether the list is sorted folder by
// folder or as a whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "search/MatchList.h"

namespace mrv {
namespace {

// The plain way: keys of whole lines, then the lines' units, identical
// lines once.
std::vector<Text> reference(const std::vector<Text>& lines, const LineCollator& collator) {
    std::vector<std::pair<std::vector<uint8_t>, Text>> keyed;
    for (const Text& line : lines) {
        std::vector<uint8_t> key;
        collator.appendSortKey(line, key);
        keyed.emplace_back(std::move(key), line);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<Text> out;
    for (size_t k = 0; k < keyed.size(); ++k)
        if (k == 0 || keyed[k].second != keyed[k - 1].second) out.push_back(keyed[k].second);
    return out;
}

TEST(MatchList, SortsAsAWholeLineSortWouldAndKeepsLinesThatDifferOnlyInCase) {
    const Text names[] = {u"a.txt", u"A.TXT", u"b.txt", u"\u00e9t\u00e9.doc", u"ete.doc", u"\u00c9T\u00c9.doc",
                          u"z", u"10.txt", u"9.txt", u"_x", u"Zebra", u"\U0001F3B5 song.mp3", u"\u5199\u771f",
                          // Alike far beyond the first bytes of their keys.
                          u"holiday photographs of the summer 1.jpg", u"holiday photographs of the summer 2.jpg",
                          u"HOLIDAY PHOTOGRAPHS OF THE SUMMER 1.JPG", u"holiday photographs of the summer"};
    std::mt19937 random(4242);  // fixed: the same lists on every run
    for (const char* locale : {"en", "de", "da", "sv"}) {
        const LineCollator collator(locale);
        for (int round = 0; round < 40; ++round) {
            // Folders in runs as an entry list has them, mostly in order,
            // some numbers of eight digits, some runs repeated.
            std::vector<Text> lines;
            const int folders = 1 + static_cast<int>(random() % 30);
            for (int f = 0; f < folders; ++f) {
                const int64_t number = random() % 4 == 0 ? 9999990 + static_cast<int64_t>(random() % 20) : f;
                Text digits = numberText(number);
                digits = Text(7 - std::min<size_t>(7, digits.size()), u'0') + digits;
                const int entries = 1 + static_cast<int>(random() % 8);
                for (int e = 0; e < entries; ++e)
                    lines.push_back(digits + u"/" + names[random() % std::size(names)] + u"/a/" +
                                    numberText(random() % 3) + u"/1700000000");
            }
            MatchList list;
            for (const Text& l : lines) list.add(l);
            list.finish(collator);
            std::vector<Text> sorted;
            for (size_t i = 0; i < list.size(); ++i) sorted.emplace_back(list[i]);
            ASSERT_EQ(sorted, reference(lines, collator)) << locale << ", round " << round;
        }
    }
}

// A list long enough to be sorted on two threads, with identical lines on
// both sides of where it is split.
TEST(MatchList, ALongListSortedOnTwoThreadsKeepsIdenticalLinesOnce) {
    const LineCollator collator("en");
    std::mt19937 random(99);
    std::vector<Text> lines;
    for (int f = 0; f < 3000; ++f) {
        Text digits = numberText(f);
        digits = Text(7 - digits.size(), u'0') + digits;
        for (int e = 0; e < 10; ++e) {
            const Text line = digits + u"/holiday photographs " + numberText(random() % 6) + u"/a/0/1700000000";
            lines.push_back(line);
            if (random() % 5 == 0) lines.push_back(line);
        }
    }
    MatchList list;
    for (const Text& l : lines) list.add(l);
    list.finish(collator);
    std::vector<Text> sorted;
    for (size_t i = 0; i < list.size(); ++i) sorted.emplace_back(list[i]);
    EXPECT_EQ(sorted, reference(lines, collator));
}

// A stop ends the sort between folders: the lines of the folders sorted by
// then stay, in order, and the rest go.
TEST(MatchList, AStopEndsTheSortBetweenFolders) {
    const LineCollator collator("en");
    std::vector<Text> lines;
    for (int f = 0; f < 3; ++f)
        for (const char16_t* name : {u"b", u"a"}) lines.push_back(u"000000" + numberText(f) + u"/" + name + u"/a/1/1");
    for (const bool stopped : {false, true}) {
        MatchList list;
        for (const Text& l : lines) list.add(l);
        const std::atomic<bool> stop{stopped};
        list.finish(collator, &stop);
        EXPECT_EQ(list.size(), stopped ? 0u : lines.size()) << stopped;
        for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(Text(list[i - 1]), Text(list[i]));
    }
}

TEST(MatchList, LinesEqualButForCaseAreBothKeptInTheOrderOfTheirUnits) {
    const LineCollator collator("en");
    // Read in either order, "Patch" (P is U+0050) comes before "patch".
    for (const bool lowerFirst : {false, true}) {
        MatchList list;
        const Text upper = u"0000001/Patch/D/0/1271941200", lower = u"0000001/patch/D/0/1271941200";
        list.add(lowerFirst ? lower : upper);
        list.add(u"0000001/a.txt/F/1/1271941200");
        list.add(lowerFirst ? upper : lower);
        list.add(upper);  // the same line twice is one line
        list.finish(collator);
        ASSERT_EQ(list.size(), 3u) << lowerFirst;
        EXPECT_EQ(Text(list[0]), u"0000001/a.txt/F/1/1271941200");
        EXPECT_EQ(Text(list[1]), upper);
        EXPECT_EQ(Text(list[2]), lower);
    }
}

}  // namespace
}  // namespace mrv
