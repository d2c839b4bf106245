#pragma once
// Databases.ini, line by line. UTF-16LE with the mark FF FE, every line (the
// last too) ending with CR LF; always written whole.
//
//   1  ";Databases - NOT EDIT"
//   2  "NumberDatabases:" + number of entries, plain decimal
//   3  ""
//   4+ the entries, 16 lines each: entry i (from 0) starts at line 4 + 16 i
//      with its 15 field lines in the fixed order below, then one empty line.
//
// A field line is its label, right-aligned with blanks to exactly 16
// characters and ending with ":", then the value; "NumberDatabases:" is 16
// characters too, so every value starts at character 17.
//
//   #  label               blanks  value
//   1  "         Active:"     9    "True" / "False"
//   2  "   NameDatabase:"     3    title
//   3  "        Include:"     8    folders, each followed by ";"
//   4  "        Exclude:"     8    folders, each followed by ";"; may be empty
//   5  "     TotalItems:"     5    decimal
//   6  "   SizeDatabase:"     3    decimal, bytes of the packed index file
//   7  "      TimeIndex:"     6    duration text, may be empty
//   8  "     LastUpdate:"     5    DOS date-time number
//   9  "       UpdateDB:"     7    "True" / "False"
//  10  "    ScheduledDB:"     4    "True" / "False"
//  11  "          Every:"    10    decimal
//  12  "      TimeEvery:"     6    decimal 0-3
//  13  "      StartDate:"     6    DOS date-time number
//  14  "      StartTime:"     6    DOS date-time number
//  15  "       RealName:"     7    13 letters a-y
//
// DOS date-time numbers are the packed local date and time written as a
// signed decimal (years from 2044 on are negative); numbers have no
// separators; flags read true only for the exact word "True".
//
// Writers find an entry by its RealName line, never by position, and change
// a field by keeping the line's first 16 characters as stored and putting
// the new value after them, so a file loaded and rewritten field by field
// stays byte-for-byte the same.
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/DatabaseEntry.h"
#include "core/TextFile.h"

namespace mrv {

constexpr int kCatalogueHeaderLines = 3;
constexpr int kEntryFieldLines = 15;
constexpr int kEntryLines = 16;  // the field lines and the empty line after them
constexpr int kLabelWidth = 16;

enum class CatalogueField : int {
    Active = 0, NameDatabase, Include, Exclude, TotalItems, SizeDatabase, TimeIndex,
    LastUpdate, UpdateDB, ScheduledDB, Every, TimeEvery, StartDate, StartTime, RealName
};

constexpr std::u16string_view kCatalogueTitleLine = u";Databases - NOT EDIT";
constexpr std::u16string_view kCountLabel = u"NumberDatabases:";

TextView catalogueLabel(CatalogueField field);  // the 16-character label
Text countLine(int64_t count);                  // "NumberDatabases:" + count
Lines catalogueHeader(int64_t count);           // lines 1 to 3

// The value text of one field as it is written.
Text fieldValueText(const DatabaseEntry& entry, CatalogueField field);
// The 16 lines of an entry: 15 field lines and the empty line.
Lines entryLines(const DatabaseEntry& entry);

// The value of a stored line: its text from character 17 on, trimmed of
// codes 0-32 at both ends (empty for a shorter line).
Text lineValue(TextView line);

// Entry lookup. The RealName line of an entry is the last line whose label
// part ends with "RealName:" and whose value is exactly the RealName, with
// 14 field lines above it: a title or folder that happens to contain the
// name is never taken for it. Returns the 0-based index of the entry's first
// (Active) line, or -1.
int findEntryFirstLine(const Lines& lines, TextView realName);

// Field update: the line becomes its first 16 characters as stored (the
// standard label if the stored line is shorter) followed by the value.
void updateFieldLine(Lines& lines, int firstLine, CatalogueField field, TextView value);

// Reads catalogue lines as the loader does: N from line 2, entry i from line
// 4 + 16 i. Damage is noted in `problems` (one message per kind of damage,
// naming `fileName`) and the rows that could be read are returned.
struct ParsedCatalogue {
    std::vector<DatabaseEntry> entries;
    std::vector<std::string> problems;  // UTF-8
    // Set when the structure is broken or a number does not parse (as
    // opposed to a 0 date or a missing title line): an import refuses such
    // a text.
    bool malformed = false;
};
ParsedCatalogue parseCatalogueLines(const Lines& lines, std::string_view fileName = "Databases.ini");

}  // namespace mrv
