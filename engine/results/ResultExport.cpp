/*
 * Turns result rows into export text: UTF-16LE file bytes with a mark and a header line,
 * comma-joined clipboard lines, and UTF-8 separated or JSON lines for the many-row writers. Field
 * text goes through appendEscapedField for UTF-16 or appendEscapedUtf8 for UTF-8. Both first skip
 * runs that need no escape, eight units at a time under SSE2, and then handle the remaining units
 * one by one. The many-row writers append into one caller buffer. They reuse the escaped folder
 * and database through an ExportFieldCache while consecutive rows show the very same text.
 */
#include "results/ResultExport.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <type_traits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace mrv {

namespace {

void appendUtf16le(std::string& out, TextView text) {
    // Two bytes per unit, low byte first: 'A' (0x0041) becomes 41 00.
    out.reserve(out.size() + text.size() * 2);
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
}

}  // namespace

Text exportSizeText(int64_t size) {
    // "%.15G" of a whole number below 10^15 is its plain digits.
    if (size > -1000000000000000LL && size < 1000000000000000LL) return numberText(size);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15G", static_cast<double>(size));
    return fromUtf8(buffer);
}

namespace {

// The size as exportSizeText writes it, appended without a text of its own:
// this runs for every row of a million-row export.
template <class Out>
void appendExportSize(Out& out, int64_t size) {
    // Same bound as exportSizeText, so both writers give identical text for every size.
    if (size > -1000000000000000LL && size < 1000000000000000LL) {
        char digits[24];
        // 24 chars hold any int64_t, whose longest form is 20 characters including the sign.
        const auto end = std::to_chars(digits, digits + sizeof digits, size).ptr;
        out.append(digits, end);
        return;
    }
    const Text text = exportSizeText(size);
    // Out is either Text or std::string; the UTF-8 buffer gets the text converted through
    // appendUtf8.
    if constexpr (std::is_same_v<Out, Text>) out += text;
    else appendUtf8(out, text);
}

// The row number, likewise.
template <class Out>
void appendPosition(Out& out, int64_t position) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, position).ptr;
    out.append(digits, end);
}

// Control characters, DEL, backslash and kept bytes; tab, LF and CR fall under c < 0x20.
bool needsEscape(char16_t c) { return c == u'\\' || c < 0x20 || c == 0x7F || isEscapedByte(c); }

// How many units at the front of `t` need no escape, found eight at a time
// (a unit of the low-surrogate block that is not an escaped byte counts as
// needing one here; the caller looks at it alone).
size_t plainUnits(TextView t) {
    size_t k = 0;
#ifdef __SSE2__
    // The SIMD test is wider than needsEscape: any unit whose high byte is 0xDC is flagged, and
    // the scalar loop below decides it exactly.
    const __m128i controls = _mm_set1_epi16(0x1F), del = _mm_set1_epi16(0x7F), backslash = _mm_set1_epi16(u'\\');
    const __m128i highByte = _mm_set1_epi16(static_cast<short>(0xFF00)), escapes = _mm_set1_epi16(static_cast<short>(0xDC00));
    const __m128i zero = _mm_setzero_si128();
    for (; k + 8 <= t.size(); k += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + k));
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(v, controls), zero);  // unit <= 0x1F
        const __m128i bad = _mm_or_si128(_mm_or_si128(control, _mm_cmpeq_epi16(v, del)),
                                         _mm_or_si128(_mm_cmpeq_epi16(v, backslash),
                                                      _mm_cmpeq_epi16(_mm_and_si128(v, highByte), escapes)));
        // A flagged block leaves k at its first unit, so the scalar loop resumes there and stops
        // on the exact unit.
        if (_mm_movemask_epi8(bad) != 0) break;
    }
#endif
    while (k < t.size() && !needsEscape(t[k])) ++k;
    return k;
}

}  // namespace

void appendEscapedField(Text& out, TextView text) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    // Carried across loop turns so a high surrogate at the end of a plain run still pairs with the
    // low half that stopped the scan.
    char16_t before = 0;  // the unit in front of text[0]
    for (;;) {
        const size_t plain = plainUnits(text);
        out.append(text.substr(0, plain));
        // Only updated from text that was actually consumed, so an empty run keeps the unit from
        // the previous turn.
        if (plain > 0) before = text[plain - 1];
        text.remove_prefix(plain);
        if (text.empty()) return;
        const char16_t c = text[0];
        text.remove_prefix(1);
        // The low half of a surrogate pair (U+1F44D is U+D83D U+DC4D) is
        // part of its character, never a kept byte.
        const bool pairHalf = isHighSurrogate(before) && c >= 0xDC00 && c <= 0xDFFF;
        before = c;
        if (pairHalf) {
            out.push_back(c);
            continue;
        }
        // A byte kept from a file name counts as that byte.
        const char16_t unit = isEscapedByte(c) ? static_cast<char16_t>(c - kEscapedByteBase) : c;
        if (unit == u'\\') out += u"\\\\";
        else if (unit == u'\t') out += u"\\t";
        else if (unit == u'\n') out += u"\\n";
        else if (unit == u'\r') out += u"\\r";
        else if (unit < 0x20 || unit == 0x7F || isEscapedByte(c)) {
            out += u"\\x";
            // unit is at most 0xFF here, so two digits suffice: 0x1B gives "\x1B".
            out.push_back(kHex[(unit >> 4) & 15]);
            out.push_back(kHex[unit & 15]);
        } else {
            // Reached by units the SIMD scan only flagged conservatively, which are written
            // unchanged.
            out.push_back(c);
        }
    }
}

Text escapedField(TextView text) {
    Text out;
    appendEscapedField(out, text);
    return out;
}

// Position and size are digits and need no escape; the date text from dateText is escaped like the
// names.
std::vector<Text> exportFields(const ExportedRow& row, const DateTextFn& dateText) {
    const ResultRow& r = row.Row;
    return {numberText(row.Position), escapedField(r.Name), escapedField(r.Folder), escapedField(r.Extension),
            exportSizeText(r.Size),   escapedField(dateText(r.Date)), escapedField(r.Database)};
}

void appendExportLine(Text& out, const ExportedRow& row, const DateTextFn& dateText, char16_t separator) {
    const ResultRow& r = row.Row;
    out += numberText(row.Position);
    out.push_back(separator);
    appendEscapedField(out, r.Name);
    out.push_back(separator);
    appendEscapedField(out, r.Folder);
    out.push_back(separator);
    appendEscapedField(out, r.Extension);
    out.push_back(separator);
    out += exportSizeText(r.Size);
    out.push_back(separator);
    appendEscapedField(out, dateText(r.Date));
    out.push_back(separator);
    appendEscapedField(out, r.Database);
}

Text exportLine(const ExportedRow& row, const DateTextFn& dateText, char16_t separator) {
    Text line;
    appendExportLine(line, row, dateText, separator);
    return line;
}

std::string exportFileBytes(const ExportHeader& header, const std::vector<ExportedRow>& rows,
                            const DateTextFn& dateText) {
    // The UTF-16LE mark, written once before the header.
    std::string out = "\xFF\xFE";
    // Header captions are joined as they are, without escapes.
    const Text head = u"#\t" + header.Name + u"\t" + header.Folder + u"\t" + header.Extension + u"\t" +
                      header.Size + u"\t" + header.Date + u"\t" + header.Database + u"\r\n";
    appendUtf16le(out, head);
    // Each line is built as Text and then converted, so every row costs one temporary line.
    for (const ExportedRow& row : rows) appendUtf16le(out, exportLine(row, dateText, u'\t') + u"\r\n");
    return out;
}

Text clipboardText(const std::vector<ExportedRow>& rows, const DateTextFn& dateText) {
    Text out;
    // Comma-joined with CR LF and no header; a comma inside a field is not escaped.
    for (const ExportedRow& row : rows) out += exportLine(row, dateText, u',') + u"\r\n";
    return out;
}

namespace {

// Runs of printable ASCII without a backslash or `stop` go eight units at a
// time: the usual file name is one such run.
size_t appendPlainAsciiRun(std::string& out, TextView t, char16_t stop) {
    size_t k = 0;
#ifdef __SSE2__
    // span is 0x5E, the width of the printable ASCII range above 0x20.
    const __m128i space = _mm_set1_epi16(0x20), span = _mm_set1_epi16(0x7E - 0x20);
    const __m128i backslash = _mm_set1_epi16(u'\\'), other = _mm_set1_epi16(static_cast<short>(stop));
    const __m128i zero = _mm_setzero_si128();
    const size_t at = out.size();
    // Room for every whole block of eight; the resize below trims to what was actually written.
    out.resize(at + (t.size() & ~size_t{7}));
    char* dst = out.data() + at;
    for (; k + 8 <= t.size(); k += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + k));
        // 0x20 <= unit <= 0x7E, as (unit - 0x20) saturated past 0x5E being zero
        const __m128i outside = _mm_subs_epu16(_mm_sub_epi16(v, space), span);
        // Inverts the in-range mask. Example: 0x7F gives 0x5F - 0x5E = 1, so it is outside. 0x10
        // wraps to 0xFFF0, which is outside as well.
        const __m128i bad = _mm_or_si128(_mm_xor_si128(_mm_cmpeq_epi16(outside, zero), _mm_cmpeq_epi16(zero, zero)),
                                          _mm_or_si128(_mm_cmpeq_epi16(v, backslash), _mm_cmpeq_epi16(v, other)));
        if (_mm_movemask_epi8(bad) != 0) break;
        // packus narrows eight 16-bit units to bytes; all are in 0x20..0x7E here, so none
        // saturates.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + k), _mm_packus_epi16(v, v));
    }
    out.resize(at + k);
#endif
    for (; k < t.size(); ++k) {
        const char16_t c = t[k];
        if (c < 0x20 || c > 0x7E || c == u'\\' || c == stop) break;
        out.push_back(static_cast<char>(c));
    }
    return k;
}

}  // namespace

void appendJsonString(std::string& out, TextView text) {
    out.push_back('"');
    // Plain runs (no quote, backslash, control character or kept byte) go
    // as they are; the rest through the file system's bytes, so a kept
    // control byte is that control character again and only bytes that are
    // not UTF-8 stay lone surrogates.
    size_t plain = appendPlainAsciiRun(out, text, u'"');
    text.remove_prefix(plain);
    plain = 0;
    // Extends the plain run over non-ASCII text, stopping at any unit that might need an escape,
    // including any surrogate and U+2028/U+2029.
    while (plain < text.size() && text[plain] >= 0x20 && text[plain] != u'"' && text[plain] != u'\\' &&
           text[plain] != 0x7F && text[plain] != 0x2028 && text[plain] != 0x2029 &&
           (text[plain] < 0xD800 || text[plain] > 0xDFFF))
        ++plain;
    appendUtf8(out, text.substr(0, plain));
    if (plain < text.size()) {
        // Everything from the first such unit to the end goes through the slow path, even if plain
        // text follows it.
        const Text decoded = decodeSurrogateEscape(toFsName(text.substr(plain)));
        char hex[8];
        for (size_t i = 0; i < decoded.size(); ++i) {
            const char16_t c = decoded[i];
            // A high surrogate takes the next unit with it whenever one follows.
            const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < decoded.size();
            if (c == u'"') out += "\\\"";
            else if (c == u'\\') out += "\\\\";
            else if (c == u'\n') out += "\\n";
            else if (c == u'\r') out += "\\r";
            else if (c == u'\t') out += "\\t";
            else if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029 || (c >= 0xDC80 && c <= 0xDCFF)) {
                std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(c));
                out += hex;
            } else {
                appendUtf8(out, TextView(decoded).substr(i, pair ? 2 : 1));
                if (pair) ++i;
            }
        }
    }
    out.push_back('"');
}

std::string jsonString(TextView text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

void appendJsonLine(std::string& out, int64_t position, const ResultRowView& row, const RowDisk* disk) {
    out += "{\"#\":";
    // Position and size are plain JSON numbers from to_string, not the 10^15-bounded export text.
    out += std::to_string(position);
    out += ",\"Name\":";
    appendJsonString(out, row.Name);
    out += ",\"Folder\":";
    appendJsonString(out, row.Folder);
    out += ",\"Extension\":";
    appendJsonString(out, row.Extension);
    out += ",\"Size\":";
    out += std::to_string(row.Size);
    out += ",\"Date\":\"";
    // The ISO text is placed between quotes without escaping.
    out += isoDateTimeText(row.Date);
    out += "\",\"Database\":";
    appendJsonString(out, row.Database);
    // Online and Volume are written only when the writer supplies a disk.
    if (disk) {
        out += disk->online ? ",\"Online\":true,\"Volume\":" : ",\"Online\":false,\"Volume\":";
        appendJsonString(out, disk->volume);
    }
    out.push_back('}');
}

void appendEscapedUtf8(std::string& out, TextView text) {
    for (;;) {
        // Only printable ASCII passes here, since backslash is already excluded by the run.
        text.remove_prefix(appendPlainAsciiRun(out, text, u'\\'));
        if (text.empty()) return;
        const char16_t c = text[0];
        if (needsEscape(c)) {
            // The escapes are ASCII.
            Text escaped;
            // A single unit gives appendEscapedField no preceding unit, so it never takes the
            // pair-half path; pairs are taken whole below instead.
            appendEscapedField(escaped, text.substr(0, 1));
            // The escape sequences are ASCII, so narrowing each unit keeps it intact.
            for (const char16_t e : escaped) out.push_back(static_cast<char>(e));
            text.remove_prefix(1);
        } else {
            // Up to a surrogate pair; appendUtf8 writes it as one character.
            const size_t n = c >= 0xD800 && c <= 0xDBFF && text.size() > 1 && text[1] >= 0xDC00 && text[1] <= 0xDFFF ? 2 : 1;
            appendUtf8(out, text.substr(0, n));
            text.remove_prefix(n);
        }
    }
}

namespace {

// `text` escaped by `escape`, from the cache when it is the same view.
template <class Out, class Escape>
const Out& cachedEscaped(TextView text, TextView& key, Out& escaped, Escape escape) {
    // A hit needs the same address and length. A null key, as after forget() or in a new cache,
    // always re-escapes, so an empty key never matches by accident.
    if (text.data() != key.data() || text.size() != key.size() || key.data() == nullptr) {
        escaped.clear();
        escape(escaped, text);
        key = text;
    }
    return escaped;
}

}  // namespace

void appendExportLineUtf8(std::string& out, int64_t position, const ResultRowView& row, DateTextFormatter& dates,
                          char separator, ExportFieldCache& cache) {
    appendPosition(out, position);
    out.push_back(separator);
    appendEscapedUtf8(out, row.Name);
    out.push_back(separator);
    out += cachedEscaped(row.Folder, cache.folder, cache.folderBytes, appendEscapedUtf8);
    out.push_back(separator);
    appendEscapedUtf8(out, row.Extension);
    out.push_back(separator);
    appendExportSize(out, row.Size);
    out.push_back(separator);
    // One buffer per thread, reused for each row's date instead of allocating one per line.
    thread_local Text date;
    date.clear();
    dates.append(date, row.Date);
    appendEscapedUtf8(out, date);
    out.push_back(separator);
    out += cachedEscaped(row.Database, cache.database, cache.databaseBytes, appendEscapedUtf8);
}

void appendExportLineUtf8(std::string& out, int64_t position, const ResultRowView& row, DateTextFormatter& dates,
                          char separator) {
    // A fresh cache starts with null keys, so both cached fields are escaped for this one line.
    ExportFieldCache none;
    appendExportLineUtf8(out, position, row, dates, separator, none);
}

void appendExportLine(Text& out, int64_t position, const ResultRowView& row, const DateTextFormatter& dates,
                      char16_t separator, ExportFieldCache& cache) {
    appendPosition(out, position);
    out.push_back(separator);
    appendEscapedField(out, row.Name);
    out.push_back(separator);
    out += cachedEscaped(row.Folder, cache.folder16, cache.folderText, appendEscapedField);
    out.push_back(separator);
    appendEscapedField(out, row.Extension);
    out.push_back(separator);
    appendExportSize(out, row.Size);
    out.push_back(separator);
    // The date is written straight into out and escaped only afterwards, if it turns out to need
    // it.
    const size_t dateAt = out.size();
    dates.append(out, row.Date);
    // Dates the locale writes need no escapes; checked rather than assumed.
    if (std::any_of(out.begin() + static_cast<std::ptrdiff_t>(dateAt), out.end(), needsEscape)) {
        // Copied out before the resize, because the text being escaped is itself part of out.
        const Text date = out.substr(dateAt);
        out.resize(dateAt);
        appendEscapedField(out, date);
    }
    out.push_back(separator);
    out += cachedEscaped(row.Database, cache.database16, cache.databaseText, appendEscapedField);
}

void appendExportLine(Text& out, int64_t position, const ResultRowView& row, const DateTextFormatter& dates,
                      char16_t separator) {
    ExportFieldCache none;
    appendExportLine(out, position, row, dates, separator, none);
}

std::string exportJsonLine(const ExportedRow& row) {
    const ResultRow& r = row.Row;
    std::string out;
    // No disk is passed, so the line has no Online or Volume members.
    appendJsonLine(out, row.Position, ResultRowView{r.Name, r.Folder, r.Extension, r.Size, r.Date, r.Database});
    return out;
}

}  // namespace mrv
