#pragma once
// One row of the result list, made from an index line the search found:
//
//   0000012/report.pdf/a/100/1271930400
//   folder  name       kind size date
//
// The line is read as IndexLineView reads it: `Folder` is the folder table's
// path for the number (empty when the table has none), `Extension` comes
// from the name (the folder label for a folder), `Size` is the byte count and
// `Date` the stored date decoded for the list's layout. A size or date that
// is not a number reads as 0; an older-layout date that is no valid DOS date
// reads as "now" (the caller's clock). A damaged line gives a row with only
// its database: no name, no folder, 0 for size and date.
#include <cstdint>

#include "core/DateTime.h"
#include "core/Text.h"
#include "indexing/FolderTable.h"
#include "indexing/IndexEntry.h"

namespace mrv {

struct ResultRow {
    Text Name;
    Text Folder;     // ends with "/"; empty when the folder number is unknown
    Text Extension;  // ".pdf" with its case, empty, or the folder label
    int64_t Size = 0;
    DateTime Date = 0;
    Text Database;        // title of the database the entry was found in
    int32_t IconIndex = -1;  // set by the host when the row is first painted

    // Folder followed directly by Name.
    Text fullPath() const { return Folder + Name; }
    bool isFolderRow(TextView folderLabel) const { return Extension == folderLabel; }

    bool operator==(const ResultRow&) const = default;
};

// The name's extension: from the last of ".", "\" and ":" to the end when
// that character is a ".", else empty. "archive.tar.gz" gives ".gz".
Text extensionOf(TextView name);

struct ResultRowSource {
    const FolderTable& Folders;
    EntryDateLayout DateLayout = EntryDateLayout::WallClockSeconds;
    TextView Database;       // the database title
    TextView FolderLabel = u"Folder";
    DateTime Now = 0;        // fallback for older-layout dates that are not valid
};

ResultRow resultRowFromLine(TextView line, const ResultRowSource& source);

// The same fields as views into the line, the folder table and the source,
// for writers of a million rows that need no copy of them.
struct ResultRowView {
    TextView Name, Folder, Extension;
    int64_t Size = 0;
    DateTime Date = 0;
    TextView Database;
};
ResultRowView resultRowViewFromLine(TextView line, const ResultRowSource& source);
// The row's date of an entry's fields: 0 when it is no number, `now` for an
// older-layout date that is no valid DOS date.
DateTime rowDateOf(const IndexLineFields& fields, EntryDateLayout layout, DateTime now);
TextView extensionViewOf(TextView name);

}  // namespace mrv
