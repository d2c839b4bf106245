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

Text extensionOf(TextView name) {
    const size_t at = name.find_last_of(u".\\:");
    if (at == TextView::npos || name[at] != u'.') return Text();
    return Text(name.substr(at));
}

ResultRow resultRowFromLine(TextView line, const ResultRowSource& source) {
    ResultRow row;
    TextView rest = line;
    const TextView number = takeField(rest);
    if (TextView folder; source.Folders.find(number, folder)) row.Folder = Text(folder);
    row.Name = Text(takeField(rest));
    row.Extension = extensionOf(row.Name);
    const TextView kind = takeField(rest);
    if (kind.size() >= 1 && kind[0] == kFolderKind) row.Extension = Text(source.FolderLabel);
    int64_t size = 0;
    if (parseInt64(takeField(rest), size)) row.Size = size;
    int64_t date = 0;
    DateTime value = 0;
    if (parseInt64(rest, date) && dateTimeOfIndexDate(date, source.DateLayout, value)) {
        row.Date = value;
    } else if (source.DateLayout == EntryDateLayout::DosDateTime) {
        row.Date = source.Now;
    }
    row.Database = Text(source.Database);
    return row;
}

}  // namespace mrv
