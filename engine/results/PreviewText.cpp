/*
 * Turns a file's first bytes into preview text in several forms: hexadecimal lines, a byte view,
 * UTF-16 chosen by byte-order mark, UTF-8, or an ICU converter named by a code page. previewKindOf
 * picks among text, UTF-16 and bytes from the same leading bytes. isUtf8 accepts a sequence that
 * is cut at the very end. decodeCodePage falls back to Latin-1 when ICU cannot open or run the
 * converter, so every function returns some text.
 */
#include "results/PreviewText.h"

#include <unicode/ucnv.h>

namespace mrv {

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

// Only bytes 32..126 stand for themselves; every other byte shows as '.'.
char16_t shownByte(unsigned char b) { return b >= 32 && b < 127 ? char16_t(b) : u'.'; }

// Writes exactly `digits` lower-case digits, highest first and zero-padded. For example, 26 with 2
// digits gives "1a"; any bits above that width are dropped.
void appendHex(Text& out, uint64_t value, int digits) {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}

// Each byte becomes the code point of the same value, which is what Latin-1 means.
Text latin1(std::string_view bytes) {
    Text out;
    out.reserve(bytes.size());
    for (char c : bytes) out.push_back(static_cast<unsigned char>(c));
    return out;
}

}  // namespace

const char* codePageOf(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Ansi: return "windows-1252";
        case TextEncoding::Oem: return "ibm-850";
        case TextEncoding::Ebcdic: return "ibm-037";
        case TextEncoding::Koi8: return "KOI8-R";
        case TextEncoding::Iso: return "ISO-8859-1";
        case TextEncoding::Mac: return "macintosh";
    }
    // Reached only for a value outside the enumerators.
    return "windows-1252";
}

Text decodeCodePage(std::string_view bytes, const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    // Without the converter the bytes still show, as Latin-1.
    if (U_FAILURE(status)) return latin1(bytes);
    // Most code pages give at most one UTF-16 unit per byte; the rest are
    // measured first.
    Text out(bytes.size() + 1, u'\0');
    int32_t n = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                              bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.assign(static_cast<size_t>(n) + 1, u'\0');
        n = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                          bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    }
    ucnv_close(converter);
    if (U_FAILURE(status)) return latin1(bytes);
    // Cuts the buffer to the converted length, dropping the spare units.
    out.resize(static_cast<size_t>(n));
    return out;
}

bool hasUtf16Mark(std::string_view bytes) {
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

PreviewKind previewKindOf(std::string_view start) {
    // The mark is tested before any zero byte, because UTF-16 text normally contains zero bytes.
    if (hasUtf16Mark(start)) return PreviewKind::Utf16;
    if (start.find('\0') != std::string_view::npos) return PreviewKind::Bytes;
    return PreviewKind::Text;
}

Text hexLines(std::string_view bytes) {
    Text out;
    out.reserve(bytes.size() * 4 + bytes.size() / 16 * 12 + 80);
    for (size_t at = 0; at < bytes.size(); at += 16) {
        // The line at offset 32 starts with "00000020".
        appendHex(out, at, 8);
        out += u"  ";
        Text shown;
        for (size_t i = at; i < at + 16; ++i) {
            if (i < bytes.size()) {
                const auto b = static_cast<unsigned char>(bytes[i]);
                appendHex(out, b, 2);
                out.push_back(u' ');
                shown.push_back(shownByte(b));
            } else {
                // Three blanks per missing byte, the width of "xx ", keep the character column
                // aligned on a short last line.
                out += u"   ";
            }
        }
        out.push_back(u' ');
        out += shown;
        out.push_back(u'\n');
    }
    return out;
}

Text byteText(std::string_view bytes) {
    Text out;
    out.reserve(bytes.size() + bytes.size() / 80);
    for (size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(shownByte(static_cast<unsigned char>(bytes[i])));
        // Breaks after the 80th, 160th and later bytes, and also after the last byte when the
        // count is a multiple of 80.
        if (i % 80 == 79) out.push_back(u'\n');
    }
    return out;
}

Text utf16Text(std::string_view bytes) {
    const bool bigEndian = bytes.starts_with("\xFE\xFF");
    Text out;
    out.reserve(bytes.size() / 2 + 1);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
        // Little-endian "41 00" gives U+0041.
        out.push_back(static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
    }
    // A single-byte input makes no unit and no U+FFFD, so it shows nothing.
    if (bytes.size() % 2 != 0 && bytes.size() > 1) out.push_back(u'\xFFFD');
    // Removes at most two leading FEFF units.
    for (int mark = 0; mark < 2 && !out.empty() && out.front() == kByteOrderMark; ++mark) out.erase(0, 1);
    return out;
}

Text decodeText(std::string_view bytes, TextEncoding encoding) { return decodeCodePage(bytes, codePageOf(encoding)); }

// The UTF-8 byte-order mark EF BB BF is cut off before fromUtf8.
Text utf8Text(std::string_view bytes) { return fromUtf8(bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes); }

bool isUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        size_t more = 0;
        unsigned lowest = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        // Lone continuation bytes 80..BF and the leads C0, C1 and F5..FF never begin a valid
        // sequence.
        if (b >= 0xC2 && b <= 0xDF) more = 1, lowest = 0x80;
        else if (b >= 0xE0 && b <= 0xEF) more = 2, lowest = 0x800;
        else if (b >= 0xF0 && b <= 0xF4) more = 3, lowest = 0x10000;
        else return false;
        // Keeps the lead byte's payload bits: mask 0x1F for one continuation byte, 0x0F for two
        // and 0x07 for three.
        unsigned code = b & (0x3F >> more);
        size_t k = 1;
        for (; k <= more && i + k < bytes.size(); ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            code = code << 6 | (c & 0x3F);
        }
        // A cut sequence is accepted even when its complete form would be overlong or out of
        // range.
        if (k <= more) return true;  // cut at the end
        // For example, E0 80 80 decodes to 0, below 0x800, so it is overlong. ED A0 80 decodes to
        // 0xD800, a surrogate. Both are refused.
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

}  // namespace mrv
