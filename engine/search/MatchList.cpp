#include "search/MatchList.h"

#include "core/BesideThread.h"

#include <unicode/ucol.h>
#include <unicode/uiter.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <thread>

namespace mrv {

namespace {

bool isPosixLocale(const char* id) {
    return id == nullptr || *id == 0 || std::strncmp(id, "en_US_POSIX", 11) == 0 ||
           std::strcmp(id, "c") == 0 || std::strcmp(id, "C") == 0 || std::strcmp(id, "root") == 0;
}

}  // namespace

LineCollator::LineCollator(const std::string& locale) {
    const char* id = locale.empty() ? uloc_getDefault() : locale.c_str();
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open(isPosixLocale(id) ? "" : id, &status);
    if (U_FAILURE(status)) {
        if (collator_) ucol_close(collator_);
        status = U_ZERO_ERROR;
        collator_ = ucol_open("", &status);
        if (U_FAILURE(status)) collator_ = nullptr;
    }
    if (collator_) ucol_setStrength(collator_, UCOL_SECONDARY);
}

LineCollator::~LineCollator() {
    if (collator_) ucol_close(collator_);
    if (primary_) ucol_close(primary_);
}

namespace {

void appendKey(const UCollator* collator, TextView text, std::vector<uint8_t>& out) {
    // Keys at secondary strength take a little over one byte per character
    // of Latin text: a line nearly always fits the stack buffer.
    uint8_t buffer[1024];
    const auto* units = reinterpret_cast<const UChar*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    const int32_t need = ucol_getSortKey(collator, units, length, buffer, sizeof buffer);
    if (need <= 0) return;
    if (static_cast<size_t>(need) <= sizeof buffer) {
        out.insert(out.end(), buffer, buffer + need - 1);  // without the final zero
        return;
    }
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(need));
    ucol_getSortKey(collator, units, length, out.data() + at, need);
    out.resize(at + static_cast<size_t>(need) - 1);
}

}  // namespace

void LineCollator::appendSortKey(TextView text, std::vector<uint8_t>& out) const {
    appendKey(collator_, text, out);
}

const UCollator* LineCollator::primary() const {
    if (!primary_ && collator_) {
        UErrorCode status = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
        primary_ = ucol_clone(collator_, &status);
#else
        primary_ = ucol_safeClone(collator_, nullptr, nullptr, &status);
#endif
        if (U_FAILURE(status)) primary_ = nullptr;
        if (primary_) ucol_setStrength(primary_, UCOL_PRIMARY);
    }
    return primary_ ? primary_ : collator_;
}

// Primary keys are made part by part (ucol_nextSortKeyPart): a head of a
// few bytes costs the same whatever the name's length (a whole key of a
// name of 40 characters costs twice as much), and most names differ within it.
// Parts joined are a key of their own kind, so whole keys are made the
// same way.
size_t LineCollator::primaryKeyHead(TextView text, uint8_t* out, size_t count) const {
    const UCollator* c = primary();
    if (!c || count == 0) return 0;
    UCharIterator it;
    uiter_setString(&it, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()));
    uint32_t state[2] = {0, 0};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t got = ucol_nextSortKeyPart(c, &it, state, out, static_cast<int32_t>(count), &status);
    return U_FAILURE(status) || got < 0 ? 0 : static_cast<size_t>(got);
}

void LineCollator::appendPrimaryKey(TextView text, std::vector<uint8_t>& out) const {
    const UCollator* c = primary();
    if (!c) return;
    UCharIterator it;
    uiter_setString(&it, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()));
    uint32_t state[2] = {0, 0};
    constexpr int32_t kPart = 256;
    for (;;) {
        const size_t at = out.size();
        out.resize(at + kPart);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t got = ucol_nextSortKeyPart(c, &it, state, out.data() + at, kPart, &status);
        out.resize(at + (U_FAILURE(status) || got < 0 ? 0 : static_cast<size_t>(got)));
        if (U_FAILURE(status) || got < kPart) return;
    }
}

std::unique_ptr<LineCollator> LineCollator::clone() const {
    std::unique_ptr<LineCollator> copy(new LineCollator(NoCollator{}));
    if (collator_) {
        UErrorCode status = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
        copy->collator_ = ucol_clone(collator_, &status);
#else
        copy->collator_ = ucol_safeClone(collator_, nullptr, nullptr, &status);
#endif
        if (U_FAILURE(status)) copy->collator_ = nullptr;
    }
    return copy;
}

int LineCollator::compare(TextView a, TextView b) const {
    return ucol_strcoll(collator_, reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                        reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()));
}

void MatchList::add(TextView line) {
    // Blocks of 256 K units (a longer line gets a block of its own): the
    // views into them never move. Not zeroed first: every unit used is
    // copied in, and zeroing a million lines' blocks cost a pass over memory.
    constexpr size_t kBlockUnits = 256 * 1024;
    if (blocks_.empty() || blockUsed_ + line.size() > blockSize_) {
        blockSize_ = std::max(kBlockUnits, line.size());
        blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(blockSize_));
        blockUsed_ = 0;
    }
    char16_t* at = blocks_.back().get() + blockUsed_;
    std::copy(line.begin(), line.end(), at);
    blockUsed_ += line.size();
    lines_.push_back({at, static_cast<uint32_t>(line.size())});
}

void MatchList::append(MatchList&& other) {
    if (lines_.empty()) lines_ = std::move(other.lines_);
    else lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
    for (auto& b : other.blocks_) blocks_.push_back(std::move(b));
    for (auto& o : other.owners_) owners_.push_back(std::move(o));
    blockUsed_ = blockSize_ = 0;  // the next add() starts a new block
    other.clear();
}

namespace {

// Below this many lines a second thread costs more than it saves.
constexpr size_t kSplitAt = 20000;

TextView numberPart(TextView line) {
    // With its "/": "1000000/" and "10000000/" compare as the whole lines do.
    const size_t slash = line.find(u'/');
    return slash == TextView::npos ? line : line.substr(0, slash + 1);
}

bool isDigits(TextView t) {
    return std::all_of(t.begin(), t.end() - 1, [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Folder numbers in the collator's order; numbers of equal length made of
// digits compare as text (every collation orders digits 0 to 9).
int compareNumbers(TextView a, TextView b, const LineCollator& collator) {
    if (a.size() == b.size() && !a.empty() && a.back() == u'/' && b.back() == u'/' && isDigits(a) && isDigits(b))
        return a.compare(b);
    return collator.compare(a, b);
}

// The first bytes of a name's primary key, as two big-endian numbers, and
// how many there are (fewer than kHeadBytes: the whole key).
constexpr size_t kHeadBytes = 16;
struct KeyHead {
    uint64_t hi, lo;
    uint32_t length;
};
constexpr uint32_t kNoKey = UINT32_MAX;  // a whole key not made yet

struct Group {
    size_t begin, end;  // lines of one folder number, in reading order
    TextView number;    // its number, with the "/"
};

// Sorts one folder's lines by what follows the number and keeps one of
// identical ones, appending them to `out`. The comparison is the collator's
// of the whole rest; it first looks at primary keys of "/name/", and only
// when one of those is a prefix of the other (or equal: names that differ
// in case or accents, a name that goes on with what sorts like "/") at the
// whole rests, since the kind, size and date then decide before accents do.
// Rests the collator finds equal ("Patch" and "patch" of one size and time)
// are ordered by their UTF-16 units, so the order never depends on which was
// read first, and both stay: a case-sensitive disk holds both.
template <class Line>
void sortGroup(const Line* lines, size_t count, TextView number, const LineCollator& collator, std::vector<Line>& out,
               std::vector<KeyHead>& heads, std::vector<uint8_t>& keys,
               std::vector<std::pair<uint32_t, uint32_t>>& keyAt, std::vector<uint32_t>& order) {
    const auto rest = [&](uint32_t i) {
        // Lines of a group joined from runs out of order may spell the
        // number otherwise.
        const TextView line(lines[i].text, lines[i].length);
        return line.substr(line.starts_with(number) ? number.size() : numberPart(line).size());
    };
    if (count == 1) {
        out.push_back(lines[0]);
        return;
    }
    // The collator's verdict, with equal rests told apart by their units.
    const auto compareRests = [&](uint32_t a, uint32_t b) {
        const TextView ra = rest(a), rb = rest(b);
        const int c = collator.compare(ra, rb);
        return c != 0 ? c : ra.compare(rb);
    };
    if (count == 2) {
        const int c = compareRests(0, 1);
        out.push_back(lines[c <= 0 ? 0 : 1]);
        if (c != 0 || TextView(lines[0].text, lines[0].length) != TextView(lines[1].text, lines[1].length))
            out.push_back(lines[c <= 0 ? 1 : 0]);
        return;
    }
    // The heads of the names' primary keys, and whole keys made only for
    // names whose heads are alike.
    heads.clear();
    keys.clear();
    keyAt.clear();
    order.clear();
    const auto nameOf = [&](uint32_t i) {
        const TextView r = rest(i);
        const size_t nameEnd = r.find(u'/', 1);  // "/name/"
        return r.substr(0, nameEnd == TextView::npos ? r.size() : nameEnd + 1);
    };
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t head[kHeadBytes] = {};
        const size_t length = collator.primaryKeyHead(nameOf(i), head, kHeadBytes);
        uint64_t hi = 0, lo = 0;
        for (size_t b = 0; b < 8; ++b) hi = hi << 8 | head[b];
        for (size_t b = 8; b < kHeadBytes; ++b) lo = lo << 8 | head[b];
        heads.push_back({hi, lo, static_cast<uint32_t>(length)});
        keyAt.emplace_back(0, kNoKey);
        order.push_back(i);
    }
    const auto wholeKey = [&](uint32_t i) {
        if (keyAt[i].second == kNoKey) {
            const size_t at = keys.size();
            collator.appendPrimaryKey(nameOf(i), keys);
            keyAt[i] = {static_cast<uint32_t>(at), static_cast<uint32_t>(keys.size() - at)};
        }
        return keyAt[i];
    };
    // <0, 0, >0 as the collator, then the units, say of the whole rests:
    // the names' keys decide where they differ; where one is a prefix of
    // the other (or equal), the whole rests.
    const auto compare = [&](uint32_t a, uint32_t b) {
        const KeyHead& x = heads[a];
        const KeyHead& y = heads[b];
        // The heads as big-endian numbers: the first byte that differs is
        // the first differing bit's.
        size_t differ = kHeadBytes;
        if (x.hi != y.hi) differ = static_cast<size_t>(std::countl_zero(x.hi ^ y.hi)) / 8;
        else if (x.lo != y.lo) differ = 8 + static_cast<size_t>(std::countl_zero(x.lo ^ y.lo)) / 8;
        const size_t common = std::min(x.length, y.length);
        if (differ < common) return (differ < 8 ? x.hi < y.hi : x.lo < y.lo) ? -1 : 1;
        if (common < kHeadBytes) return compareRests(a, b);
        const auto [ka, la] = wholeKey(a);
        const auto [kb, lb] = wholeKey(b);
        if (la < kHeadBytes || lb < kHeadBytes) return compareRests(a, b);  // no key (the collator failed)
        const int c = std::memcmp(keys.data() + ka + kHeadBytes, keys.data() + kb + kHeadBytes,
                                  std::min(la, lb) - kHeadBytes);
        return c != 0 ? c : compareRests(a, b);
    };
    // Stable: of identical lines the first one read stays.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return compare(a, b) < 0; });
    const auto whole = [&](uint32_t i) { return TextView(lines[i].text, lines[i].length); };
    for (size_t j = 0; j < order.size(); ++j)
        if (j == 0 || compare(order[j - 1], order[j]) != 0 || whole(order[j - 1]) != whole(order[j]))
            out.push_back(lines[order[j]]);
}

}  // namespace

void MatchList::finish(const LineCollator& collator, const std::atomic<bool>* stop) {
    const size_t n = lines_.size();
    if (n == 0) return;
    // Runs of one folder number, in reading order.
    std::vector<Group> runs;
    for (size_t i = 0; i < n;) {
        const TextView number = numberPart((*this)[i]);
        size_t j = i + 1;
        // The number holds the line's first "/" and ends with it: a line of
        // the same number starts with it.
        while (j < n && (*this)[j].starts_with(number)) ++j;
        runs.push_back({i, j, number});
        i = j;
    }
    // Runs whose numbers are out of order (numbers of eight digits, lists
    // not written by an index run) are put in order, stably, and runs of
    // the same number joined into one group.
    const auto runNumber = [](const Group& g) { return g.number; };
    bool ordered = true;
    for (size_t r = 1; r < runs.size() && ordered; ++r)
        ordered = compareNumbers(runNumber(runs[r - 1]), runNumber(runs[r]), collator) < 0;
    std::vector<Line> grouped;
    if (!ordered) {
        std::stable_sort(runs.begin(), runs.end(), [&](const Group& a, const Group& b) {
            return compareNumbers(runNumber(a), runNumber(b), collator) < 0;
        });
        grouped.reserve(n);
        std::vector<Group> groups;
        for (const Group& run : runs) {
            const size_t at = grouped.size();
            grouped.insert(grouped.end(), lines_.begin() + static_cast<ptrdiff_t>(run.begin),
                           lines_.begin() + static_cast<ptrdiff_t>(run.end));
            if (!groups.empty() && compareNumbers(runNumber(run), groups.back().number, collator) == 0)
                groups.back().end = grouped.size();
            else
                groups.push_back({at, grouped.size(), run.number});
        }
        lines_.swap(grouped);
        runs.swap(groups);
    }
    // Each group on its own, its sorted lines written back where the
    // thread's lines so far end (never past the group's own start): no
    // second list of every line. The groups split between two threads.
    const auto sortGroups = [&](size_t fromGroup, size_t toGroup, const LineCollator& c) {
        std::vector<Line> sorted;
        std::vector<KeyHead> heads;
        std::vector<uint8_t> keys;
        std::vector<std::pair<uint32_t, uint32_t>> keyAt;
        std::vector<uint32_t> order;
        size_t write = fromGroup < runs.size() ? runs[fromGroup].begin : n;
        for (size_t g = fromGroup; g < toGroup; ++g) {
            if (stop && stop->load(std::memory_order_relaxed)) break;
            sorted.clear();
            sortGroup(lines_.data() + runs[g].begin, runs[g].end - runs[g].begin, runs[g].number, c, sorted,
                      heads, keys, keyAt, order);
            std::copy(sorted.begin(), sorted.end(), lines_.begin() + static_cast<ptrdiff_t>(write));
            write += sorted.size();
        }
        return write;  // the end of the thread's kept lines
    };
    size_t split = runs.size();
    if (n >= kSplitAt && std::thread::hardware_concurrency() >= 2) {
        split = 0;
        while (split < runs.size() && runs[split].end <= n / 2) ++split;
    }
    size_t kept = 0;
    if (split < runs.size() && split > 0) {
        std::unique_ptr<LineCollator> other = collator.clone();
        size_t secondEnd = 0;
        HelperThread helper =
            startHelper([&] { secondEnd = sortGroups(split, runs.size(), other->ok() ? *other : collator); });
        kept = sortGroups(0, split, collator);
        if (helper.joinable()) helper.join();
        const size_t secondBegin = runs[split].begin;
        if (kept != secondBegin)
            std::copy(lines_.begin() + static_cast<ptrdiff_t>(secondBegin),
                      lines_.begin() + static_cast<ptrdiff_t>(secondEnd), lines_.begin() + static_cast<ptrdiff_t>(kept));
        kept += secondEnd - secondBegin;
    } else {
        kept = sortGroups(0, runs.size(), collator);
    }
    lines_.resize(kept);
    if (lines_.capacity() - kept > kept / 8) lines_.shrink_to_fit();
}

void MatchList::clear() {
    std::vector<Line>().swap(lines_);
    blocks_.clear();
    owners_.clear();
    blockUsed_ = blockSize_ = 0;
}

}  // namespace mrv
