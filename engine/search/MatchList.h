#pragma once
// The match list of one database: the index lines that passed the name pass,
// in ascending order of the whole line compared the way the user's locale
// compares texts ignoring case (an ICU collator at secondary strength: case
// ignored, accents kept); lines equal under that comparison ("Patch" and
// "patch" of one size and time) in the order of their UTF-16 units. Only
// identical lines are kept once: names that differ in case are two entries
// of a case-sensitive disk.
//
// The lines' text lives in blocks of the list's own that never move, or,
// for lines of a mapped entry list, stays where it lies in the mapping,
// which the list holds; a line costs 16 bytes of bookkeeping beside that.
//
// Sorting: a line starts with its folder number and "/", so two lines of
// different folders compare by their numbers alone, and two lines of one
// folder by what follows the number. An entry list holds each folder's
// lines together, in the order of their numbers: the list is sorted by
// ordering those runs of lines (mostly in order already) and then each run
// on its own, with collation keys for that run only. For a million lines in
// 65 000 folders that needs a few kilobytes of keys at a time, on two
// threads. The keys are primary-strength keys of "/name/" only, their first
// 16 bytes for every line and the rest only where those are alike; lines
// whose keys settle nothing (one a prefix of the other) are compared whole.
// The sorted runs are written back into the list itself.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Status.h"
#include "core/Text.h"

struct UCollator;

namespace mrv {

// Compares lines ignoring case in a locale's order. Not thread-safe: one per
// thread.
class LineCollator {
public:
    // `locale`: an ICU locale id; empty means the user's locale. The C/POSIX
    // locale (whose collation orders by code, case first) falls back to the
    // root order, so case is still ignored.
    explicit LineCollator(const std::string& locale = {});
    ~LineCollator();
    LineCollator(const LineCollator&) = delete;
    LineCollator& operator=(const LineCollator&) = delete;

    bool ok() const { return collator_ != nullptr; }
    // Appends the sort key of the text (without its final zero byte).
    void appendSortKey(TextView text, std::vector<uint8_t>& out) const;
    // A key at primary strength only (letters and their order, no
    // accents): shorter and cheaper, for a first comparison. Such keys
    // compare with each other only, not with those of appendSortKey.
    void appendPrimaryKey(TextView text, std::vector<uint8_t>& out) const;
    // The first `count` bytes at most of the text's primary key, as
    // appendPrimaryKey makes it, found without going through the whole
    // text; fewer than `count` bytes are the whole key.
    size_t primaryKeyHead(TextView text, uint8_t* out, size_t count) const;
    // <0, 0, >0.
    int compare(TextView a, TextView b) const;
    // An independent copy for another thread.
    std::unique_ptr<LineCollator> clone() const;

private:
    struct NoCollator {};
    explicit LineCollator(NoCollator) {}
    const UCollator* primary() const;
    UCollator* collator_ = nullptr;
    mutable UCollator* primary_ = nullptr;  // made on first use
};

class MatchList {
public:
    MatchList() = default;
    MatchList(MatchList&&) noexcept = default;
    MatchList& operator=(MatchList&&) noexcept = default;

    void reserve(size_t lines) { lines_.reserve(lines); }
    // While collecting: appends a copy of the line.
    void add(TextView line);
    // While collecting: appends the line where it lies, in memory that an
    // owner given to keep() holds (a mapped entry list): 16 bytes a line
    // instead of a copy, which for a search that finds every entry is most
    // of its memory.
    void addView(TextView line) { lines_.push_back({line.data(), static_cast<uint32_t>(line.size())}); }
    // Holds what viewed lines lie in until the list is cleared or gone.
    void keep(std::shared_ptr<const void> owner) { owners_.push_back(std::move(owner)); }
    // Appends another list's lines behind these.
    void append(MatchList&& other);
    // Sorts in the collator's order (then by units) and keeps one of
    // identical lines. Once `stop` is set it sorts no further folder and
    // keeps the lines sorted so far: sorting half a million lines takes
    // longer than a keystroke's wait for the stopped search.
    void finish(const LineCollator& collator, const std::atomic<bool>* stop = nullptr);

    size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    TextView operator[](size_t i) const { return {lines_[i].text, lines_[i].length}; }
    void clear();

private:
    struct Line {
        const char16_t* text = nullptr;
        uint32_t length = 0;
    };
    std::vector<Line> lines_;
    std::vector<std::unique_ptr<char16_t[]>> blocks_;  // the copied lines' text
    std::vector<std::shared_ptr<const void>> owners_;  // of the viewed lines' text
    size_t blockUsed_ = 0, blockSize_ = 0;
};

}  // namespace mrv
