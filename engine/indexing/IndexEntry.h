#pragma once
// The entry list <RealName>.dbt of a database: one IndexEntry per file or
// folder the walk reported.
//
//   bytes   UTF-16LE, starting with the mark FF FE; every line, the header
//           and the last one included, ends with CR LF (0D 00 0A 00)
//   line 1  the header "Morvane v5.0.0.4 - Database"
//   line 2+ one entry per line, in walk order, five fields joined by "/":
//
//     0000012/report.pdf/a/100/1700000000
//     |       |          | |   date: signed decimal seconds since 1970-01-01
//     |       |          | |         00:00:00 of the LOCAL wall clock (not a
//     |       |          | |         UTC timestamp); last-write time, or the
//     |       |          | |         creation time when that gives exactly 0
//     |       |          | size: signed 64-bit decimal bytes; folders 0
//     |       |          kind: "f" folder, "a" anything else
//     |       name as the file system reports it, no path; never holds "/"
//     folder number: decimal, zero-padded to 7 digits, more digits when the
//                    number needs them (10000000 and up)
//
// A header without "5.0.0.4" marks the older layout, whose date field is a
// DOS date-time number instead. Nothing writes that layout any more; it only
// arrives through the import of an older exchange archive.
//
// Names are the file system's bytes: UTF-8 becomes UTF-16 (characters beyond
// the BMP as surrogate pairs), and a byte that is not valid UTF-8 is kept as
// the lone low surrogate U+DC80..U+DCFF (fromFsName), so the stored name turns
// back into the exact bytes when the file is opened (toFsName).
#include <cstdint>
#include <string_view>

#include "core/DateTime.h"
#include "core/LineScan.h"
#include "core/Text.h"

namespace mrv {

inline constexpr TextView kEntryListHeader = u"Morvane v5.0.0.4 - Database";
inline constexpr TextView kEntryListVersion = u"5.0.0.4";

enum class EntryDateLayout {
    WallClockSeconds,  // this version: local wall-clock seconds since 1970
    DosDateTime,       // older lists: packed DOS date-time numbers
};
// The layout an entry list uses, told by its header line (BOM already removed
// or not: only the version text is looked for).
EntryDateLayout entryDateLayout(TextView headerLine);

inline constexpr int kFolderNumberDigits = 7;
// "0000012"; "12345678" for numbers of more than 7 digits.
void appendFolderNumber(Text& out, int64_t number);
Text folderNumberText(int64_t number);

inline constexpr char16_t kFolderKind = u'f';
inline constexpr char16_t kFileKind = u'a';

struct IndexEntry {
    int64_t folder = 0;     // number of the containing folder in the folder table
    Text name;
    bool isFolder = false;
    int64_t size = 0;
    int64_t date = 0;       // the stored date field (see the layout above)

    bool operator==(const IndexEntry&) const = default;
};

// Appends one entry line, without its line end.
void appendIndexLine(Text& out, TextView folderNumber, TextView name, bool isFolder, int64_t size,
                     int64_t date);
Text indexLine(const IndexEntry& entry);

// The five fields of a line as views into it, nothing copied or converted:
// the folder number is the text before the first "/", the name runs to the
// next "/", then one kind character, "/", the size, "/" and the date (the
// rest of the line).
struct IndexLineFields {
    TextView folderNumber;
    TextView name;
    char16_t kind = 0;
    TextView sizeText;
    TextView dateText;
    bool isFolder() const { return kind == kFolderKind; }
};

// One line of an entry list, read where it lies. Every reader of the lines
// (the search's filter, the search worker, `mrv search`, result rows, the
// window) goes through it, so all of them read a line alike.
//
// The rule for a line the index builder would never write. A line is an
// entry when it has the five fields: a "/" after the folder number, a "/"
// after the name, one kind character and "/", and a "/" after the size (the
// date is the rest of the line). Any other line ("0000000/report") is
// damaged and nothing of it is read: no folder number and no name, so its
// text, which may hold "/", never becomes a path relative to the working
// folder. The search's filter never accepts one; a row made of one anyway
// shows an empty name, no folder, no kind, and 0 for size and date.
// In an entry, a size or date that is no decimal number reads as 0 (an
// older-layout date that is no valid DOS date as "now"); the filter's size
// and date ranges reject it. An empty name is an entry's: its folder's path
// is still absolute.
class IndexLineView {
public:
    explicit IndexLineView(TextView line) : line_(line) {}

    // For the search's loop over a million lines: two views, nothing
    // copied, no number read. False for a damaged line.
    bool numberAndName(TextView& number, TextView& name) const {
        Cuts c;
        if (!cut(c)) return false;
        number = line_.substr(0, c.number);
        name = line_.substr(c.number + 1, c.name - c.number - 1);
        return true;
    }
    // All five fields; false (and `out` untouched) for a damaged line.
    bool fields(IndexLineFields& out) const {
        Cuts c;
        if (!cut(c)) return false;
        out.folderNumber = line_.substr(0, c.number);
        out.name = line_.substr(c.number + 1, c.name - c.number - 1);
        out.kind = line_[c.name + 1];
        out.sizeText = line_.substr(c.name + 3, c.size - c.name - 3);
        out.dateText = line_.substr(c.size + 1);
        return true;
    }
    // The entry's name; empty for a damaged line.
    TextView name() const {
        TextView number, n;
        return numberAndName(number, n) ? n : TextView();
    }

private:
    struct Cuts {
        size_t number, name, size;  // the "/" after each of these fields
    };
    // Never reads outside the line. The name, the long field, is looked
    // through eight units at a time.
    bool cut(Cuts& c) const {
        const char16_t* text = line_.data();
        const size_t n = line_.size();
        c.number = findUnit(text, 0, n, u'/');
        if (c.number == n) return false;
        c.name = findUnit(text, c.number + 1, n, u'/');
        if (c.name == n || c.name + 2 >= n || text[c.name + 2] != u'/') return false;  // one kind character
        c.size = findUnit(text, c.name + 3, n, u'/');
        return c.size != n;
    }

    TextView line_;
};

// The fields plus their numbers: false for a damaged line and also when the folder number, size or
// date is not a decimal integer.
bool parseIndexLine(TextView line, IndexEntry& out);

// The date field of a local wall-clock time given in milliseconds since
// 1970-01-01 00:00:00 (local): whole seconds, half a second exactly rounding
// to the even number.
int64_t wallClockSecondsOfMillis(int64_t wallMillis);
// The date field of an entry: its last-write time, or its creation time when
// the last-write time gives exactly 0.
int64_t indexDateField(int64_t writtenWallMillis, int64_t createdWallMillis);

// The local date-time value of a stored date field. False for an older-layout
// number that holds no valid DOS date (the caller picks its fallback).
bool dateTimeOfIndexDate(int64_t field, EntryDateLayout layout, DateTime& out);

}  // namespace mrv
