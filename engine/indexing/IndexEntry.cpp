#include "indexing/IndexEntry.h"

namespace mrv {

EntryDateLayout entryDateLayout(TextView headerLine) {
    return headerLine.find(kEntryListVersion) == TextView::npos ? EntryDateLayout::DosDateTime
                                                                : EntryDateLayout::WallClockSeconds;
}

namespace {

// Decimal digits of a number, appended without any allocation but the
// string's own growth.
// Digits of `value` (at least `minDigits`) written backwards, ending at
// `end`; returns where they start. Room for 20 digits and a sign is needed.
char16_t* decimalBefore(char16_t* end, int64_t value, int minDigits = 1) {
    char16_t* at = end;
    // Work on the negative side so INT64_MIN has no overflow.
    bool negative = value < 0;
    int64_t v = negative ? value : -value;
    do {
        *--at = static_cast<char16_t>(u'0' - v % 10);
        v /= 10;
    } while (v != 0);
    while (end - at < minDigits) *--at = u'0';
    if (negative) *--at = u'-';
    return at;
}

void appendDecimal(Text& out, int64_t value, int minDigits = 1) {
    char16_t digits[24];
    char16_t* end = digits + 24;
    char16_t* start = decimalBefore(end, value, minDigits);
    out.append(start, static_cast<size_t>(end - start));
}

}  // namespace

void appendFolderNumber(Text& out, int64_t number) { appendDecimal(out, number, kFolderNumberDigits); }

Text folderNumberText(int64_t number) {
    Text out;
    appendFolderNumber(out, number);
    return out;
}

void appendIndexLine(Text& out, TextView folderNumber, TextView name, bool isFolder, int64_t size,
                     int64_t date) {
    // Three appends instead of one per character: this runs for every entry
    // of an index run.
    out.append(folderNumber);
    out.push_back(u'/');
    out.append(name);
    char16_t tail[56];  // "/k/" size "/" date
    char16_t* end = tail + 56;
    char16_t* at = decimalBefore(end, date);
    *--at = u'/';
    at = decimalBefore(at, size);
    *--at = u'/';
    *--at = isFolder ? kFolderKind : kFileKind;
    *--at = u'/';
    out.append(at, static_cast<size_t>(end - at));
}

Text indexLine(const IndexEntry& entry) {
    Text out;
    appendIndexLine(out, folderNumberText(entry.folder), entry.name, entry.isFolder, entry.size, entry.date);
    return out;
}

bool parseIndexLine(TextView line, IndexEntry& out) {
    IndexLineFields f;
    if (!IndexLineView(line).fields(f)) return false;
    int64_t folder = 0, size = 0, date = 0;
    if (!parseInt64(f.folderNumber, folder) || !parseInt64(f.sizeText, size) || !parseInt64(f.dateText, date))
        return false;
    out.folder = folder;
    out.name.assign(f.name);
    out.isFolder = f.isFolder();
    out.size = size;
    out.date = date;
    return true;
}

int64_t wallClockSecondsOfMillis(int64_t wallMillis) {
    int64_t q = wallMillis / 1000;
    int64_t r = wallMillis % 1000;
    if (r < 0) {  // floor division for times before 1970
        r += 1000;
        --q;
    }
    if (r > 500 || (r == 500 && (q & 1) != 0)) ++q;
    return q;
}

int64_t indexDateField(int64_t writtenWallMillis, int64_t createdWallMillis) {
    int64_t seconds = wallClockSecondsOfMillis(writtenWallMillis);
    return seconds != 0 ? seconds : wallClockSecondsOfMillis(createdWallMillis);
}

bool dateTimeOfIndexDate(int64_t field, EntryDateLayout layout, DateTime& out) {
    if (layout == EntryDateLayout::WallClockSeconds) {
        out = dateTimeFromWallClockSeconds(field);
        return true;
    }
    if (field < INT32_MIN || field > INT32_MAX) return false;
    auto packed = static_cast<int32_t>(field);
    if (!isValidDosDateTime(packed)) return false;
    out = unpackDosDateTime(packed);
    return true;
}

}  // namespace mrv
