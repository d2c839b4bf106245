#pragma once
// Loading Databases.ini into the catalogue, and every writer of it. Each
// writer reads the file, changes only its own lines, replaces the file
// atomically (temporary file, flush, rename), and only then changes the
// catalogue (and the chooser) the same way: a failed write leaves both the
// old file and the working copy as they were. Main thread only.
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueLayout.h"
#include "catalogue/DatabaseChooser.h"
#include "core/AppPaths.h"
#include "core/Status.h"

namespace mrv {

std::string catalogueFilePath(const AppPaths& paths);  // databases/Databases.ini

// What a load found wrong. A damaged file still loads the rows that could be
// read; the host shows `problems` once (the settings must still be read, so
// start-up goes on) and nothing is written back unless the user changes
// something.
struct CatalogueLoadReport {
    std::vector<std::string> problems;        // damage of Databases.ini
    std::vector<std::string> unpackFailures;  // packed index files skipped
    bool clean() const { return problems.empty() && unpackFailures.empty(); }
    // All messages, one per line.
    std::string text() const;
};

// Replaces the catalogue's rows with the file's entries (none when the file
// does not exist). Fails only when the file exists and cannot be read; the
// catalogue is then left empty.
Status loadCatalogue(const AppPaths& paths, Catalogue& catalogue, CatalogueLoadReport& report);

// Start-up: loadCatalogue, then unpack every database's packed index file.
Status readDataBases(const AppPaths& paths, Catalogue& catalogue, CatalogueLoadReport& report);

// What the create and edit dialogs (and `mrv add` / `mrv edit`) set.
struct DatabaseSettings {
    Text title;           // trimmed when stored; must not be empty
    Text include;         // trimmed when stored; must not be empty
    Text exclude;         // the exclude lines joined, trimmed when stored
    bool scheduled = false;
    Text every = u"12";   // as typed: must be a whole number of 1 or more
    int32_t timeEvery = EveryHour;
    DateTime startDate = 0;  // date part used
    DateTime startTime = 0;  // time-of-day part used
};

// Checks the settings before anything is written; `every` gets the number.
Status checkDatabaseSettings(const DatabaseSettings& settings, int32_t& every);

// Create: appends a new entry (Active, UpdateDB true, 0 items, LastUpdate =
// now, a fresh RealName) to the file and the catalogue. The file is started
// with its header when missing. `realName` receives the new name.
Status createDatabase(const AppPaths& paths, Catalogue& catalogue, const DatabaseSettings& settings,
                      Text* realName = nullptr, DateTime now = nowDateTime());

// Edit: field update of Active (True), title, include, exclude, UpdateDB
// (False), the schedule and the start; items, size, time, LastUpdate and
// RealName stay. Chooser rows of this RealName get the new title.
Status editDatabase(const AppPaths& paths, Catalogue& catalogue, DatabaseChooser* chooser,
                    TextView realName, const DatabaseSettings& settings);

// Delete: removes the entry's 16 lines, lowers the count by one, deletes the
// three index files, and removes the catalogue row and its chooser rows.
Status deleteDatabase(const AppPaths& paths, Catalogue& catalogue, DatabaseChooser* chooser,
                      TextView realName);

// The first-run default entry: Active, ScheduledDB every 12 hours from now,
// UpdateDB false, an empty exclude list.
DatabaseEntry firstRunDefaultEntry(TextView title, TextView include, DateTime now, Text realName);
// Its title: the default title prefix and the volume labels joined with
// " - ", "Noname Drive" standing for an empty one.
Text firstRunDefaultTitle(const std::vector<Text>& volumeLabels);
// Writes Databases.ini anew (count 1, this one entry) and makes it the only
// catalogue row. `realName` receives the new name.
Status writeFirstRunDefault(const AppPaths& paths, Catalogue& catalogue, TextView title,
                            TextView include, Text* realName = nullptr, DateTime now = nowDateTime());

// Index finish: the values an index run leaves in its database's entry.
struct IndexFinish {
    int32_t totalItems = 0;
    int64_t sizeDatabase = 0;  // bytes of the packed file
    Text timeIndex;            // duration text, packing included
    DateTime lastUpdate = 0;   // last write of the entry list
    DateTime startDate = 0;    // the advanced schedule
    DateTime startTime = 0;
};
// Field update of TotalItems, SizeDatabase, TimeIndex, LastUpdate, StartDate
// and StartTime; the catalogue row gets the same values (dates as stored, to
// two seconds) and the size text of sizeDatabase. The chooser is brought in
// line separately (ManagerItemsNextGrid02).
Status finishIndexEntry(const AppPaths& paths, Catalogue& catalogue, TextView realName,
                        const IndexFinish& values);

// Import: line 2 of the file becomes "NumberDatabases:" + newTotal and the
// imported catalogue text's lines from line 4 on are appended; its entries
// are appended to the catalogue as rows (the chooser is the caller's). What
// is wrong with the imported text goes to `problems`; a malformed text (count
// and entries disagree, cut off, numbers that do not parse) is refused whole,
// before anything is written. The file is started with a header when missing.
Status appendImportedEntries(const AppPaths& paths, Catalogue& catalogue, const Lines& imported,
                             int64_t newTotal, std::vector<std::string>* problems = nullptr);

// Export: the catalogue text of an exchange archive: lines 1 to 3 with the
// number of entries, then every entry whole, with Active "True".
Lines catalogueExportText(const std::vector<DatabaseEntry>& entries);

}  // namespace mrv
