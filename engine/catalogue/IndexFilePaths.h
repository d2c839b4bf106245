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
// The packed index of the run before the last, kept so the changes between
// the two can be listed: <RealName>.previous.dbp, the same archive as a
// .dbp. The catalogue, exchange archives and start-up never look at it.
std::string previousPackedFilePath(const AppPaths& paths, TextView realName);
// The two names an index run's last step passes through, so that a kill at
// any moment keeps both generations (IndexFileWriter.h): the new pack, whole,
// before it replaces the .dbp (<RealName>.next.dbp), and the pack it
// replaces on its way to .previous.dbp (<RealName>.replaced.dbp).
std::string nextPackedFilePath(const AppPaths& paths, TextView realName);
std::string replacedPackedFilePath(const AppPaths& paths, TextView realName);
// Where the generation before the current one is now: the replaced pack
// when a run was killed after its new pack went in place but before the old
// one was renamed to .previous.dbp, else .previous.dbp.
std::string previousGenerationPath(const AppPaths& paths, TextView realName);
// The copy of the entry list's names that selective searches read (made
// again whenever missing): <cache>/names/<RealName>.names.
std::string nameCachePath(const AppPaths& paths, TextView realName);
// Which files the pair and its pack were when the pair was last found to
// hold exactly what the pack holds (UnpackedIndex.h):
// <cache>/pairs/<RealName>.pair.
std::string pairRecordPath(const AppPaths& paths, TextView realName);

// A RealName read from a file is used as a file name only when it is not
// empty and holds no "/" or NUL, so a damaged catalogue cannot name a file
// outside the databases folder.
bool isSafeFileStem(TextView realName);

// Close: deletes the unpacked pair (.dbt, then .prt) of every database, in
// row order, where present. The packed files stay.
void removeUnpackedIndexFiles(const AppPaths& paths, const Catalogue& catalogue);

// Deletes the three index files of one database, each only if present, its
// previous generation, its volume record and the temporary files a killed
// run of it left.
void removeIndexFiles(const AppPaths& paths, TextView realName);

// Start: brings the unpacked pair of every row in line with its pack
// (UnpackedIndex.h): a pair that already matches is kept, any other is
// unpacked again. One message per damaged database goes to `failures`.
void unpackIndexFiles(const AppPaths& paths, const Catalogue& catalogue,
                      std::vector<std::string>& failures);

}  // namespace mrv
