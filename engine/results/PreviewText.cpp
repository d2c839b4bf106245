#include "results/PreviewText.h"

#include <unicode/ucnv.h>

namespace mrv {

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

char16_t shownByte(unsigned char b) { return b >= 32 && b < 127 ? char16_t(b) : u'.'; }

void appendHex(Text& out, uint64_t value, int digits) {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}

Text latin1(std::string_view bytes) {
    Text out;
    out.reserve(bytes.size());
    for (char c : bytes) out.push_back(static_cast<unsigned char>(c));
    return out;
}

// The ICU converter of a single-byte code page of the Encoding menu.
const char* codePageName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Oem: return "ibm-437";
        case TextEncoding::Ebcdic: return "ibm-037";
        case TextEncoding::Koi8: return "KOI8-R";
        case TextEncoding::Iso: return "ISO-8859-1";
        case TextEncoding::Mac: return "macintosh";
        case TextEncoding::Ansi: break;
    }
    return nullptr;
}

Text codePageText(std::string_view bytes, const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    // Without the converter the bytes still show, as Latin-1.
    if (U_FAILURE(status)) return latin1(bytes);
    // One UTF-16 unit per byte at most for these code pages.
    Text out(bytes.size() + 1, u'\0');
    const int32_t n = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                    bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status)) return latin1(bytes);
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace

bool hasUtf16Mark(std::string_view bytes) {
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

PreviewKind previewKindOf(std::string_view start) {
    if (hasUtf16Mark(start)) return PreviewKind::Utf16;
    if (start.find('\0') != std::string_view::npos) return PreviewKind::Bytes;
    return PreviewKind::Text;
}

Text hexLines(std::string_view bytes) {
    Text out;
    out.reserve(bytes.size() * 4 + bytes.size() / 16 * 12 + 80);
    for (size_t at = 0; at < bytes.size(); at += 16) {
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
        out.push_back(static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
    }
    if (bytes.size() % 2 != 0 && bytes.size() > 1) out.push_back(u'\xFFFD');
    for (int mark = 0; mark < 2 && !out.empty() && out.front() == kByteOrderMark; ++mark) out.erase(0, 1);
    return out;
}

Text decodeText(std::string_view bytes, TextEncoding encoding) {
    if (const char* name = codePageName(encoding)) return codePageText(bytes, name);
    return fromUtf8(bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes);
}

}  // namespace mrv
