#pragma once
// Where a database's index files live: the databases folder, the RealName and
// ".dbt" (entry list), ".prt" (folder table) or ".dbp" (packed pair).
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "core/AppPaths.h"
#include "core/Status.h"

namespace mrv {

std::string entryListPath(const AppPaths& paths, TextView realName);    // <RealName>.dbt
std::string folderTablePath(const AppPaths& paths, TextView realName);  // <RealName>.prt
std::string packedFilePath(const AppPaths& paths, TextView realName);   // <RealName>.dbp

// A RealName read from a file is used as a file name only when it is not
// empty and holds no "/" or NUL, so a damaged catalogue cannot name a file
// outside the databases folder.
bool isSafeFileStem(TextView realName);

// Close: deletes the unpacked pair (.dbt, then .prt) of every database, in
// row order, where present. The packed files stay.
void removeUnpackedIndexFiles(const AppPaths& paths, const Catalogue& catalogue);

// Deletes the three index files of one database, each only if present.
void removeIndexFiles(const AppPaths& paths, TextView realName);

// Start: unpacks <RealName>.dbp of every row into the databases folder,
// replacing files of the same name. An archive that cannot be unpacked is
// skipped; one message per such archive goes to `failures`.
void unpackIndexFiles(const AppPaths& paths, const Catalogue& catalogue,
                      std::vector<std::string>& failures);

}  // namespace mrv
