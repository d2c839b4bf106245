/*
 * Tests the pass that filters search results by what files contain: photo EXIF values, MP3 tags
 * and text phrases, plus the photo expression evaluator and range rules it uses. Each test writes
 * real files into a temporary folder and then either drives the whole pass through run, which
 * reports to a RecordingHost, or calls testFile on one path at a time. RecordingHost keeps every
 * gauge call and delivered row, so tests can check order, running row numbers and how a stop ends
 * a run.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "metadata/ExifBuilder.h"
#include "metadata/Id3Builder.h"
#include "search/FilePass.h"
#include "search/FilePassExpression.h"
#include "search/FilePassMedia.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

using test::ExifBuilder;

// Records what the file pass hands over, and can ask for a stop after a
// number of rows, as the search panel would.
struct RecordingHost : FilePassHost {
    // Indices into the caller's path list, in the order the pass delivered them; rowNumbers holds
    // the matching row number the pass gave each one.
    std::vector<std::size_t> rows;
    std::vector<int64_t> rowNumbers;
    std::vector<int64_t> positions;
    // Stays -1 until gaugeStart is called, so a test can tell whether the gauge was started at
    // all.
    int64_t maximum = -1;
    bool ended = false;
    // Null means the host never asks for a stop; with stopAfterRows it sets the shared flag once
    // that many rows have arrived.
    std::atomic<bool>* stop = nullptr;
    std::size_t stopAfterRows = 0;

    void gaugeStart(int64_t max) override { maximum = max; }
    void gaugePosition(int64_t position) override { positions.push_back(position); }
    void gaugeEnd() override { ended = true; }
    // The flag is set inside the delivery callback, so the stop test can check that no further row
    // or gauge position follows it.
    void deliverRow(std::size_t index, int64_t row) override
    {
        rows.push_back(index);
        rowNumbers.push_back(row);
        if (stop && rows.size() == stopAfterRows) stop->store(true);
    }
};

// Adapts the path vector to the index callback the pass takes, then maps the delivered indices
// back to paths in delivery order.
std::vector<Text> run(FilePass& pass, const std::vector<Text>& paths, RecordingHost& host, std::atomic<bool>& stop)
{
    pass.run(paths.size(), [&](std::size_t i) { return paths[i]; }, host, stop);
    std::vector<Text> delivered;
    for (std::size_t i : host.rows) delivered.push_back(paths[i]);
    return delivered;
}

// Builds a JPEG from two TIFF directories, camera fields first, then the values the cases filter
// on. Only exposure and flash vary; the other values are fixed, so every photo built here shares
// them.
std::string photo(const ExifBuilder& b, std::pair<uint32_t, uint32_t> exposure, uint32_t flash = 16)
{
    const std::string tiff = b.tiff({{b.ascii(0x010F, "Canon"), b.ascii(0x0110, "Canon EOS 5D"), ExifBuilder::pointer(0x8769, 1)},
                                     {b.rationals(0x829A, {exposure}), b.rationals(0x829D, {{28, 10}}),
                                      b.shorts(0x8827, {400}), b.shorts(0x9209, {flash}), b.rationals(0x920A, {{50, 1}})}});
    return test::jpeg({{0xE1, test::exifPayload(tiff)}});
}

TEST(PhotoExpression, Values)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Parsing takes the longest valid prefix: "1.2.3" gives 1.2, "12abc" gives 12 and "1/160,
    // 1/200" gives 1/160. An unclosed or mismatched bracket still closes, and subtraction runs
    // left to right (8 - 2 - 1 = 5). Empty or non-numeric text, a leading dot and any division by
    // zero give no value.
    const Case cases[] = {
        {"1/160", 1.0 / 160},   {"10/1600", 10.0 / 1600}, {" 8.00", 8.0},       {"2.8", 2.8},
        {"1.2.3", 1.2},         {"1.", 1.0},              {"2*(3+4)", 14.0},    {"(1+1", 2.0},
        {"(1+1]*3", 6.0},       {"-3+5", 2.0},            {"+-2", -2.0},        {"8 - 2 - 1", 5.0},
        {"1/160, 1/200", 1.0 / 160}, {"100, 200", 100.0}, {"12abc", 12.0},
        {"", std::nullopt},     {"   ", std::nullopt},    {"abc", std::nullopt}, {"1/0", std::nullopt},
        {"5/0", std::nullopt},  {"1/", std::nullopt},     {"On", std::nullopt},  {".5", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(evaluatePhotoExpression(c.text), c.value) << c.text;
    // Deep nesting has no value instead of exhausting the stack.
    EXPECT_EQ(evaluatePhotoExpression(std::string(100000, '(') + "1"), std::nullopt);
    // A run of signs nests like a run of brackets, so it is bounded in the same way.
    EXPECT_EQ(evaluatePhotoExpression(std::string(100000, '-') + "1"), std::nullopt);
}

TEST(PhotoExpression, RangeRules)
{
    struct Case {
        const char* name;
        PreparedPhotoRange range;
        const char* value;
        bool holds;
    };
    // Bounds and value are compared as evaluated numbers, so 10/1600 equals 1/160 (0.00625).
    // Reversed bounds still hold, and an empty bound leaves that side open. An empty range holds
    // even for a missing value, but a set range fails a missing value or a bound that does not
    // evaluate.
    const Case cases[] = {
        {.name = "no range", .range = {"", ""}, .value = "", .holds = true},
        {.name = "inside", .range = {"1/4000", "1/25"}, .value = "1/160", .holds = true},
        {.name = "unreduced fraction", .range = {"1/4000", "1/25"}, .value = "10/1600", .holds = true},
        {.name = "outside", .range = {"1/4000", "1/25"}, .value = "1/2", .holds = false},
        {.name = "bounds included", .range = {"1/160", "1/160"}, .value = "10/1600", .holds = true},
        {.name = "reversed bounds", .range = {"1/25", "1/4000"}, .value = "1/160", .holds = true},
        {.name = "open minimum", .range = {"", "4"}, .value = "2.8", .holds = true},
        {.name = "open maximum", .range = {"4", ""}, .value = "2.8", .holds = false},
        {.name = "missing value fails a set range", .range = {"1", ""}, .value = "", .holds = false},
        {.name = "non-numeric bound fails", .range = {"abc", "4"}, .value = "2.8", .holds = false},
        {.name = "division by zero in the value", .range = {"0", "10"}, .value = "5/0", .holds = false},
    };
    for (const Case& c : cases) EXPECT_EQ(photoRangeHolds(c.range, c.value), c.holds) << c.name;
}

TEST(FilePass, PhotoExposureRange)
{
    test::TempDir dir;
    const ExifBuilder b;
    test::writeFile(dir / "a.jpg", photo(b, {1, 160}));
    // Same exposure as a.jpg but written as an unreduced fraction, by a differently built
    // ExifBuilder, under an upper-case extension.
    test::writeFile(dir / "b.JPEG", photo(ExifBuilder(true), {10, 1600}));
    test::writeFile(dir / "c.jpg", photo(b, {1, 2}));
    // A bare TIFF with only an exposure and a flash value, and no make or model.
    test::writeFile(dir / "d.tif", b.tiff({{b.rationals(0x829A, {{1, 100}}), b.shorts(0x9209, {1})}}));
    // JPEG content under a .png name; every case below rejects it, so the extension decides
    // whether a file is read at all.
    test::writeFile(dir / "e.png", photo(b, {1, 160}));
    test::writeFile(dir / "f.jpg", "\xFF\xD8\xFF\xD9");  // no EXIF, so no Flash value
    // A scanned or edited picture: camera data, but no Flash entry.
    test::writeFile(dir / "g.jpg", test::jpeg({{0xE1, test::exifPayload(b.tiff({{b.ascii(0x010F, "Canon"),
                                                                                  b.ascii(0x0110, "Canon EOS R")}}))}}));

    ContentCriteria criteria;
    criteria.ContentFilter = true;
    criteria.ContentMode = ContentKind::Photo;
    criteria.Photo.ExposureTime = {u"1/4000", u"1/25"};
    const std::vector<Text> paths = {fromUtf8(dir / "a.jpg"), fromUtf8(dir / "b.JPEG"), fromUtf8(dir / "c.jpg"),
                                     fromUtf8(dir / "d.tif"), fromUtf8(dir / "e.png"),  fromUtf8(dir / "f.jpg"),
                                     fromUtf8(dir / "g.jpg")};
    {
        FilePass pass(criteria);
        RecordingHost host;
        std::atomic<bool> stop{false};
        // With exposure limited to 1/4000..1/25, a and b (both 1/160) and d (1/100) pass. c (1/2)
        // is outside, e is turned away by its extension, and f and g have no exposure, which a set
        // range fails.
        EXPECT_EQ(run(pass, paths, host, stop), (std::vector<Text>{paths[0], paths[1], paths[3]}));
    }

    struct Case {
        const char* name;
        PhotoCriteria photo;
        std::vector<std::size_t> accepted;
    };
    // Each case replaces the whole Photo criteria, so the exposure range above no longer applies.
    // Make is trimmed and compared ignoring case, and model matches a part. d.tif has no make, so
    // it fails both. No file qualifies for an ISO of at least 800.
    const Case cases[] = {
        // Flash "Indifferent" (the default) also takes photos without a
        // Flash value; "Fired On" and "Fired Off" need one.
        {.name = "make, any case", .photo = {.Make = u" CANON "}, .accepted = {0, 1, 2, 6}},
        {.name = "model part", .photo = {.Model = u"eos"}, .accepted = {0, 1, 2, 6}},
        {.name = "make, flash off", .photo = {.Make = u"canon", .Flash = u"Off"}, .accepted = {0, 1, 2}},
        {.name = "nothing but indifferent", .photo = {}, .accepted = {0, 1, 2, 3, 5, 6}},
        {.name = "flash fired", .photo = {.Flash = u"On"}, .accepted = {3}},
        {.name = "flash off", .photo = {.Flash = u"Off"}, .accepted = {0, 1, 2}},
        {.name = "f-number", .photo = {.FNumber = {u"2", u"3"}}, .accepted = {0, 1, 2}},
        {.name = "iso", .photo = {.ISOSpeedRatings = {u"800", u""}}, .accepted = {}},
        {.name = "focal length", .photo = {.FocalLength = {u"35", u"70"}}, .accepted = {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        criteria.Photo = c.photo;
        FilePass pass(criteria);
        std::vector<std::size_t> accepted;
        // testFile judges a single path without a host or gauge, so accepted can be checked file
        // by file.
        for (std::size_t i = 0; i < paths.size(); ++i)
            if (pass.testFile(paths[i]).accepted) accepted.push_back(i);
        EXPECT_EQ(accepted, c.accepted);
    }
}

TEST(FilePass, MusicMode)
{
    test::TempDir dir;
    // Filler audio bytes that carry no tag of their own.
    const std::string audio(300, '\x55');
    test::writeFile(dir / "v1.mp3", audio + test::id3v1({.title = "Night Song", .artist = "Ann", .genre = 17}));
    // Both files carry genre 17, one as an ID3v1 byte and one as "(17)" text; the genre case
    // expects both forms to match the same name.
    test::writeFile(dir / "v2.MP3", test::id3v2({{.id = "TIT2", .data = test::textData(0, "Day")},
                                                 {.id = "TCON", .data = test::textData(0, "(17)")}}) + audio);
    // Only this file matches "nightsong", while v1.mp3's "Night Song" does not. So the match runs
    // over the two tags' titles joined with nothing between them.
    test::writeFile(dir / "both.mp3", test::id3v2({{.id = "TIT2", .data = test::textData(0, "Song")}}) + audio
                                          + test::id3v1({.title = "Night", .artist = "Bob"}));
    test::writeFile(dir / "none.mp3", audio);
    test::writeFile(dir / "tagged.wav", audio + test::id3v1({.title = "Night Song"}));
    test::writeFile(dir / "empty.mp3", "");
    // Besides tagged files, the list holds an untagged mp3, a tagged file with a .wav extension,
    // an empty file, a missing path and a folder. Empty criteria accept none of these.
    const std::vector<Text> paths = {fromUtf8(dir / "v1.mp3"),   fromUtf8(dir / "v2.MP3"),     fromUtf8(dir / "both.mp3"),
                                     fromUtf8(dir / "none.mp3"), fromUtf8(dir / "tagged.wav"), fromUtf8(dir / "empty.mp3"),
                                     fromUtf8(dir / "gone.mp3"), fromUtf8(dir.path())};
    struct Case {
        const char* name;
        Mp3Criteria mp3;
        std::vector<std::size_t> accepted;
    };
    const Case cases[] = {
        {.name = "empty criteria: tagged mp3 files", .mp3 = {}, .accepted = {0, 1, 2}},
        {.name = "title in either tag", .mp3 = {.Title = u" NIGHT "}, .accepted = {0, 2}},
        {.name = "across the join of v1 and v2", .mp3 = {.Title = u"nightsong"}, .accepted = {2}},
        {.name = "genre by name", .mp3 = {.Genre = u"rock"}, .accepted = {0, 1}},
        {.name = "two fields", .mp3 = {.Title = u"night", .Artist = u"bob"}, .accepted = {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentCriteria criteria;
        criteria.ContentFilter = true;
        criteria.ContentMode = ContentKind::Music;
        criteria.Mp3 = c.mp3;
        FilePass pass(criteria);
        RecordingHost host;
        std::atomic<bool> stop{false};
        run(pass, paths, host, stop);
        EXPECT_EQ(host.rows, c.accepted);
    }
}

TEST(FilePass, TextModeDeliversInOrderAndCollectsPhrases)
{
    test::TempDir dir;
    std::vector<Text> paths;
    // 150 files, of which 70 match: 50 multiples of 3 plus 30 of 5, less the 10 multiples of 15.
    for (int i = 0; i < 150; ++i) {
        const std::string name = dir / ("f" + std::to_string(1000 + i) + ".txt");
        // Every third file mentions pizza, every fifth cola.
        std::string text = "menu " + std::to_string(i);
        if (i % 3 == 0) text += " Pizza";
        if (i % 5 == 0) text += " COLA";
        test::writeFile(name, text);
        paths.push_back(fromUtf8(name));
    }
    // The same expectations hold with and without look-ahead, so reading ahead must not change the
    // order of delivery.
    for (bool lookAhead : {true, false}) {
        SCOPED_TRACE(lookAhead ? "look-ahead" : "one by one");
        ContentCriteria criteria;
        criteria.ContentFilter = true;
        // "/" separates alternatives, and words in one alternative must all appear, ignoring case.
        // The file matches on pizza and cola together, cola alone or pizza alone, which amounts to
        // i % 3 or i % 5.
        criteria.ContentText = u"pizza cola / Cola / PIZZA";
        FilePass pass(criteria);
        pass.setLookAhead(lookAhead);
        RecordingHost host;
        std::atomic<bool> stop{false};
        run(pass, paths, host, stop);
        std::vector<std::size_t> expected;
        for (std::size_t i = 0; i < paths.size(); ++i)
            if (i % 3 == 0 || i % 5 == 0) expected.push_back(i);
        EXPECT_EQ(host.rows, expected);
        ASSERT_EQ(host.rowNumbers.size(), expected.size());
        // Row numbers count delivered rows from 0, with no gaps where files were skipped.
        for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(host.rowNumbers[k], static_cast<int64_t>(k));
        // The gauge maximum is the number of paths, and the pass reports one position per file,
        // matched or not.
        EXPECT_EQ(host.maximum, 150);
        EXPECT_EQ(host.positions.size(), 150u);
        EXPECT_TRUE(host.ended);
        // Sorted ignoring case, each once, as first found.
        EXPECT_EQ(pass.foundPhrases(), (std::vector<Text>{u"cola", u"pizza"}));

        // The running count goes on over the next database of the search.
        RecordingHost second;
        // paths[0] matches, so it gets the next row number after the first run's 70 rows.
        run(pass, {paths[0]}, second, stop);
        EXPECT_EQ(second.rowNumbers, std::vector<int64_t>{static_cast<int64_t>(expected.size())});
    }
}

TEST(FilePass, StopIsHonouredAtOnce)
{
    test::TempDir dir;
    std::vector<Text> paths;
    for (int i = 0; i < 40; ++i) {
        const std::string name = dir / ("f" + std::to_string(i) + ".txt");
        test::writeFile(name, "pizza");
        paths.push_back(fromUtf8(name));
    }
    for (bool lookAhead : {true, false}) {
        ContentCriteria criteria;
        criteria.ContentFilter = true;
        criteria.ContentText = u"pizza";
        FilePass pass(criteria);
        pass.setLookAhead(lookAhead);
        std::atomic<bool> stop{false};
        RecordingHost host;
        host.stop = &stop;
        host.stopAfterRows = 3;
        run(pass, paths, host, stop);
        // The host sets the stop during the third delivery. With look-ahead too, no later file is
        // delivered or counted on the gauge.
        EXPECT_EQ(host.rows, (std::vector<std::size_t>{0, 1, 2}));
        EXPECT_EQ(host.positions.size(), 3u);
        // gaugeEnd is still called when a stop ends the run early.
        EXPECT_TRUE(host.ended);
    }
}

TEST(FilePass, TextModeSkipsWhatCannotMatch)
{
    test::TempDir dir;
    test::writeFile(dir / "empty.txt", "");
    test::writeFile(dir / "Menu.TXT", "pizza");
    test::makeDirs(dir / "pizza");

    ContentCriteria criteria;
    criteria.ContentFilter = true;
    // With no phrase there is nothing to search for, and testFile rejects even a file that holds
    // text.
    EXPECT_FALSE(criteria.needsFilePass());  // Text mode with an empty phrase
    FilePass empty(criteria);
    EXPECT_FALSE(empty.testFile(fromUtf8(dir / "Menu.TXT")).accepted);

    criteria.ContentText = u"/ x";  // an empty group accepts every non-empty file
    EXPECT_TRUE(criteria.needsFilePass());
    FilePass any(criteria);
    EXPECT_TRUE(any.testFile(fromUtf8(dir / "Menu.TXT")).accepted);
    EXPECT_FALSE(any.testFile(fromUtf8(dir / "empty.txt")).accepted);
    // A folder is rejected even though its name contains the phrase.
    EXPECT_FALSE(any.testFile(fromUtf8(dir / "pizza")).accepted);       // a folder
    EXPECT_FALSE(any.testFile(fromUtf8(dir / "menu.txt")).accepted);    // opened by the path as stored
}

}  // namespace
}  // namespace mrv
