/*
 * Orders a request's ranges and turns typed sizes into bytes: parseSizeArgument() reads blanks, a
 * sign, digits and a unit, and sizeInBytes() clamps the product instead of wrapping.
 */
#include "search/SearchRequest.h"

#include <cctype>
#include <limits>
#include <utility>

namespace mrv {

void SearchRequest::putRangesInOrder() {
    if (DateFrom > DateTo) std::swap(DateFrom, DateTo);
    if (SizeMin > SizeMax) std::swap(SizeMin, SizeMax);
}

int64_t sizeUnitFactor(int unitIndex) {
    switch (unitIndex) {
    case SizeKB: return 1024;
    case SizeMB: return 1048576;
    case SizeGB: return 1073741824;
    default: return 1;
    }
}

int64_t sizeInBytes(int64_t number, int unitIndex) {
    int64_t out = 0;
    // For example, 2^54 GB exceeds the 64-bit range and yields INT64_MAX; its negative yields
    // INT64_MIN.
    if (__builtin_mul_overflow(number, sizeUnitFactor(unitIndex), &out))
        return number < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return out;
}

bool parseSizeArgument(std::string_view text, int64_t& bytes) {
    size_t k = 0;
    auto skipBlanks = [&] {
        while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
    };
    skipBlanks();
    bool negative = false;
    // At most one sign, and only before the digits; "+" is accepted.
    if (k < text.size() && (text[k] == '-' || text[k] == '+')) negative = text[k++] == '-';
    const size_t digitsFrom = k;
    int64_t number = 0;
    while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) {
        const int d = text[k++] - '0';
        // The digits are read as a positive number, so a value of twenty digits is rejected rather
        // than wrapped.
        if (__builtin_mul_overflow(number, 10, &number) || __builtin_add_overflow(number, d, &number))
            return false;
    }
    // A sign or unit without digits, such as "KB", is rejected.
    if (k == digitsFrom) return false;
    skipBlanks();
    std::string unit;
    // The unit runs to the next blank and is upper-cased, so "kb" reads as KB.
    while (k < text.size() && text[k] != ' ' && text[k] != '\t')
        unit.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[k++]))));
    skipBlanks();
    // Anything after the unit, as in "5 KB x", is rejected.
    if (k != text.size()) return false;
    int index;
    if (unit.empty() || unit == "B" || unit == "BYTES")
        index = SizeBytes;
    else if (unit == "KB")
        index = SizeKB;
    else if (unit == "MB")
        index = SizeMB;
    else if (unit == "GB")
        index = SizeGB;
    else
        return false;
    // For example, "-2 kb" gives -2048.
    bytes = sizeInBytes(negative ? -number : number, index);
    return true;
}

}  // namespace mrv
