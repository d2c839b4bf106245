#pragma once
// The match list of one database: the index lines that passed the name pass,
// in ascending order of the whole line compared the way the user's locale
// compares texts ignoring case (an ICU collator at secondary strength: case
// ignored, accents kept). Lines equal under that comparison are kept once:
// the first one read stays.
//
// Lines live in one growing text block and are never copied one by one. The
// collation sort keys (only matched lines pay for one) are made when the list
// is finished and dropped after sorting; a long list is keyed and sorted in
// two halves on two threads and merged, keeping the order stable. For
// 1 000 000 lines of ~50 characters that is ~100 MB of text, ~70 MB of keys
// while sorting and 24 bytes of bookkeeping per line.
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
    // <0, 0, >0.
    int compare(TextView a, TextView b) const;
    // An independent copy for another thread.
    std::unique_ptr<LineCollator> clone() const;

private:
    struct NoCollator {};
    explicit LineCollator(NoCollator) {}
    UCollator* collator_ = nullptr;
};

class MatchList {
public:
    MatchList() = default;
    MatchList(MatchList&&) noexcept = default;
    MatchList& operator=(MatchList&&) noexcept = default;

    // Room for this many text units and lines. Untouched room costs address
    // space only, no memory, so a list that may grow to a whole entry list is
    // never copied while it grows.
    void reserve(size_t units, size_t lines);
    // While collecting: appends a line, kept as given.
    void add(TextView line);
    // Sorts in the collator's order, keeps the first of equal lines, drops
    // the keys.
    void finish(const LineCollator& collator);

    size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    TextView operator[](size_t i) const {
        const Line& l = lines_[i];
        return TextView(text_.data() + l.start, l.length);
    }
    void clear();

private:
    struct Line {
        uint64_t start = 0;
        uint32_t length = 0;
        uint32_t keyLength = 0;
        uint64_t keyStart = 0;
    };
    void keyAndSort(size_t from, size_t to, const LineCollator& collator, std::vector<uint8_t>& keys);

    std::vector<char16_t> text_;
    std::vector<Line> lines_;
    std::vector<uint8_t> keys_;
};

}  // namespace mrv
