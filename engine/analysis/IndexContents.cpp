/*
 * IndexContents holds an index's entry list as UTF-16 text, together with its folder table, and
 * turns list lines into entries. Each opener (openCurrent from the live files, openPrevious from
 * the packed earlier generation, fromBytes from given bytes) fills the storage and the folder
 * table, then calls setList. setList points text_ at the units and reads the date layout from the
 * header line. forEach and forEachIn give full entries, and forEachSketch gives lighter sketches
 * that carry line positions. All three start after the header and skip lines whose fields do not
 * parse or whose folder number the table lacks.
 */
#include "analysis/IndexContents.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "catalogue/IndexFilePaths.h"
#include "catalogue/UnpackedIndex.h"
#include "core/LineScan.h"
#include "core/TextFile.h"
#include "core/Zip.h"

namespace mrv {

Status IndexContents::setList(std::string_view bytes, const std::string& what) {
    // UTF-16LE with its mark on a little-endian machine is used in place, so text_ points into
    // storage the object holds (mapped_ or owned_).
    if (std::endian::native == std::endian::little && bytes.size() % 2 == 0 && bytes.starts_with("\xFF\xFE")) {
        text_ = reinterpret_cast<const char16_t*>(bytes.data());
        units_ = bytes.size() / 2;
    } else {
        // Another encoding (or a big-endian machine): decoded, with a mark
        // in front as the layout below expects.
        decoded_ = u"\xFEFF" + decodeText(bytes);
        text_ = decoded_.data();
        units_ = decoded_.size();
    }
    if (units_ < 1) return Status::failure(what + " is empty");
    // Unit 0 is the mark; the header runs from unit 1 to the first line end, and its text chooses
    // the date layout.
    const size_t headerEnd = findLineEnd(text_, 1, units_);
    layout_ = entryDateLayout(TextView(text_ + 1, headerEnd - 1));
    return Status::success();
}

Status IndexContents::openCurrent(const AppPaths& paths, TextView realName, IndexContents& out,
                                  const std::function<void()>& beforeWaiting) {
    const std::string list = entryListPath(paths, realName);
    // Read without the folder's lock when its holder is busy (or stopped),
    // the files are looked at again once open (UnpackedIndex.h).
    for (bool mayReadUnlocked : {true, false}) {
        // Reset on each try so that nothing from a failed first try is kept.
        out = IndexContents();
        UnpackedIndex pair(paths, realName, beforeWaiting, mayReadUnlocked);
        if (pair.state() == UnpackedIndex::NotIndexed)
            return Status::failure("the database has no index yet; index it first");
        if (pair.state() == UnpackedIndex::Damaged) return Status::failure(pair.problem());
        if (Status s = MappedFile::open(list, out.mapped_); !s) return s;
        if (Status s = readFolderTable(folderTablePath(paths, realName), out.folders_); !s) return s;
        if (pair.unchangedSince(out.mapped_->identity())) break;
    }
    return out.setList(out.mapped_->bytes(), list);
}

Status IndexContents::openPrevious(const AppPaths& paths, TextView realName, IndexContents& out) {
    out = IndexContents();
    const std::string packed = previousGenerationPath(paths, realName);
    if (!fileExists(packed))
        return Status::failure("there is no earlier index of this database to compare with (it is kept from the "
                               "second index run on)");
    const std::string stem = toFsName(realName);
    std::string table;
    // The packed generation holds the entry list (".dbt") and the folder table (".prt"), each
    // named after the database's file system name.
    if (Status s = zipReadEntry(packed, stem + ".dbt", out.owned_); !s) return s;
    if (Status s = zipReadEntry(packed, stem + ".prt", table); !s) return s;
    out.folders_ = folderTableFromLines(decodeTextLines(table));
    return out.setList(out.owned_, packed);
}

Status IndexContents::fromBytes(std::string entryList, std::string_view folderTable, IndexContents& out) {
    out = IndexContents();
    out.owned_ = std::move(entryList);
    out.folders_ = folderTableFromLines(decodeTextLines(folderTable));
    return out.setList(out.owned_, "the entry list");
}

namespace {

// The lines that begin in [from, to) of a list of `units` units, each with
// where it lies: visit(line, begin, end).
template <typename Visit>
void forEachLine(const char16_t* text, size_t units, size_t from, size_t to, Visit visit) {
    // A line counts when its first unit that is not a line break lies before `to`; it may end past
    // `to`.
    size_t at = std::min(from, units);
    while (at < to) {
        while (at < units && (text[at] == u'\r' || text[at] == u'\n')) ++at;
        if (at >= to) break;
        const size_t end = findLineEnd(text, at, units);
        visit(TextView(text + at, end - at), at, end);
        at = end;
    }
}

}  // namespace

void IndexContents::forEach(const std::function<void(const IndexedEntry&)>& visit) const {
    // Starting at the end of the header line means the header is never visited as an entry.
    forEachIn(findLineEnd(text_, 1, units_), units_, visit);
}

void IndexContents::forEachIn(size_t from, size_t to, const std::function<void(const IndexedEntry&)>& visit) const {
    IndexLineFields f;
    // `f` and `e` are reused for every line; only their fields are set again for each line.
    IndexedEntry e;
    forEachLine(text_, units_, from, to, [&](TextView line, size_t, size_t) {
        int64_t size = 0, date = 0;
        if (!IndexLineView(line).fields(f) || !folders_.find(f.folderNumber, e.folder)) return;
        e.name = f.name;
        e.isFolder = f.isFolder();
        // A size that does not parse becomes 0. The date stays 0 unless it parses and converts.
        e.size = parseInt64(f.sizeText, size) ? size : 0;
        e.date = 0;
        if (parseInt64(f.dateText, date)) dateTimeOfIndexDate(date, layout_, e.date);
        visit(e);
    });
}

void IndexContents::forEachSketch(const std::function<void(const IndexLineSketch&)>& visit) const {
    IndexLineFields f;
    IndexLineSketch sketch;
    // A folder's lines come together: its number is looked up once a run.
    TextView lastNumber;
    size_t lastFolder = FolderTable::npos;
    forEachLine(text_, units_, findLineEnd(text_, 1, units_), units_, [&](TextView line, size_t begin, size_t end) {
        if (!IndexLineView(line).fields(f)) return;
        // The number's text is compared with the last one; while the last lookup found nothing,
        // each line is looked up again.
        if (lastFolder == FolderTable::npos || f.folderNumber.size() != lastNumber.size() ||
            std::memcmp(f.folderNumber.data(), lastNumber.data(), lastNumber.size() * sizeof(char16_t)) != 0) {
            lastNumber = f.folderNumber;
            lastFolder = folders_.indexOf(f.folderNumber);
        }
        if (lastFolder == FolderTable::npos) return;
        sketch.folder = lastFolder;
        // The line's unit offsets, the same kind of positions that forEachIn takes as its range.
        sketch.begin = begin;
        sketch.end = end;
        sketch.isFolder = f.isFolder();
        int64_t size = 0;
        sketch.size = parseInt64(f.sizeText, size) ? size : 0;
        visit(sketch);
    });
}

}  // namespace mrv
