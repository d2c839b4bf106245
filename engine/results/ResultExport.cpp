#include "results/ResultExport.h"

#include <cstdio>

namespace mrv {

namespace {

void appendUtf16le(std::string& out, TextView text) {
    out.reserve(out.size() + text.size() * 2);
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
}

}  // namespace

Text exportSizeText(int64_t size) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15G", static_cast<double>(size));
    return fromUtf8(buffer);
}

Text escapedField(TextView text) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    Text out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // A byte kept from a file name counts as that byte.
        const char16_t unit = isEscapedByte(c) ? static_cast<char16_t>(c - kEscapedByteBase) : c;
        if (unit == u'\\') out += u"\\\\";
        else if (unit == u'\t') out += u"\\t";
        else if (unit == u'\n') out += u"\\n";
        else if (unit == u'\r') out += u"\\r";
        else if (unit < 0x20 || unit == 0x7F || isEscapedByte(c)) {
            out += u"\\x";
            out.push_back(kHex[(unit >> 4) & 15]);
            out.push_back(kHex[unit & 15]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::vector<Text> exportFields(const ExportedRow& row, const DateTextFn& dateText) {
    const ResultRow& r = row.Row;
    return {numberText(row.Position), escapedField(r.Name), escapedField(r.Folder), escapedField(r.Extension),
            exportSizeText(r.Size),   escapedField(dateText(r.Date)), escapedField(r.Database)};
}

Text exportLine(const ExportedRow& row, const DateTextFn& dateText, char16_t separator) {
    Text line;
    const std::vector<Text> fields = exportFields(row, dateText);
    for (size_t k = 0; k < fields.size(); ++k) {
        if (k > 0) line.push_back(separator);
        line += fields[k];
    }
    return line;
}

std::string exportFileBytes(const ExportHeader& header, const std::vector<ExportedRow>& rows,
                            const DateTextFn& dateText) {
    std::string out = "\xFF\xFE";
    const Text head = u"#\t" + header.Name + u"\t" + header.Folder + u"\t" + header.Extension + u"\t" +
                      header.Size + u"\t" + header.Date + u"\t" + header.Database + u"\r\n";
    appendUtf16le(out, head);
    for (const ExportedRow& row : rows) appendUtf16le(out, exportLine(row, dateText, u'\t') + u"\r\n");
    return out;
}

Text clipboardText(const std::vector<ExportedRow>& rows, const DateTextFn& dateText) {
    Text out;
    for (const ExportedRow& row : rows) out += exportLine(row, dateText, u',') + u"\r\n";
    return out;
}

std::string jsonString(TextView text) {
    // Through the file system's bytes: a kept control byte is that control
    // character again, and only bytes that are not UTF-8 stay lone surrogates.
    const Text decoded = decodeSurrogateEscape(toFsName(text));
    std::string out = "\"";
    char hex[8];
    for (size_t i = 0; i < decoded.size(); ++i) {
        const char16_t c = decoded[i];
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
            out += toUtf8(TextView(decoded).substr(i, pair ? 2 : 1));
            if (pair) ++i;
        }
    }
    return out + "\"";
}

std::string exportJsonLine(const ExportedRow& row) {
    const ResultRow& r = row.Row;
    const CivilTime t = civilFromDateTime(r.Date);
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return "{\"#\":" + std::to_string(row.Position) + ",\"Name\":" + jsonString(r.Name) +
           ",\"Folder\":" + jsonString(r.Folder) + ",\"Extension\":" + jsonString(r.Extension) +
           ",\"Size\":" + std::to_string(r.Size) + ",\"Date\":\"" + date + "\",\"Database\":" +
           jsonString(r.Database) + "}";
}

}  // namespace mrv
