#pragma once
// The folder table <RealName>.prt of a database.
//
//   bytes   UTF-16LE with the mark FF FE, no header line; every line ends
//           with CR LF; a table without folders is the mark alone
//   line k  (from 0) the folder number k in the entry list's form, "/", and
//           the folder's full path as walked, ending with "/":
//
//     0000000//home/ann/
//     0000012//home/ann/Music/Live/
//
// The path itself holds "/", but a line still splits at its FIRST "/".
// Numbers are given in the order the walk first reports an entry of a folder,
// from 0, without gaps; a folder in which nothing was reported has no line.
//
// Readers take the table as name/value pairs and find an entry's folder by
// the exact text of its folder number ("0000012", not "12").
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/MappedFile.h"
#include "core/Status.h"
#include "core/Text.h"
#include "core/TextFile.h"

namespace mrv {

// Appends one table line, without its line end.
void appendFolderLine(Text& out, int64_t number, TextView path);

struct FolderLineFields {
    TextView number;  // the text before the first "/"
    TextView path;    // the rest of the line
};
// False for a line without "/".
bool splitFolderLine(TextView line, FolderLineFields& out);

// A folder table as readers use it. A table read from a .prt written by
// this system (UTF-16LE with its mark) is the mapped file itself: the paths
// are views into it, nothing is decoded or copied, and copies of the table
// share it. Added lines live in a text block of the table's own.
class FolderTable {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    void clear();
    // Adds a line; a line without "/" is skipped (returns false).
    bool addLine(TextView line);
    void add(TextView number, TextView path);

    // The line of this number text, or npos. When two lines carry the same
    // number text the first one counts.
    size_t indexOf(TextView numberText) const;
    // The folder of this number text; false when the table has none.
    bool find(TextView numberText, TextView& path) const {
        const size_t i = indexOf(numberText);
        if (i == npos) return false;
        path = pathAt(i);
        return true;
    }

    // Lookups from several threads at once are safe once this ran (it makes
    // the map a table out of line order needs; one that is in order has none).
    void prepareLookups() const { indexOf(TextView()); }

    size_t size() const { return lines_.size(); }
    TextView numberAt(size_t i) const { return {base() + lines_[i].at, lines_[i].numberLength}; }
    TextView pathAt(size_t i) const {
        return {base() + lines_[i].at + lines_[i].numberLength + 1, lines_[i].pathLength};
    }

private:
    friend Status readFolderTable(const std::string& path, FolderTable& table);
    struct Line {
        uint64_t at = 0;  // the number's first unit; "/" and the path follow
        uint32_t numberLength = 0;
        uint32_t pathLength = 0;
    };
    const char16_t* base() const { return file_ ? fileText_ : owned_ ? owned_->data() : nullptr; }
    void addSpan(uint64_t at, TextView line);

    std::shared_ptr<const MappedFile> file_;
    const char16_t* fileText_ = nullptr;
    std::shared_ptr<Text> owned_;
    std::vector<Line> lines_;
    // Tables this system writes hold number k on line k: `indexOf` then needs
    // no map. Any other table gets the map on its first lookup.
    bool canonical_ = true;
    mutable std::unordered_map<TextView, size_t> byNumber_;
    mutable bool mapBuilt_ = false;
};

FolderTable folderTableFromLines(const Lines& lines);
// Reads a .prt: mapped when it is UTF-16LE with its mark, else decoded from
// any encoding the text reader takes.
Status readFolderTable(const std::string& path, FolderTable& table);

}  // namespace mrv
