// The result list's rows: batches read from their lines (on two threads for
// long ones), single rows of a file pass, the order, and the spare table.
#include <gtest/gtest.h>

#include "core/DateTime.h"
#include "core/Format.h"
#include "results/ResultRows.h"
#include "search/SearchSink.h"

namespace mrv {
namespace {

const Text kTitle = u"Home";
const Text kRealName = u"home";

FolderTable folders() {
    FolderTable t;
    t.addLine(u"0000000//home/ann/");
    t.addLine(u"0000001//home/ann/a,b/");
    return t;
}

// The batch's lines go into the rows; its rows are read and added.
void addBatch(ResultRows& rows, const std::vector<Text>& lines, const FolderTable& table) {
    MatchList matches;
    for (const Text& line : lines) matches.add(line);
    SearchBatch batch{kTitle, kRealName, matches, table, EntryDateLayout::WallClockSeconds, 0, {}};
    const uint32_t segment = rows.addBatch(batch);
    EXPECT_TRUE(matches.empty()) << "the match list is taken, not copied";
    std::vector<ResultRecord> records;
    ResultRows::decodeBatch(rows.segment(segment), EntryDateLayout::WallClockSeconds, segment, records);
    rows.appendDecoded(std::move(records));
}

TEST(ResultRows, BatchRowsReadTheirFieldsFromTheLines) {
    const FolderTable table = folders();
    const DateTime noon = dateTimeFromCivil(CivilTime{2010, 4, 22, 12, 0, 0, 0});
    const Text sec = numberText(wallClockSeconds(noon));
    struct Case {
        const char* name;
        Text line;
        Text name_, folder, extension;
        int64_t size;
        bool isFolder;
    };
    const Case cases[] = {
        {.name = "file", .line = u"0000000/report.PDF/a/100/" + sec, .name_ = u"report.PDF",
         .folder = u"/home/ann/", .extension = u".PDF", .size = 100, .isFolder = false},
        {.name = "folder", .line = u"0000001/photos.2009/f/0/" + sec, .name_ = u"photos.2009",
         .folder = u"/home/ann/a,b/", .extension = u"<folder>", .size = 0, .isFolder = true},
        {.name = "folder number not in the table", .line = u"0000007/x.txt/a/5/" + sec, .name_ = u"x.txt",
         .folder = u"", .extension = u".txt", .size = 5, .isFolder = false},
    };
    std::vector<Text> lines;
    for (const Case& c : cases) lines.push_back(c.line);
    ResultRows rows;
    addBatch(rows, lines, table);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows.name(i), c.name_);
        EXPECT_EQ(rows.folder(i), c.folder);
        EXPECT_EQ(rows.folderOf(rows.record(i)).has_value(), !c.folder.empty());
        EXPECT_EQ(rows.extension(i, u"<folder>"), c.extension);
        EXPECT_EQ(rows.fullPath(i), c.folder + c.name_);
        EXPECT_EQ(rows.record(i).size, c.size);
        EXPECT_EQ(rows.record(i).isFolder, c.isFolder);
        EXPECT_EQ(rows.record(i).date, noon);
        EXPECT_EQ(rows.titleOf(rows.record(i)), kTitle);
        const ResultRow row = rows.row(i, u"<folder>");
        EXPECT_EQ(row, (ResultRow{c.name_, c.folder, c.extension, c.size, noon, kTitle, -1}));
    }
}

// A long batch is read in two halves at once: every row must come out at its
// own place, with the fields of its own line, across the cut.
TEST(ResultRows, LongBatchKeepsEveryRowInPlace) {
    const FolderTable table = folders();
    constexpr size_t kRows = 60001;
    std::vector<Text> lines;
    lines.reserve(kRows);
    for (size_t i = 0; i < kRows; ++i)
        lines.push_back(u"000000" + numberText(static_cast<int64_t>(i % 2)) + u"/f" +
                        numberText(static_cast<int64_t>(i)) + u"/a/" + numberText(static_cast<int64_t>(i)) + u"/0");
    ResultRows rows;
    addBatch(rows, {u"0000000/first/a/1/0"}, table);
    addBatch(rows, lines, table);
    ASSERT_EQ(rows.size(), kRows + 1);
    for (size_t i = 0; i < kRows; ++i) {
        const ResultRecord& r = rows.record(i + 1);
        ASSERT_EQ(r.segment, 1u) << i;
        ASSERT_EQ(r.line, i);
        ASSERT_EQ(r.size, static_cast<int64_t>(i));
        ASSERT_EQ(r.folder, i % 2) << i;
        ASSERT_EQ(r.note, -1);
    }
    EXPECT_EQ(rows.name(kRows), u"f" + numberText(static_cast<int64_t>(kRows - 1)));
}

TEST(ResultRows, SingleRowsGoWhereTheyAreInserted) {
    const FolderTable table = folders();
    const Text other = u"Other";
    const auto deliver = [&](ResultRows& rows, TextView line, const Text& title, size_t at) {
        const SearchRowDelivery d{line, title, table, EntryDateLayout::WallClockSeconds, static_cast<int64_t>(at)};
        rows.insert(at, rows.singleRecord(d));
    };
    ResultRows rows;
    deliver(rows, u"0000000/b.txt/a/2/0", kTitle, 0);
    deliver(rows, u"0000001/c.txt/a/3/0", other, 1);
    const uint64_t before = rows.version();
    deliver(rows, u"0000009/a.txt/a/1/0", kTitle, 0);  // before the others
    EXPECT_NE(rows.version(), before);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.name(0), u"a.txt");
    EXPECT_EQ(rows.folder(0), u"");
    EXPECT_EQ(rows.name(1), u"b.txt");
    EXPECT_EQ(rows.fullPath(1), u"/home/ann/b.txt");
    EXPECT_EQ(rows.fullPath(2), u"/home/ann/a,b/c.txt");
    EXPECT_EQ(rows.titleOf(rows.record(2)), other);
    // A new title starts a segment; the same one after another starts one too.
    EXPECT_EQ(rows.record(1).segment, 0u);
    EXPECT_EQ(rows.record(2).segment, 1u);
    EXPECT_EQ(rows.record(0).segment, 2u);

    // What a sort reads: the rows of the moment, with views of single lines.
    const ResultSortInput in = rows.sortInput(ResultSortKey::Size, true, u"<folder>");
    EXPECT_EQ(in.version, rows.version());
    ASSERT_EQ(in.records->size(), 3u);
    ASSERT_EQ(in.singleLines.size(), 3u);
    EXPECT_EQ(in.singleLines[1][0], u"0000001/c.txt/a/3/0");
    EXPECT_EQ(in.singleFolders[0][0], u"/home/ann/");
    EXPECT_TRUE(in.descending);
    EXPECT_EQ(in.folderLabel, u"<folder>");
}

TEST(ResultRows, ReorderAndNotes) {
    ResultRows rows;
    addBatch(rows, {u"0000000/a/a/0/0", u"0000000/b/a/0/0", u"0000000/c/a/0/0", u"0000000/d/a/0/0"}, folders());
    const auto names = [&] {
        Text all;
        for (size_t i = 0; i < rows.size(); ++i) all += rows.name(i);
        return all;
    };
    const uint64_t before = rows.version();
    rows.reorder({3, 1, 0, 2});
    EXPECT_EQ(names(), u"dbac");
    EXPECT_NE(rows.version(), before);

    // Notes by row; rows beyond the list get none. Grouped by note, in the
    // notes' order, rows of one note in their order; rows without one go.
    rows.setNotes({1, -1, 0});
    EXPECT_EQ(rows.record(3).note, -1);
    const std::vector<uint32_t> grouped = rows.notedOrder();
    EXPECT_EQ(grouped, (std::vector<uint32_t>{2, 0}));
    rows.reorder(grouped);
    EXPECT_EQ(names(), u"ad");
}

// A sort reads the row table it was given on its own thread: whatever the
// rows do meanwhile, that table stays as it was, and a new search does not
// write its rows into it.
TEST(ResultRows, ASortsTableStaysAsItWasWhileTheRowsChange) {
    ResultRows rows;
    addBatch(rows, {u"0000000/a/a/1/0", u"0000000/b/a/2/0", u"0000000/c/a/3/0"}, folders());
    const ResultSortInput in = rows.sortInput(ResultSortKey::Size, false, u"<folder>");
    const std::vector<ResultRecord> given = *in.records;
    const auto same = [&given](const std::vector<ResultRecord>& now) {
        if (now.size() != given.size()) return false;
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i].line != given[i].line || now[i].note != given[i].note) return false;
        return true;
    };

    rows.setNotes({0, 0, 0});
    const FolderTable table = folders();
    rows.insert(0, rows.singleRecord({u"0000000/d/a/4/0", kTitle, table, EntryDateLayout::WallClockSeconds, 0}));
    addBatch(rows, {u"0000000/e/a/5/0"}, table);
    EXPECT_TRUE(same(*in.records));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.name(0), u"d");
    EXPECT_EQ(rows.record(1).note, 0);

    // The rows the sort will put in place come back for freeing, as do
    // the ones a new search lets go of while a sort still holds them.
    const ResultSortInput second = rows.sortInput(ResultSortKey::Size, false, u"<folder>");
    std::vector<ResultRecord> sorted(second.records->rbegin(), second.records->rend());
    EXPECT_EQ(rows.replaceRecords(std::move(sorted)), second.records);
    EXPECT_EQ(rows.name(0), u"e");
    const ResultSortInput third = rows.sortInput(ResultSortKey::Name, false, u"<folder>");
    ResultRows::Released released = rows.clear();
    EXPECT_EQ(released.shared, third.records);
    EXPECT_EQ(rows.takeSpare().capacity(), 0u) << "a table a sort reads is no spare";
    EXPECT_EQ(third.records->size(), 5u);
    EXPECT_TRUE(same(*in.records));
}

// A new search keeps the last table as its spare; the first batch takes it
// when it needs at least half of it, else it is given back for freeing.
TEST(ResultRows, ClearKeepsTheTableForTheNextSearch) {
    std::vector<Text> lines;
    for (int i = 0; i < 100; ++i) lines.push_back(u"0000000/n" + numberText(i) + u"/a/0/0");
    ResultRows rows;
    addBatch(rows, lines, folders());
    const uint64_t before = rows.version();
    ResultRows::Released released = rows.clear();
    EXPECT_TRUE(rows.empty());
    EXPECT_NE(rows.version(), before);
    EXPECT_EQ(released.segments.size(), 1u) << "the segment goes with the rows";
    EXPECT_TRUE(released.spare.empty()) << "no spare yet from a search before";
    EXPECT_EQ(released.shared, nullptr);

    EXPECT_TRUE(rows.takeSpareFor(10).empty()) << "far too large for 10 rows";
    EXPECT_GE(rows.takeSpare().capacity(), 100u) << "given back whole";
    EXPECT_EQ(rows.takeSpare().capacity(), 0u);

    addBatch(rows, lines, folders());
    (void)rows.clear();
    EXPECT_GE(rows.takeSpareFor(60).capacity(), 100u);
    EXPECT_EQ(rows.takeSpare().capacity(), 0u);
}

}  // namespace
}  // namespace mrv
