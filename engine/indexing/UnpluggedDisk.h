#pragma once
// Which disk to plug in for a database's files: what a search from the
// desktop says of a file on a disk that is not there now.
#include <optional>
#include <string>

#include "core/AppPaths.h"
#include "core/MountTable.h"
#include "core/Text.h"

namespace mrv {

// Nothing when the database's included folders are there as indexed (or
// there but unreadable: the disk is in, its files may still open). Else the
// disk's name as its last index run recorded it: its label, else its UUID,
// else the folder that is missing. UTF-8.
std::optional<std::string> unpluggedDiskName(const AppPaths& paths, TextView realName, TextView include,
                                             const MountTable& mounts);

}  // namespace mrv
