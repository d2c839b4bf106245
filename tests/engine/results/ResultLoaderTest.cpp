// The result rows' loader: batches inserted in the order they came whatever
// order their threads end in, long sorts that replace each other or start
// again over rows that came meanwhile, and threads stopped and waited for
// when the loader goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "core/Format.h"
#include "results/ResultLoader.h"
#include "search/SearchSink.h"

namespace mrv {
namespace {

const Text kTitle = u"Home";

// The host's thread: calls the loader's threads hand over wait here until
// the test runs them.
class HostQueue {
public:
    ResultLoader::Post post() {
        return [this](std::function<void()> call) {
            const std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
            ready_.notify_all();
        };
    }
    // Waits for at least one call, then runs every call there is.
    void runNext() {
        std::vector<std::function<void()>> calls;
        {
            std::unique_lock lock(mutex_);
            ASSERT_TRUE(ready_.wait_for(lock, std::chrono::seconds(30), [this] { return !calls_.empty(); }));
            calls.swap(calls_);
        }
        for (auto& call : calls) call();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::function<void()>> calls_;
};

struct Recorder : ResultLoader::Listener {
    std::vector<std::string> events;
    void insertingRows(size_t first, size_t last) override {
        events.push_back("inserting " + std::to_string(first) + "-" + std::to_string(last));
    }
    void insertedRows(size_t first, size_t last) override {
        events.push_back("inserted " + std::to_string(first) + "-" + std::to_string(last));
    }
    void batchDone() override { events.push_back("batch"); }
    void reordering() override { events.push_back("reordering"); }
    void reordered(const std::vector<uint32_t>& oldRows) override {
        events.push_back("reordered " + std::to_string(oldRows.size()));
    }
    void clearing() override { events.push_back("clearing"); }
    void cleared() override { events.push_back("cleared"); }
    void sortRunning(bool busy) override { events.push_back(busy ? "sorting" : "sorted"); }
};

// Lines named <prefix><i>, of size i.
void appendBatch(ResultLoader& loader, const std::string& prefix, size_t count) {
    static const FolderTable table = [] {
        FolderTable t;
        t.addLine(u"0000000//home/");
        return t;
    }();
    MatchList matches;
    for (size_t i = 0; i < count; ++i) {
        const Text n = numberText(static_cast<int64_t>(i));
        matches.add(u"0000000/" + Text(prefix.begin(), prefix.end()) + n + u"/a/" + n + u"/0");
    }
    SearchBatch batch{kTitle, kTitle, matches, table, EntryDateLayout::WallClockSeconds, 0, {}};
    loader.appendBatch(batch);
}

// Sorts by size, descending; waits first for as long as `hold` says, and
// answers nothing when stopped meanwhile.
struct HeldSorter {
    std::atomic<bool> hold{false};
    std::atomic<int> started{0};
    std::atomic<int> cancelled{0};
    ResultLoader::Sorter sorter() {
        return [this](const ResultSortInput& in, const std::atomic<bool>& cancel) -> std::vector<uint32_t> {
            ++started;
            while (hold && !cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (cancel) {
                ++cancelled;
                return {};
            }
            std::vector<uint32_t> order(in.records->size());
            for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
            std::stable_sort(order.begin(), order.end(),
                             [&](uint32_t a, uint32_t b) { return (*in.records)[a].size > (*in.records)[b].size; });
            return order;
        };
    }
};

TEST(ResultLoader, BatchesGoInInTheOrderTheyCame) {
    HostQueue host;
    Recorder rec;
    HeldSorter sorter;
    ResultLoader loader(rec, host.post(), sorter.sorter());
    // A small batch alone is read at once.
    appendBatch(loader, "s", 3);
    EXPECT_FALSE(loader.hasPending());
    EXPECT_EQ(rec.events, (std::vector<std::string>{"inserting 0-2", "inserted 0-2", "batch"}));
    rec.events.clear();

    // A long one goes to a thread; the small ones after it wait for it
    // even when their own threads end first, and an empty one says nothing
    // while one is pending.
    const size_t big = ResultLoader::kDecodeOnThreadFrom + 5;
    appendBatch(loader, "b", big);
    appendBatch(loader, "t", 2);
    appendBatch(loader, "e", 0);
    appendBatch(loader, "u", 1);
    EXPECT_TRUE(loader.hasPending());
    EXPECT_TRUE(rec.events.empty()) << "nothing goes in before its thread was joined";
    EXPECT_EQ(loader.rows().size(), 3u);
    while (loader.hasPending()) host.runNext();
    const std::string end = std::to_string(3 + big - 1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"inserting 3-" + end, "inserted 3-" + end, "batch",
                                                    "inserting " + std::to_string(3 + big) + "-" + std::to_string(4 + big),
                                                    "inserted " + std::to_string(3 + big) + "-" + std::to_string(4 + big),
                                                    "batch", "inserting " + std::to_string(5 + big) + "-" + std::to_string(5 + big),
                                                    "inserted " + std::to_string(5 + big) + "-" + std::to_string(5 + big),
                                                    "batch"}));
    ASSERT_EQ(loader.rows().size(), 6 + big);
    EXPECT_EQ(loader.rows().name(2), u"s2");
    EXPECT_EQ(loader.rows().name(3), u"b0");
    EXPECT_EQ(loader.rows().name(2 + big), u"b" + numberText(static_cast<int64_t>(big - 1)));
    EXPECT_EQ(loader.rows().name(4 + big), u"t1");
    EXPECT_EQ(loader.rows().name(5 + big), u"u0");

    // A single row waits for the batches still being read, then goes to its
    // place (clamped to the rows there are).
    rec.events.clear();
    appendBatch(loader, "c", big);
    const FolderTable none;
    const SearchRowDelivery single{u"0000000/one/a/1/0", kTitle, none, EntryDateLayout::WallClockSeconds, 1000000000};
    loader.appendRow(single);
    EXPECT_FALSE(loader.hasPending());
    ASSERT_EQ(loader.rows().size(), 7 + 2 * big);
    EXPECT_EQ(loader.rows().name(6 + 2 * big), u"one");
    EXPECT_EQ(rec.events.size(), 5u);

    // A new search lets go of what is still being read, without waiting
    // for it, and says so around the change; what it let go never comes in.
    appendBatch(loader, "d", big);
    rec.events.clear();
    loader.clear();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"clearing", "cleared"}));
    EXPECT_TRUE(loader.rows().empty());
    EXPECT_FALSE(loader.hasPending());
    appendBatch(loader, "n", big);
    while (loader.hasPending()) host.runNext();
    ASSERT_EQ(loader.rows().size(), big);
    EXPECT_EQ(loader.rows().name(0), u"n0");
    EXPECT_EQ(loader.rows().name(big - 1), u"n" + numberText(static_cast<int64_t>(big - 1)));
}

TEST(ResultLoader, LongSortsReplaceEachOtherAndSeeRowsThatCameMeanwhile) {
    HostQueue host;
    Recorder rec;
    HeldSorter sorter;
    ResultLoader loader(rec, host.post(), sorter.sorter());
    loader.setSortOnThreadFrom(2);
    appendBatch(loader, "n", 4);
    rec.events.clear();

    sorter.hold = true;
    loader.sort(ResultSortKey::Size, true, u"<folder>");
    EXPECT_TRUE(loader.sorting());
    loader.sort(ResultSortKey::Size, true, u"<folder>");  // replaces the first
    EXPECT_EQ(rec.events, (std::vector<std::string>{"sorting"}));
    // The dropped sort ends: nothing changes, and the running one goes on.
    host.runNext();
    EXPECT_EQ(sorter.cancelled.load(), 1);
    EXPECT_TRUE(loader.sorting());
    EXPECT_EQ(loader.rows().name(0), u"n0");

    // A row comes in while it runs: it ends, and the same sort starts again
    // over every row.
    const FolderTable none;
    loader.appendRow({u"0000000/late/a/9/0", kTitle, none, EntryDateLayout::WallClockSeconds, 4});
    sorter.hold = false;
    while (loader.sorting()) host.runNext();
    EXPECT_EQ(sorter.started.load(), 3);
    ASSERT_EQ(loader.rows().size(), 5u);
    EXPECT_EQ(loader.rows().name(0), u"late");
    EXPECT_EQ(loader.rows().name(4), u"n0");
    // (Started again, it says so again.)
    EXPECT_EQ(rec.events, (std::vector<std::string>{"sorting", "inserting 4-4", "inserted 4-4", "sorting", "sorted",
                                                    "reordering", "reordered 5"}));

    // Below the threshold a sort is done at once, and drops none.
    loader.setSortOnThreadFrom(100);
    rec.events.clear();
    loader.sort(ResultSortKey::Size, true, u"<folder>");
    EXPECT_EQ(rec.events, (std::vector<std::string>{"reordering", "reordered 5"}));
}

TEST(ResultLoader, GoingStopsTheSortAndWaitsForEveryThread) {
    HostQueue host;
    Recorder rec;
    HeldSorter sorter;
    {
        ResultLoader loader(rec, host.post(), sorter.sorter());
        loader.setSortOnThreadFrom(2);
        appendBatch(loader, "n", ResultLoader::kDecodeOnThreadFrom);
        loader.clear();  // its rows are freed on a thread of their own
        appendBatch(loader, "m", 3);
        sorter.hold = true;
        loader.sort(ResultSortKey::Size, false, u"<folder>");
        while (sorter.started == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        appendBatch(loader, "c", ResultLoader::kDecodeOnThreadFrom);
        rec.events.clear();
    }  // would hang on the held sort, or free what a thread still reads
    EXPECT_EQ(sorter.cancelled.load(), 1);
    EXPECT_TRUE(rec.events.empty()) << "nothing is announced while going";
}

TEST(ResultLoader, GroupByNoteDropsTheSortAndKeepsTheNotedRows) {
    HostQueue host;
    Recorder rec;
    HeldSorter sorter;
    ResultLoader loader(rec, host.post(), sorter.sorter());
    loader.setSortOnThreadFrom(2);
    appendBatch(loader, "n", 4);
    loader.setNotes({1, -1, 0, 1});
    sorter.hold = true;
    loader.sort(ResultSortKey::Size, true, u"<folder>");
    rec.events.clear();
    loader.groupByNote();
    EXPECT_FALSE(loader.sorting());
    EXPECT_EQ(rec.events, (std::vector<std::string>{"sorted", "reordering", "reordered 3"}));
    ASSERT_EQ(loader.rows().size(), 3u);
    EXPECT_EQ(loader.rows().name(0), u"n2");
    EXPECT_EQ(loader.rows().name(1), u"n0");
    EXPECT_EQ(loader.rows().name(2), u"n3");
    host.runNext();  // the dropped sort's end changes nothing
    EXPECT_EQ(loader.rows().size(), 3u);
}

}  // namespace
}  // namespace mrv
