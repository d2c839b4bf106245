#include "search/MatchList.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <cstring>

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
    const size_t at = out.size();
    // Keys at secondary strength take a little over one byte per character of
    // Latin text; start with room for two and retry with the exact size.
    size_t room = text.size() * 2 + 16;
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.resize(at + room);
        const int32_t need = ucol_getSortKey(collator_, reinterpret_cast<const UChar*>(text.data()),
                                             static_cast<int32_t>(text.size()), out.data() + at,
                                             static_cast<int32_t>(room));
        if (need <= 0) break;
        if (static_cast<size_t>(need) <= room) {
            out.resize(at + static_cast<size_t>(need) - 1);  // without the final zero
            return;
        }
        room = static_cast<size_t>(need);
    }
    out.resize(at);
}

int LineCollator::compare(TextView a, TextView b) const {
    return ucol_strcoll(collator_, reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                        reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()));
}

void MatchList::add(TextView line, const LineCollator& collator) {
    Line l;
    l.start = text_.size();
    l.length = static_cast<uint32_t>(line.size());
    text_.insert(text_.end(), line.begin(), line.end());
    l.keyStart = keys_.size();
    collator.appendSortKey(line, keys_);
    l.keyLength = static_cast<uint32_t>(keys_.size() - l.keyStart);
    lines_.push_back(l);
}

void MatchList::finish() {
    const uint8_t* keys = keys_.data();
    auto keyLess = [keys](const Line& a, const Line& b) {
        const int c = std::memcmp(keys + a.keyStart, keys + b.keyStart, std::min(a.keyLength, b.keyLength));
        return c != 0 ? c < 0 : a.keyLength < b.keyLength;
    };
    // Stable, so among equal lines the first one read comes first and stays.
    std::stable_sort(lines_.begin(), lines_.end(), keyLess);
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
