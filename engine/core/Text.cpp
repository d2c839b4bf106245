/*
 * Converts between UTF-8 bytes and the UTF-16 Text type in two modes. In plain mode bad bytes
 * become U+FFFD. In file-name mode each undecodable byte, and each byte of a line-breaking
 * character, becomes kEscapedByteBase plus the byte, and on the way out units that isEscapedByte
 * accepts are written back as the byte they carry. Case lowering and the alphanumeric test use
 * tables built once from ICU on first use and shared by every caller. Windows-1252 conversion,
 * trimming and integer parsing stand on their own.
 */
#include "core/Text.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace mrv {
namespace {

// Decodes one UTF-8 sequence at s[i]; returns its code point and length, or
// -1 when the bytes there are not a valid, shortest-form sequence.
int32_t decodeUtf8(std::string_view s, size_t i, size_t& len) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) { len = 1; return c; }
    int n;
    int32_t cp;
    // Lead bytes 0xC0, 0xC1 and those above 0xF4 are refused outright, as they could only start
    // overlong or out-of-range sequences.
    if (c >= 0xC2 && c <= 0xDF) { n = 1; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 2; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 3; cp = c & 0x07; }
    else return -1;
    for (int k = 1; k <= n; ++k) {
        // A sequence cut off by the end of the input is invalid; the loop never reads past the
        // end.
        if (i + k >= s.size()) return -1;
        unsigned char t = b(i + k);
        if ((t & 0xC0) != 0x80) return -1;
        // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, "é".
        cp = (cp << 6) | (t & 0x3F);
    }
    // This rejects overlong three- and four-byte forms and code points beyond U+10FFFF. UTF-16
    // surrogates are refused next.
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF))) return -1;
    if (cp >= 0xD800 && cp <= 0xDFFF) return -1;
    len = static_cast<size_t>(n) + 1;
    return cp;
}

void appendCodePoint(Text& out, int32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        // U+1F600 minus 0x10000 is 0xF600, which splits into 0xD83D and 0xDE00.
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Characters a text file reader may take for a line end or that have no
// business in a line of text: C0 controls, DEL, C1 controls and the Unicode
// line and paragraph separators.
bool isLineBreaking(int32_t cp) {
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

char16_t escapedByte(char byte) { return static_cast<char16_t>(kEscapedByteBase + static_cast<unsigned char>(byte)); }

Text decodeUtf8Text(std::string_view s, bool escapeBytes) {
    Text out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t len = 1;
        int32_t cp = decodeUtf8(s, i, len);
        if (cp < 0) {
            // Only the first bad byte is consumed, so decoding picks up again at the next byte.
            out.push_back(escapeBytes ? escapedByte(s[i]) : u'\xFFFD');
            i += 1;
        } else if (escapeBytes && isLineBreaking(cp)) {
            // Each byte of a line-breaking character is escaped on its own. The text then never
            // holds that character, yet its bytes survive a round trip.
            for (size_t k = 0; k < len; ++k) out.push_back(escapedByte(s[i + k]));
            i += len;
        } else {
            appendCodePoint(out, cp);
            i += len;
        }
    }
    return out;
}

// Appends the ASCII units at the front of `t` as bytes; returns how many.
size_t appendAsciiRun(std::string& out, TextView t) {
    size_t k = 0;
    const size_t at = out.size();
    // The output first grows by the whole input, is written in place, and is then cut back to the
    // `k` units copied.
    out.resize(at + t.size());
    char* dst = out.data() + at;
#ifdef __SSE2__
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; k + 8 <= t.size(); k += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + k));
        // Every unit below 0x80, or stop at this block.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) != 0xFFFF) break;
        // packus squeezes the eight 16-bit lanes to bytes, and only the low eight bytes are
        // stored.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + k), _mm_packus_epi16(v, v));
    }
#endif
    // This finishes what the blocks left, including the block that stopped the loop: 20 ASCII
    // units take two blocks and then four single steps.
    while (k < t.size() && t[k] < 0x80) {
        dst[k] = static_cast<char>(t[k]);
        ++k;
    }
    out.resize(at + k);
    return k;
}

void encodeUtf8Into(std::string& out, TextView t, bool unescapeBytes);

std::string encodeUtf8Text(TextView t, bool unescapeBytes) {
    std::string out;
    encodeUtf8Into(out, t, unescapeBytes);
    return out;
}

void encodeUtf8Into(std::string& out, TextView t, bool unescapeBytes) {
    // The usual text is ASCII, or mostly so: runs of it go eight at a time,
    // the other characters one by one between them.
    for (;;) {
        t.remove_prefix(appendAsciiRun(out, t));
        if (t.empty()) return;
        const char16_t c = t[0];
        if (c >= 0xD800 && c <= 0xDBFF && t.size() > 1 && t[1] >= 0xDC00 && t[1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((c - 0xD800u) << 10) + (t[1] - 0xDC00u));
            t.remove_prefix(2);
            continue;
        }
        // Escaped units are recognised only in file-name mode, and before the lone-surrogate case.
        // A lone surrogate becomes U+FFFD.
        if (unescapeBytes && isEscapedByte(c)) out.push_back(static_cast<char>(c - kEscapedByteBase));
        else if (c >= 0xD800 && c <= 0xDFFF) appendUtf8(out, 0xFFFD);
        else appendUtf8(out, c);
        t.remove_prefix(1);
    }
}

struct Tables {
    std::array<char16_t, 65536> lower{};
    std::array<bool, 65536> alnum{};
    // The units that lower-case to another, as (lower-case, unit), sorted:
    // some 1 400 of them.
    std::vector<std::pair<char16_t, char16_t>> lowering;
    uint64_t loweringFingerprint = 14695981039346656037ull;  // FNV-1a of `lowering`
    Tables() {
        for (uint32_t c = 0; c < 65536; ++c) {
            UChar32 l = u_tolower(static_cast<UChar32>(c));
            // A unit whose lower case lies outside the BMP lowers to itself, so `lower` always
            // stays within one unit.
            lower[c] = l <= 0xFFFF ? static_cast<char16_t>(l) : static_cast<char16_t>(c);
            alnum[c] = u_isalnum(static_cast<UChar32>(c)) != 0;
            // Each pair is keyed by its lower-case unit first, so after the sort unitsLoweringTo
            // can find every source of one lower case with equal_range.
            if (lower[c] != c) lowering.emplace_back(lower[c], static_cast<char16_t>(c));
        }
        std::sort(lowering.begin(), lowering.end());
        for (const auto& [to, from] : lowering)
            for (char16_t unit : {to, from})
                for (int shift : {0, 8}) loweringFingerprint = (loweringFingerprint ^ ((unit >> shift) & 0xFF)) * 1099511628211ull;
    }
};

const Tables& tables() {
    static const Tables t;  // built once; C++ guarantees thread-safe init
    return t;
}

// Windows-1252 bytes 0x80..0x9F; the five undefined ones map to themselves,
// as the system's conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

Text fromUtf8(std::string_view utf8) { return decodeUtf8Text(utf8, false); }
std::string toUtf8(TextView text) { return encodeUtf8Text(text, false); }
// Appended rather than "\"" + toUtf8(text) + "\"": in that operator+ GCC 12
// at -O3 warns of overlapping copies (-Wrestrict), falsely.
std::string quotedUtf8(TextView text) {
    std::string quoted(1, '"');
    quoted += toUtf8(text);
    quoted += '"';
    return quoted;
}
Text fromFsName(std::string_view bytes) { return decodeUtf8Text(bytes, true); }
void appendUtf8(std::string& out, TextView text) { encodeUtf8Into(out, text, false); }
void appendFsName(std::string& out, TextView text) { encodeUtf8Into(out, text, true); }

Text decodeSurrogateEscape(std::string_view bytes) {
    Text out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        size_t len = 1;
        const int32_t cp = decodeUtf8(bytes, i, len);
        // Unlike fromFsName, this keeps valid line-breaking characters as characters; only
        // undecodable bytes are escaped.
        if (cp < 0) {
            out.push_back(escapedByte(bytes[i]));
            i += 1;
        } else {
            appendCodePoint(out, cp);
            i += len;
        }
    }
    return out;
}

Text displayedName(TextView text) {
    Text out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const char16_t c = out[i];
        // A valid pair is stepped over whole, so its high half is not taken for a lone surrogate.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF) {
            ++i;  // a whole pair
        } else if (isEscapedByte(c) && c - kEscapedByteBase < 0x20) {
            out[i] = static_cast<char16_t>(0x2400 + (c - kEscapedByteBase));  // the control's picture
        } else if (c == kEscapedByteBase + 0x7F) {
            out[i] = u'\x2421';
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out[i] = u'\xFFFD';
        }
    }
    return out;
}
std::string toFsName(TextView text) { return encodeUtf8Text(text, true); }

Text trimmed(TextView text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] <= 32) ++b;
    while (e > b && text[e - 1] <= 32) --e;
    return Text(text.substr(b, e - b));
}

std::string trimmedAscii(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return std::string(text.substr(b, e - b));
}

char16_t lowerChar(char16_t c) { return tables().lower[c]; }
bool isAlnumChar(char16_t c) { return tables().alnum[c]; }

uint64_t lowerCaseFingerprint() { return tables().loweringFingerprint; }

size_t unitsLoweringTo(char16_t c, char16_t* out, size_t max) {
    const Tables& t = tables();
    std::vector<char16_t> units;
    // `c` counts among its own sources only when it is already lower case.
    if (t.lower[c] == c) units.push_back(c);
    const auto [from, to] = std::equal_range(t.lowering.begin(), t.lowering.end(), std::pair<char16_t, char16_t>(c, 0),
                                             [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = from; it != to; ++it) units.push_back(it->second);
    std::sort(units.begin(), units.end());
    std::copy_n(units.begin(), std::min(max, units.size()), out);
    // The full count is returned even when only `max` fit, so a caller can see the list was cut.
    // For 'k' the units are 'K', 'k' and the Kelvin sign U+212A, three; 'K' lowers to 'k', so it
    // has none and gives 0.
    return units.size();
}

Text lowered(TextView text) {
    Text out(text);
    lowerInPlace(out);
    return out;
}

void lowerInPlace(Text& text) {
    const auto& t = tables().lower;
    // Each unit is mapped alone, so the halves of a surrogate pair lower to themselves.
    for (char16_t& c : text) c = t[c];
}

Text fromWindows1252(std::string_view bytes) {
    Text out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        // Bytes 0x80 to 0x9F go through the table. Every other byte becomes the unit with the same
        // number.
        out.push_back(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : static_cast<char16_t>(b));
    }
    return out;
}

std::string toWindows1252(TextView text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // ASCII and 0xA0 to 0xFF need no lookup. Other units are searched in the 32-entry table,
        // and any not found become '?'.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kCp1252High[k] == c) { mapped = static_cast<char>(0x80 + k); break; }
        out.push_back(mapped);
    }
    return out;
}

Text numberText(int64_t value) {
    std::string s = std::to_string(value);
    // to_string yields only ASCII digits and '-', so each byte copies to one unit.
    return Text(s.begin(), s.end());
}

bool parseInt64(TextView text, int64_t& out) {
    // Up to 18 digits cannot overflow: the sizes, dates and folder numbers
    // of every result line take this way.
    if (!text.empty() && text.size() <= 18) {
        uint64_t value = 0;  // unsigned: a unit that is no digit may wrap it
        // Without a branch per unit: every line of a catalogue pass reads
        // two or three of these numbers.
        unsigned notDigit = 0;
        for (const char16_t c : text) {
            // A unit below '0' wraps to a large unsigned value, so one compare against 9 catches
            // units on both sides of the digits.
            const unsigned digit = static_cast<unsigned>(c) - u'0';
            notDigit |= static_cast<unsigned>(digit > 9);
            value = value * 10 + digit;
        }
        if (!notDigit) {
            out = static_cast<int64_t>(value);
            return true;
        }
    }
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    // An empty text or a lone sign is not a number.
    if (i >= text.size()) return false;
    // Accumulate negatively so INT64_MIN parses too.
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c < u'0' || c > u'9') return false;
        int digit = c - u'0';
        // A step that would go below INT64_MIN is rejected, so "-9223372036854775808" parses but
        // "-9223372036854775809" does not.
        if (value < (INT64_MIN + digit) / 10) return false;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The positive side holds one less: "9223372036854775808" reaches INT64_MIN here and is
        // refused, as it has no positive form.
        if (value == INT64_MIN) return false;
        value = -value;
    }
    out = value;
    return true;
}

bool parseInt32(TextView text, int32_t& out) {
    int64_t v;
    // Values outside int32_t fail rather than wrap.
    if (!parseInt64(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace mrv
