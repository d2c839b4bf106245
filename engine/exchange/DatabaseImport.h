#pragma once
// Import of an exchange archive (layout in ExportMRV.h): its databases join
// the catalogue, their index files go into databases/ with a freshly packed
// .dbp each.
//
// The steps, and what keeps the user's data safe at each:
//  1. Check the entry names: a name with a folder part ("/" or "\"), ".." or
//     an absolute path refuses the archive; nothing is ever written outside
//     $tmp.
//  2. Refuse an archive that would not fit: its entries' declared sizes
//     beyond the free space of $tmp's disk, or an absurd ratio of unpacked
//     to packed size (over 1000:1 past 1 GiB). Empty $tmp and unpack the
//     archive into it, each entry streamed to disk, so files of an earlier
//     failed import never travel with this one and memory stays small. The
//     bytes inflated are counted: an entry that runs past its declared size
//     is refused at once (the checks above rest on those sizes), and each
//     must come to its size and CRC-32. A .dbp the archive carries passes
//     the same checks before it is unpacked.
//  3. Check the catalogue text before anything is installed: it is there,
//     its structure and numbers parse, it holds the entries it announces
//     (the count comes from the text, not from the number of archive
//     entries), every RealName is a proper one and appears once, and every
//     database's .dbt and .prt is in the archive (or in a .dbp the archive
//     carries). A failed check refuses the archive with a message naming the
//     problem, and the catalogue and databases/ stay exactly as they were.
//  4. An imported RealName that a database of the catalogue already has is
//     given a new RealName (its files and catalogue line follow), so the
//     existing database keeps its index files; the report says so.
//  5. Pack <RealName>.dbp afresh for every imported database, move the
//     three files of each into databases/, and only then write the catalogue
//     (atomically): appended to the existing file, or, without one, the
//     archive's catalogue becomes the catalogue file. Only the files of the
//     imported databases are installed; anything else in the archive is
//     left out.
//  6. Remove $tmp, also after a failure.
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/DatabaseChooser.h"
#include "core/AppPaths.h"
#include "core/Status.h"

namespace mrv {

struct ImportReport {
    int64_t fileEntries = 0;        // F: file entries of the archive
    std::vector<Text> realNames;    // of the imported databases, in archive order
    bool installedAsCatalogue = false;  // there was no catalogue file before
    // Messages for the user about what the import did beyond the plain case
    // (databases given a new RealName), UTF-8.
    std::vector<std::string> notes;
    // Set when the failure lies in the archive itself (not a ZIP archive,
    // damaged, or a catalogue text that does not hold together), as opposed
    // to a failure of this machine (a disk that cannot be written).
    bool badArchive = false;
};

// Imports the archive. On success the catalogue holds the new rows at its end
// (or was loaded from the new catalogue file when there was none) and the
// chooser a checked row for each new database with a packed size above 0 (or
// was filled anew). Main thread; no index run or search may be active.
Status importDatabases(const AppPaths& paths, const std::string& archivePath, Catalogue& catalogue,
                       DatabaseChooser* chooser, ImportReport& report);

// Removes $tmp when an import was killed there (no import holds its lock);
// called when either program starts.
void removeAbandonedImport(const AppPaths& paths);

}  // namespace mrv
