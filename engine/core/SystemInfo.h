#pragma once
// Facts about the machine: the file size probe, volume labels, host name.
#include <cstdint>
#include <string>

#include "core/Text.h"

namespace mrv {

// Size of the entry at the path (file, folder or link itself); -1 when there
// is none. Folders report 0.
int64_t fileSizeProbe(const std::string& path);

// Label of the file system mounted where the path lies (the deepest mount
// point above it), empty when it has none or it cannot be found.
Text volumeLabel(const std::string& path);

// The host name, trimmed; empty when the query fails.
Text computerName();

// "( host ) " - how proposed database titles start.
Text defaultTitlePrefix();

}  // namespace mrv
