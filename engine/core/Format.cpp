/*
 * Formats numbers for display from two process-wide settings: the separators, packed into one
 * atomic word so readers never lock, and the size unit word, a whole string and so guarded by a
 * mutex. countText groups digits in threes, and sizeText picks a binary unit and hands the number
 * to twoDecimalsText. twoDecimalsText rounds once to hundredths and drops trailing zeros.
 * durationText lists only the parts that are not zero.
 */
#include "core/Format.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace mrv {
namespace {

// Decimal separator in the high 16 bits, thousands separator in the low 16, so both change
// together in one store.
std::atomic<uint32_t> gSeparators{(u'.' << 16) | u','};

std::mutex& unitWordMutex() {
    static std::mutex m;
    return m;
}
Text& unitWordStorage() {
    static Text word = u"Bytes";
    return word;
}

Text digits(uint64_t v) {
    std::string s = std::to_string(v);
    return Text(s.begin(), s.end());
}

// Callers pass only non-negative values; the cast keeps their digits as they are.
Text padded(int64_t v, size_t width) {
    Text t = digits(static_cast<uint64_t>(v));
    if (t.size() < width) t.insert(0, width - t.size(), u'0');
    return t;
}

}  // namespace

void setNumberSeparators(NumberSeparators s) {
    gSeparators.store((static_cast<uint32_t>(s.decimal) << 16) | s.thousands);
}

NumberSeparators numberSeparators() {
    uint32_t v = gSeparators.load();
    return NumberSeparators{static_cast<char16_t>(v >> 16), static_cast<char16_t>(v & 0xFFFF)};
}

void setSizeUnitWord(TextView word) {
    std::lock_guard<std::mutex> g(unitWordMutex());
    unitWordStorage() = Text(word);
}

Text sizeUnitWord() {
    std::lock_guard<std::mutex> g(unitWordMutex());
    return unitWordStorage();
}

Text countText(double count) {
    double r = std::round(count);  // half away from zero
    bool negative = r < 0;
    Text plain = digits(static_cast<uint64_t>(std::fabs(r)));
    char16_t sep = numberSeparators().thousands;
    Text out;
    if (negative) out.push_back(u'-');
    for (size_t i = 0; i < plain.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it: for
        // 1234567, before the digits at 1 and 4, giving 1,234,567. A zero thousands separator
        // turns grouping off.
        if (i > 0 && (plain.size() - i) % 3 == 0 && sep) out.push_back(sep);
        out.push_back(plain[i]);
    }
    return out;
}

Text twoDecimalsText(double value) {
    bool negative = value < 0;
    // Rounding once to whole hundredths decides every digit: 1.5 gives 150, so whole 1 and
    // fraction 50 print "1.5"; 0.004 gives 0, which prints nothing and no minus sign.
    uint64_t hundredths = static_cast<uint64_t>(std::llround(std::fabs(value) * 100.0));
    uint64_t whole = hundredths / 100, fraction = hundredths % 100;
    Text out;
    if (negative && hundredths != 0) out.push_back(u'-');
    if (whole != 0) out += digits(whole);
    if (fraction != 0) {
        out.push_back(numberSeparators().decimal);
        out.push_back(static_cast<char16_t>(u'0' + fraction / 10));
        if (fraction % 10 != 0) out.push_back(static_cast<char16_t>(u'0' + fraction % 10));
    }
    return out;
}

Text sizeText(int64_t bytes) {
    constexpr int64_t KB = 1024, MB = 1048576, GB = 1073741824;
    // The tests are strictly greater: exactly 1024 bytes stays "1024 Bytes", while 1536 gives "1.5
    // KB".
    if (bytes > GB) return twoDecimalsText(static_cast<double>(bytes) / GB) + u" GB";
    if (bytes > MB) return twoDecimalsText(static_cast<double>(bytes) / MB) + u" MB";
    if (bytes > KB) return twoDecimalsText(static_cast<double>(bytes) / KB) + u" KB";
    // The two-decimals rule writes no digit for nothing: " Bytes" alone reads
    // as a fault, so an empty size says 0.
    const Text number = twoDecimalsText(static_cast<double>(bytes));
    return (number.empty() ? Text(u"0") : number) + u" " + sizeUnitWord();
}

Text durationText(int32_t milliseconds) {
    if (milliseconds <= 0) return Text();
    int64_t m = milliseconds;
    // For 65020 ms: s is 5, mi is 1 and ms is 20, giving "01m 05s 020ms". The text ends with a
    // space when the milliseconds are zero.
    int64_t ms = m % 1000, s = m / 1000 % 60, mi = m / 60000 % 60, h = m / 3600000 % 24, d = m / 86400000;
    Text out;
    if (d) out += padded(d, 2) + u"d ";
    if (h) out += padded(h, 2) + u"h ";
    if (mi) out += padded(mi, 2) + u"m ";
    if (s) out += padded(s, 2) + u"s ";
    if (ms) out += padded(ms, 3) + u"ms";
    return out;
}

}  // namespace mrv
