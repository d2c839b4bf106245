#pragma once
// The exchange archive (".exp") that carries databases to another
// installation.
//
// Layout: a ZIP archive, every entry under its bare file name, Deflate level
// 1, no encryption, no Zip64. Entries in this order:
//   for each exported database, in catalogue order:
//     <RealName>.dbt   byte copy of the entry list in databases/
//     <RealName>.prt   byte copy of the folder table
//   Databases.ini      the catalogue text of the exported databases
// The packed <RealName>.dbp is not included (the import packs afresh).
//
// The catalogue text has the layout of databases/Databases.ini (UTF-16LE with
// FF FE, CR LF after every line): ";Databases - NOT EDIT", "NumberDatabases:"
// + n, an empty line, then 16 lines per database as stored in the catalogue,
// except that "Active:" is always "True" and "SizeDatabase:" holds the size in
// bytes of the database's packed file at export time (0 when it has none).
#include <atomic>
#include <string>
#include <vector>

#include "catalogue/DatabaseEntry.h"
#include "core/AppPaths.h"
#include "core/Status.h"
#include "core/TextFile.h"

namespace mrv {

inline constexpr const char* kExchangeCatalogueEntry = "Databases.ini";

// The catalogue text of the archive for these databases (packed-file sizes
// read from databases/).
Lines exchangeCatalogueText(const AppPaths& paths, const std::vector<DatabaseEntry>& databases);

// ExportMRV: writes the archive at archivePath, replacing any file there;
// through a symbolic link, its target. Refused when the name is a folder, a
// device, a FIFO or a socket (WriteTarget.h).
// A database whose .dbt and .prt are not in databases/ (the program removes
// its working copies at close) is taken from its packed .dbp. Refused, with a
// message naming the database, when none is given, when one is given twice,
// or when a database has neither its pair nor a packed file holding it.
// The archive is built under a temporary name and renamed at the end, so a
// failed export leaves no partial archive and an earlier file of that name
// as it was. When `stop` turns true (the process was asked to end) the
// export ends soon, as a failure, and leaves none of its temporary files.
Status exportDatabases(const AppPaths& paths, const std::vector<DatabaseEntry>& databases,
                       const std::string& archivePath, const std::atomic<bool>* stop = nullptr);

}  // namespace mrv
