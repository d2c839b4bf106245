#pragma once
// The options of one database that the catalogue file has no field for,
// kept in <RealName>.dbo beside its index files: the catalogue file is a
// fixed block of fifteen lines that other installations read byte for byte,
// so new options cannot go there.
//
// <RealName>.dbo, UTF-16LE with the mark FF FE, every line ending CR LF:
//   line 1   "Morvane options 1"
//   line 2+  "name=value"; values "1" (on) and "0" (off). Known names:
//              IndexWhenPlugged  index the database when its disk is mounted
//              Fingerprints      record a content fingerprint of each file
//            Names this version does not know are kept as they are when the
//            file is written again (a newer version may have added them).
// A missing file, a file of another first line and lines that do not parse
// leave the options at their defaults (all off). Written crash-safely;
// removed with the database; exchange archives do not carry it (both
// options are about the disks and the time of this machine).
#include <string>
#include <utility>
#include <vector>

#include "core/AppPaths.h"
#include "core/Status.h"
#include "core/Text.h"

namespace mrv {

struct DatabaseOptions {
    bool indexWhenPlugged = false;
    bool fingerprints = false;
    std::vector<std::pair<Text, Text>> unknown{};  // kept for the next write

    bool operator==(const DatabaseOptions&) const = default;
};

std::string databaseOptionsPath(const AppPaths& paths, TextView realName);  // <RealName>.dbo

DatabaseOptions readDatabaseOptions(const std::string& path);
Status writeDatabaseOptions(const std::string& path, const DatabaseOptions& options);

// The same for a database by its RealName (defaults for an unsafe one).
DatabaseOptions readDatabaseOptions(const AppPaths& paths, TextView realName);
Status writeDatabaseOptions(const AppPaths& paths, TextView realName, const DatabaseOptions& options);

}  // namespace mrv
