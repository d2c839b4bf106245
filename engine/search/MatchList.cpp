#include "search/MatchList.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <algorithm>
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
}

void LineCollator::appendSortKey(TextView text, std::vector<uint8_t>& out) const {
    // Keys at secondary strength take a little over one byte per character
    // of Latin text: a line nearly always fits the stack buffer.
    uint8_t buffer[1024];
    const auto* units = reinterpret_cast<const UChar*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    const int32_t need = ucol_getSortKey(collator_, units, length, buffer, sizeof buffer);
    if (need <= 0) return;
    if (static_cast<size_t>(need) <= sizeof buffer) {
        out.insert(out.end(), buffer, buffer + need - 1);  // without the final zero
        return;
    }
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(need));
    ucol_getSortKey(collator_, units, length, out.data() + at, need);
    out.resize(at + static_cast<size_t>(need) - 1);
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

void MatchList::reserve(size_t units, size_t lines) {
    text_.reserve(units);
    lines_.reserve(lines);
}

void MatchList::add(TextView line) {
    Line l;
    l.start = text_.size();
    l.length = static_cast<uint32_t>(line.size());
    text_.insert(text_.end(), line.begin(), line.end());
    lines_.push_back(l);
}

namespace {

// Below this many lines a second thread costs more than it saves.
constexpr size_t kSplitAt = 20000;

}  // namespace

void MatchList::keyAndSort(size_t from, size_t to, const LineCollator& collator, std::vector<uint8_t>& keys) {
    for (size_t i = from; i < to; ++i) {
        Line& l = lines_[i];
        l.keyStart = keys.size();
        collator.appendSortKey(TextView(text_.data() + l.start, l.length), keys);
        l.keyLength = static_cast<uint32_t>(keys.size() - l.keyStart);
    }
    const uint8_t* k = keys.data();
    // Stable, so among equal lines the first one read comes first.
    std::stable_sort(lines_.begin() + static_cast<ptrdiff_t>(from), lines_.begin() + static_cast<ptrdiff_t>(to),
                     [k](const Line& a, const Line& b) {
                         const int c = std::memcmp(k + a.keyStart, k + b.keyStart, std::min(a.keyLength, b.keyLength));
                         return c != 0 ? c < 0 : a.keyLength < b.keyLength;
                     });
}

void MatchList::finish(const LineCollator& collator) {
    const size_t n = lines_.size();
    std::vector<uint8_t>().swap(keys_);
    const size_t half = n >= kSplitAt && std::thread::hardware_concurrency() >= 2 ? n / 2 : n;
    std::vector<uint8_t> secondKeys;
    if (half < n) {
        std::unique_ptr<LineCollator> other = collator.clone();
        std::thread second([&] { keyAndSort(half, n, other->ok() ? *other : collator, secondKeys); });
        keyAndSort(0, half, collator, keys_);
        second.join();
        // One key block: the second half's keys move behind the first's.
        const uint64_t shift = keys_.size();
        keys_.insert(keys_.end(), secondKeys.begin(), secondKeys.end());
        std::vector<uint8_t>().swap(secondKeys);
        for (size_t i = half; i < n; ++i) lines_[i].keyStart += shift;
    } else {
        keyAndSort(0, n, collator, keys_);
    }
    const uint8_t* keys = keys_.data();
    auto keyLess = [keys](const Line& a, const Line& b) {
        const int c = std::memcmp(keys + a.keyStart, keys + b.keyStart, std::min(a.keyLength, b.keyLength));
        return c != 0 ? c < 0 : a.keyLength < b.keyLength;
    };
    // The halves hold lines in reading order, the first half the earlier
    // ones; a merge that prefers the first half on ties stays stable.
    if (half < n) std::inplace_merge(lines_.begin(), lines_.begin() + static_cast<ptrdiff_t>(half), lines_.end(), keyLess);
    auto keyEqual = [keys](const Line& a, const Line& b) {
        return a.keyLength == b.keyLength && std::memcmp(keys + a.keyStart, keys + b.keyStart, a.keyLength) == 0;
    };
    lines_.erase(std::unique(lines_.begin(), lines_.end(), keyEqual), lines_.end());
    lines_.shrink_to_fit();
    std::vector<uint8_t>().swap(keys_);
}

void MatchList::clear() {
    std::vector<char16_t>().swap(text_);
    std::vector<Line>().swap(lines_);
    std::vector<uint8_t>().swap(keys_);
}

}  // namespace mrv
