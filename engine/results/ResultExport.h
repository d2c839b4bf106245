#pragma once
// The selected rows of the result list as text, seven fields per row:
// position in the whole list (1-based), Name, Folder, Extension, Size (plain
// digits), Date (short date, plus the long time unless exactly midnight),
// Database. Fields are not quoted. What would end a line or split a field
// is escaped, so a name with a tab or a line feed keeps its row and columns:
// "\" is written "\\", TAB "\t", LF "\n", CR "\r", any other control
// character and every byte of a name that is not UTF-8 "\xHH" (two upper-
// case hex digits). Names without these characters are written as they are.
//
// Export file (CSV), byte-exact:
//   FF FE                          the mark, once, before the header line
//   "#" TAB Name TAB Folder TAB Extension TAB "Size " TAB Date TAB Database CR LF
//   one line per row, fields joined by TAB, each line ending CR LF
//   all UTF-16LE; nothing after the last CR LF
// The header captions are the column captions of the moment (a language file
// may change them).
//
// Clipboard text: one line per row, fields joined by ",", each line ending
// CR LF, no header. A comma inside a name shifts the fields that follow; the
// file keeps its columns.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Text.h"
#include "results/DateText.h"
#include "results/ResultRow.h"

namespace mrv {

struct ExportHeader {
    Text Name = u"Name";
    Text Folder = u"Folder";
    Text Extension = u"Extension";
    Text Size = u"Size ";  // with its trailing blank
    Text Date = u"Date";
    Text Database = u"Database";
};

struct ExportedRow {
    int64_t Position;  // 1-based position in the whole list
    const ResultRow& Row;
};

// A field with the escapes above.
Text escapedField(TextView text);
void appendEscapedField(Text& out, TextView text);
// The seven fields of a row, escaped.
std::vector<Text> exportFields(const ExportedRow& row, const DateTextFn& dateText);
// Plain digits for every size below 10^15 bytes (15 significant digits).
Text exportSizeText(int64_t size);

std::string exportFileBytes(const ExportHeader& header, const std::vector<ExportedRow>& rows,
                            const DateTextFn& dateText);
Text clipboardText(const std::vector<ExportedRow>& rows, const DateTextFn& dateText);

// One row's fields joined by `separator`, without a line end (used by `mrv
// search --format tsv` too).
Text exportLine(const ExportedRow& row, const DateTextFn& dateText, char16_t separator);
void appendExportLine(Text& out, const ExportedRow& row, const DateTextFn& dateText, char16_t separator);

// One row as a JSON object on one line (UTF-8, no line end), its members
// named as the export header's default captions: "#" and "Size" numbers,
// "Date" the local wall-clock time in ISO 8601 ("2010-04-22T12:00:00"), the
// texts as JSON strings of the real characters; a byte of a file name that
// is not UTF-8 is written \udcXX (the byte + 0xDC00, as Python's
// surrogateescape reads it).
std::string exportJsonLine(const ExportedRow& row);
// A JSON string of file-name text (see above), quotes included.
std::string jsonString(TextView text);

// Writers of many rows straight from their index lines (`mrv search`): the
// same fields, escapes and members as above, appended as UTF-8.
// Whether the row's disk is there, and its name, for the members "Online"
// and "Volume" (after "Database"), where the writer knows them.
struct RowDisk {
    bool online = true;
    Text volume;  // label or UUID; empty when the disk was not identified
};
void appendJsonLine(std::string& out, int64_t position, const ResultRowView& row, const RowDisk* disk = nullptr);
void appendExportLineUtf8(std::string& out, int64_t position, const ResultRowView& row, DateTextFormatter& dates,
                          char separator);
// The escaped bytes of the last folder and database written, kept by the
// writer of one batch of rows: the rows of a folder come together, so its
// path is escaped once. Views are told apart by where they lie, so the
// texts they show must stay in place while the cache is used (forget() when
// a new batch starts).
struct ExportFieldCache {
    TextView folder, database;  // what folderBytes and databaseBytes hold (UTF-8)
    std::string folderBytes, databaseBytes;
    TextView folder16, database16;  // what folderText and databaseText hold (UTF-16)
    Text folderText, databaseText;
    void forget() { folder = database = folder16 = database16 = {}; }
};
void appendExportLineUtf8(std::string& out, int64_t position, const ResultRowView& row, DateTextFormatter& dates,
                          char separator, ExportFieldCache& cache);
void appendExportLine(Text& out, int64_t position, const ResultRowView& row, const DateTextFormatter& dates,
                      char16_t separator);
void appendExportLine(Text& out, int64_t position, const ResultRowView& row, const DateTextFormatter& dates,
                      char16_t separator, ExportFieldCache& cache);

}  // namespace mrv
