#pragma once
// Where a file the user names for output really goes. A crash-safe write
// renames a finished temporary file over the name, and a rename replaces
// whatever the name is: a symbolic link would become a file of its own, and
// a device or FIFO (as root even /dev/full) would be replaced by a regular
// file. So a link is followed to its target, which is written in its place
// (the temporary file beside the target, so the rename stays atomic), and
// anything that is not a regular file or a new name is refused.
#include <string>

#include "core/Status.h"

namespace mrv {

// `target` becomes `path` with every symbolic link on its last part
// followed (a link may lead to a name that does not exist yet). Fails, with
// a message naming `path` and what it is, for a folder, a device, a FIFO or
// a socket, a loop of links, or a name that cannot be looked at.
Status resolveWriteTarget(const std::string& path, std::string& target);

}  // namespace mrv
