#pragma once
// Moving found files and folders to the desktop's trash, laid out as
// freedesktop.org's desktops share it, by the path's bytes: a name that is not
// UTF-8, or holds a line feed, goes to the trash under its own name.
//
// A file on the disk of the user's data folder goes to the home trash
// ($XDG_DATA_HOME/Trash, by default ~/.local/share/Trash); a file on another
// disk to that disk's own trash at its mount point, $topdir/.Trash/$uid when
// the administrator made $topdir/.Trash (a folder with the sticky bit, no
// link), else $topdir/.Trash-$uid. Each trashed entry is files/<name> with
// info/<name>.trashinfo beside it:
//   [Trash Info]
//   Path=<the original path, percent-encoded; relative to $topdir there>
//   DeletionDate=<local time, YYYY-MM-DDThh:mm:ss>
// The info file is made first, exclusively, which reserves the name (a name
// already in the trash gets ".2", ".3", ... appended); the entry is then
// renamed into files/, and the info file removed again if that fails.
// Nothing is ever copied: an entry that cannot be renamed into a trash of its
// own disk stays where it is.
#include <string>

#include "core/Status.h"

namespace mrv {

struct TrashPlaces {
    std::string dataHome;  // $XDG_DATA_HOME, or $HOME/.local/share
    unsigned uid = 0;
    // The user's: from the environment and getuid().
    static TrashPlaces current();
};

// `path`: full path bytes of a file, link or folder (a closing "/" is ignored).
Status moveToTrash(const std::string& path, const TrashPlaces& places = TrashPlaces::current());

}  // namespace mrv
