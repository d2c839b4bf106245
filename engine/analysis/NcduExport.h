#pragma once
// A catalogue written as ncdu's JSON export (what `ncdu -o FILE` writes and
// `ncdu -f FILE` and gdu read), so the disk-usage tools people use open a
// disk that is on the shelf:
//
//   [1,2,{"progname":"mrv","progver":"1.0","timestamp":1700000000},
//   [{"name":"/media/ann/PHOTOS","asize":0,"dsize":0,"mtime":1690000000},
//   {"name":"a.jpg","asize":300,"dsize":300,"mtime":1690000000},
//   [{"name":"2024","asize":0,"dsize":0,"mtime":1690000000},
//   ...]]]
//
// A folder is an array: its own object, then its entries (files as objects,
// folders as arrays). The top folder's name is its full path, every other
// name one part. Names are the file system's bytes, as ncdu writes them:
// '"', '\', control bytes and DEL escaped, everything else (bytes that are not
// UTF-8 included) as it is. The index keeps the apparent size only, so
// "dsize" repeats "asize"; folders hold 0 of their own, as the index does.
// Dates are UTC seconds, turned from the index's wall-clock dates.
#include <cstdint>
#include <string>

#include "analysis/MountTree.h"
#include "core/Status.h"

namespace mrv {

// `topName` names the tree's root (a path, or a title); `version` and `now`
// (UTC seconds) fill the header. Written crash-safe: a failed export leaves
// `path` as it was.
Status writeNcduExport(const MountTree& tree, TextView topName, const std::string& path, const std::string& version,
                       int64_t now);

// One name as a JSON string of ncdu's kind (the quotes included), appended.
void appendNcduName(std::string& out, std::string_view bytes);

}  // namespace mrv
