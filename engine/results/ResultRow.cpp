/*
 * Turns one index line into a result row. resultRowViewFromLine reads the fields through
 * IndexLineView into views of the line, the folder table and the source, with no copies;
 * resultRowFromLine copies that view into owned Text. Dates go through rowDateOf and extensions
 * through extensionViewOf.
 */
#include "results/ResultRow.h"

namespace mrv {

TextView extensionViewOf(TextView name) {
    // The last of the three separators decides: "a.tar.gz" gives ".gz", while "x.d\\file" finds
    // the backslash and gives an empty view.
    const size_t at = name.find_last_of(u".\\:");
    if (at == TextView::npos || name[at] != u'.') return TextView();
    return name.substr(at);
}

Text extensionOf(TextView name) { return Text(extensionViewOf(name)); }

ResultRowView resultRowViewFromLine(TextView line, const ResultRowSource& source) {
    ResultRowView row;
    row.Database = source.Database;
    IndexLineFields f;
    if (!IndexLineView(line).fields(f)) return row;  // damaged: nothing of it is read
    source.Folders.find(f.folderNumber, row.Folder);
    row.Name = f.name;
    // A folder row takes the source's label in place of an extension, so isFolderRow can recognise
    // it later.
    row.Extension = f.isFolder() ? source.FolderLabel : extensionViewOf(row.Name);
    int64_t size = 0;
    if (parseInt64(f.sizeText, size)) row.Size = size;
    row.Date = rowDateOf(f, source.DateLayout, source.Now);
    return row;
}

DateTime rowDateOf(const IndexLineFields& fields, EntryDateLayout layout, DateTime now) {
    int64_t date = 0;
    DateTime value = 0;
    if (parseInt64(fields.dateText, date) && dateTimeOfIndexDate(date, layout, value)) return value;
    // Only the DOS layout falls back to the caller's clock; any other layout gives 0.
    return layout == EntryDateLayout::DosDateTime ? now : 0;
}

ResultRow resultRowFromLine(TextView line, const ResultRowSource& source) {
    const ResultRowView v = resultRowViewFromLine(line, source);
    ResultRow row;
    row.Name = Text(v.Name);
    row.Folder = Text(v.Folder);
    row.Extension = Text(v.Extension);
    row.Size = v.Size;
    row.Date = v.Date;
    row.Database = Text(v.Database);
    return row;
}

}  // namespace mrv
