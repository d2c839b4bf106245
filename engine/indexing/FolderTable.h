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
//
// The lines of a mapped table are found on first need only: a folder is
// looked up in the text itself, by its number, as long as few lookups came
// (a selective search asks for a few hundred folders of tens of thousands).
// Tables this system writes hold their numbers in rising order; where the
// text answers nothing for sure (a number out of order, a line it cannot
// read, a folder not there), the lines are found and the answer comes from
// them. Every const member may be called from several threads at once.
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
    bool find(TextView numberText, TextView& path) const;
    bool contains(TextView numberText) const {
        TextView path;
        return find(numberText, path);
    }

    size_t size() const { return lines().size(); }
    // Whether the lines are found already (a table read again keeps them).
    bool linesFound() const;
    TextView numberAt(size_t i) const {
        const Line& l = lines()[i];
        return {base() + l.at, l.numberLength};
    }
    TextView pathAt(size_t i) const {
        const Line& l = lines()[i];
        return {base() + l.at + l.numberLength + 1, l.pathLength};
    }

private:
    friend Status readFolderTable(const std::string& path, FolderTable& table);
    struct Line {
        uint64_t at = 0;  // the number's first unit; "/" and the path follow
        uint32_t numberLength = 0;
        uint32_t pathLength = 0;
    };
    struct Body;
    static void addSpan(std::vector<Line>& lines, bool& canonical, const char16_t* base, uint64_t at,
                        TextView line);
    const std::vector<Line>& lines() const;
    const char16_t* base() const;
    Body& ownBody();

    std::shared_ptr<Body> body_;
};

FolderTable folderTableFromLines(const Lines& lines);
// Reads a .prt: mapped when it is UTF-16LE with its mark, else decoded from
// any encoding the text reader takes. A mapped table read lately is given
// again, with the lines found in it, while its file is the same file.
Status readFolderTable(const std::string& path, FolderTable& table);

}  // namespace mrv
