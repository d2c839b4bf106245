#pragma once
// The walk's location text, parsed into target folders.
//
// The location is a list of folders separated by ";" (a database's Include,
// e.g. "/home/ann;/data/Music;"). Each item may carry a prefix:
//
//   "n>/data"    walk /data and n-1 levels of subfolders (maximum level n)
//   "a-b>/data"  list the entries of levels a to b only (the target is level 1)
//   ">/data"     subfolders on, levels unlimited (what no prefix means too)
//   "</data"     the entries of /data only, no subfolders
//
// A number that does not parse leaves that level at its default (0: no limit).
// The rest is made a full path (relative to the current folder; "." and ".."
// resolved by text, links not resolved) ending with "/". Items and folders
// compare exactly: Linux file systems are case-sensitive. A folder named twice
// is walked once, at the place of its first naming, with the prefix of its
// last.
#include <string>
#include <vector>

#include "core/Text.h"

namespace mrv {

struct WalkTarget {
    Text folder;            // full path ending with "/"
    bool subfolders = true;
    int minLevel = 0;       // entries are listed from this level on
    int maxLevel = 0;       // 0: no limit
    // Where the folder is walked when its disk is mounted at another place
    // now (DiskPlace.h), ending with "/"; empty: at `folder`. Entries are
    // still recorded under `folder`.
    Text walkFrom{};

    bool operator==(const WalkTarget&) const = default;
};

// `currentFolder` resolves relative items (empty: the process's current folder).
std::vector<WalkTarget> parseWalkLocation(TextView location, TextView currentFolder = {});

// "/a/./b/../c" -> "/a/c/": an absolute path made from `path` (relative to
// `base`), "." and ".." removed by text, doubled "/" collapsed, ending in "/".
Text fullFolderPath(TextView path, TextView base);

// A folder list as it is stored: items typed relative to the current folder
// or to the home folder ("~", "~/Music") made absolute, since they would
// otherwise resolve against whatever folder a later run starts in. A list
// of absolute folders comes back exactly as typed.
Text absoluteFolderList(TextView list, TextView currentFolder, TextView homeFolder);

// The items of a ";"-separated list, trimmed of codes 0-32, empty ones dropped.
std::vector<Text> splitFolderList(TextView list);

}  // namespace mrv
