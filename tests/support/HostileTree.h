#pragma once
// A folder tree with the names a real disk can hold: characters outside the
// BMP, bytes that are not UTF-8, combining marks, blanks at both ends, CR,
// LF, TAB, DEL, C1 controls, U+2028, CJK, a 255-byte name, quotes and
// backslashes, a folder whose name holds a line feed, a deep path, a
// dangling link and a FIFO; characters outside the BMP whose low surrogate
// looks like a kept byte; files and folders whose names differ only in
// case, with equal size and time.
#include <set>
#include <string>

namespace mrv::test {

// Builds the tree below `root` (ending with "/"); returns the full path bytes
// of every entry in it (files, folders, the link, the FIFO), folders without
// a closing "/".
std::set<std::string> makeHostileTree(const std::string& root);

// The entry names of the tree's top folder that are ordinary files, bytes.
extern const std::set<std::string> kHostileFileNames;

}  // namespace mrv::test
