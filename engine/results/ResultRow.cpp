#include "results/ResultRow.h"

namespace mrv {

namespace {

// The text before the next "/" (or the rest), and moves past that "/".
TextView takeField(TextView& rest) {
    const size_t at = rest.find(u'/');
    TextView field = rest.substr(0, at);
    rest = at == TextView::npos ? TextView() : rest.substr(at + 1);
    return field;
}

}  // namespace

TextView extensionViewOf(TextView name) {
    const size_t at = name.find_last_of(u".\\:");
    if (at == TextView::npos || name[at] != u'.') return TextView();
    return name.substr(at);
}

Text extensionOf(TextView name) { return Text(extensionViewOf(name)); }

ResultRowView resultRowViewFromLine(TextView line, const ResultRowSource& source) {
    ResultRowView row;
    TextView rest = line;
    const TextView number = takeField(rest);
    source.Folders.find(number, row.Folder);
    row.Name = takeField(rest);
    row.Extension = extensionViewOf(row.Name);
    const TextView kind = takeField(rest);
    if (kind.size() >= 1 && kind[0] == kFolderKind) row.Extension = source.FolderLabel;
    int64_t size = 0;
    if (parseInt64(takeField(rest), size)) row.Size = size;
    int64_t date = 0;
    DateTime value = 0;
    if (parseInt64(rest, date) && dateTimeOfIndexDate(date, source.DateLayout, value)) {
        row.Date = value;
    } else if (source.DateLayout == EntryDateLayout::DosDateTime) {
        row.Date = source.Now;
    }
    row.Database = source.Database;
    return row;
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
