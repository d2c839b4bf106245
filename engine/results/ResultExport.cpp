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

}  // namespace mrv
