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
#include <string>
#include <unordered_map>
#include <vector>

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

// A folder table as readers use it.
class FolderTable {
public:
    void clear();
    // Adds a line; a line without "/" is skipped (returns false).
    bool addLine(TextView line);
    void add(TextView number, TextView path);

    // The folder of this number text, or nullptr. When two lines carry the
    // same number text the first one counts.
    const Text* find(TextView numberText) const;

    size_t size() const { return numbers_.size(); }
    TextView numberAt(size_t i) const { return numbers_[i]; }
    const Text& pathAt(size_t i) const { return paths_[i]; }

private:
    // Tables this system writes hold number k on line k: `find` then needs no
    // map. Any other table gets the map on its first lookup by another name.
    bool canonical_ = true;
    std::vector<Text> numbers_;
    std::vector<Text> paths_;
    mutable std::unordered_map<Text, size_t> byNumber_;
    mutable bool mapBuilt_ = false;
};

FolderTable folderTableFromLines(const Lines& lines);
// Reads a .prt file (any encoding the text reader takes; the mark decides).
Status readFolderTable(const std::string& path, FolderTable& table);

}  // namespace mrv
