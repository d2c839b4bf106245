#pragma once
// Shared by the mrv commands that take databases: loading the catalogue,
// resolving a DB argument (a RealName or a title), and the refusal while the
// desktop program runs on the same program folder.
#include <string>

#include "catalogue/Catalogue.h"
#include "catalogue/ProgramLock.h"
#include "core/AppPaths.h"

namespace mrv::cli {

// Loads the catalogue; with `unpack`, also unpacks the packed index files
// (what the desktop program does at start). Damage of the catalogue file and
// archives that could not be unpacked are printed on standard error as
// "mrv: ..." lines. False (after printing the reason) only when the file
// exists and cannot be read.
bool loadCatalogueReporting(const AppPaths& paths, Catalogue& catalogue, bool unpack = false);

// The row that a DB argument names: the row whose RealName equals it, else
// the one row whose title (trimmed) equals it. Returns -1 and sets `error` to
// a one-line message when none or several titles match, or when several rows
// share the RealName (a damaged catalogue).
int findDatabaseArg(const Catalogue& catalogue, const std::string& arg, std::string& error);

// Before a command changes the catalogue: a repairable Databases.ini is
// repaired (saying so), a damaged one refused. False after printing why.
bool prepareForChange(const AppPaths& paths, Catalogue& catalogue);

// Taken by a command that changes the catalogue or index files before it
// reads the catalogue: waits for another such mrv command (saying so once),
// then refuses while the desktop program holds this program folder. False
// (after printing why): the command stops with ExitFileError.
bool lockForChange(const AppPaths& paths, ProgramLock& lock);

}  // namespace mrv::cli
