/*
 * Loads Databases.ini into the Catalogue and makes each change to it: create, edit, delete, index
 * finish, import, and the first-run file. A writer checks its input and calls readForWriting,
 * which runs prepareCatalogueForWriting and reads the current lines. It finds its entry by
 * RealName with findEntryFirstLine, rewrites only the lines it owns through the CatalogueLayout
 * helpers and writes the file. The catalogue row, and the chooser where one is passed, change only
 * after writeTextLines succeeds. Dates pass through DOS packing before they reach a row, so the
 * row matches what a later load produces.
 */
#include "catalogue/CatalogueFile.h"

#include <sys/stat.h>

#include "catalogue/CatalogueRepair.h"
#include "catalogue/IndexFilePaths.h"
#include "catalogue/RealName.h"
#include "core/Format.h"
#include "core/SystemInfo.h"
#include "core/TextFile.h"

namespace mrv {

namespace {

// Dates go to the file as DOS numbers (two-second steps); the row holds the
// value read back from that number, so it equals what the next start loads.
DateTime asStored(DateTime value) { return unpackDosDateTime(packDosDateTime(value)); }

// Zero and negative sizes give "0" instead of going through sizeText; the parser applies the same
// rule, so a finished row and a reloaded row show the same text.
Text storedSizeText(int64_t bytes) { return bytes > 0 ? sizeText(bytes) : Text(u"0"); }

// Anything at the path counts: a folder named Databases.ini is reported as
// unreadable rather than taken for a missing catalogue.
bool pathExists(const std::string& path) {
    struct stat st;
    // Success of stat means something is at the path; any failure of stat makes the path count as
    // absent.
    return ::stat(path.c_str(), &st) == 0;
}

std::string nameText(TextView realName) { return quotedUtf8(realName); }

// Reads the file as it is on disk for a writer, repaired first where that
// loses nothing and refused where it is damaged (CatalogueRepair.h). `exists`
// tells a missing file (a writer may start one) from an unreadable one (a
// writer must stop).
Status readForWriting(const AppPaths& paths, Catalogue& catalogue, const std::string& path, Lines& lines,
                      bool& exists) {
    lines.clear();
    // This runs before the file is read, so a refusal from it stops the writer before any line is
    // read or written.
    if (Status s = prepareCatalogueForWriting(paths, catalogue); !s) return s;
    exists = pathExists(path);
    // A missing file yields no lines and success. create and import then start a new header
    // because the line count is below kCatalogueHeaderLines; edit, delete and finish find no entry
    // and stop with entryNotFound.
    if (!exists) return Status::success();
    std::string bytes;
    Status s = readFileBytes(path, bytes);
    if (!s.ok()) return Status::failure(s.message() + "; the catalogue was not changed");
    lines = decodeTextLines(bytes);
    return Status::success();
}

Status entryNotFound(const std::string& path, TextView realName) {
    return Status::failure("the database " + nameText(realName) + " is not in " + path +
                           "; nothing was changed (restart the program to reload the catalogue)");
}

Status rowNotFound(TextView realName) {
    return Status::failure("no database with the RealName " + nameText(realName) +
                           " is in the catalogue; nothing was changed");
}

// A RealName that is not yet taken by a catalogue row or by index files left
// in the databases folder (a new database must not adopt stray files).
Text freshRealName(const AppPaths& paths, const Catalogue& catalogue) {
    std::vector<Text> taken = catalogue.realNames();
    for (;;) {
        // newRealName avoids only the names in `taken`. A candidate that already has a packed
        // file, entry list or folder table is added to `taken` and another is drawn; the loop
        // returns the first candidate with none of the three files.
        Text name = newRealName(taken);
        if (!fileExists(packedFilePath(paths, name)) && !fileExists(entryListPath(paths, name)) &&
            !fileExists(folderTablePath(paths, name)))
            return name;
        taken.push_back(name);
    }
}

}  // namespace

std::string catalogueFilePath(const AppPaths& paths) { return paths.databases + "Databases.ini"; }

std::string CatalogueLoadReport::text() const {
    // Problems come first, then unpack failures, each ending with a newline; an empty report gives
    // an empty string.
    std::string out;
    for (const std::string& p : problems) out += p + "\n";
    for (const std::string& p : unpackFailures) out += p + "\n";
    return out;
}

Status loadCatalogue(const AppPaths& paths, Catalogue& catalogue, CatalogueLoadReport& report) {
    const std::string path = catalogueFilePath(paths);
    // A missing file is not an error: the catalogue is emptied and the call succeeds, which is how
    // a first run starts with no rows.
    if (!pathExists(path)) {
        catalogue.clear();
        return Status::success();
    }
    std::string bytes;
    Status s = readFileBytes(path, bytes);
    if (!s.ok()) {
        catalogue.clear();
        return Status::failure(s.message() + "; the catalogue is shown empty");
    }
    // The checks on the opening bytes only add a note for the user; in every case the bytes go
    // unchanged to decodeTextLines.
    auto startsWith = [&](std::string_view mark) { return std::string_view(bytes).starts_with(mark); };
    if (startsWith("\xEF\xBB\xBF"))
        report.problems.push_back(path + ": the file is in UTF-8, not UTF-16; it was read, and the next change "
                                         "writes it as UTF-16");
    else if (startsWith("\xFE\xFF"))
        report.problems.push_back(path + ": the file is in UTF-16 big-endian; it was read, and the next change "
                                         "writes it little-endian");
    else if (!startsWith("\xFF\xFE") && !bytes.empty())
        report.problems.push_back(path + ": the file has no byte order mark and was read as Windows-1252; the "
                                         "next change writes it as UTF-16");
    ParsedCatalogue parsed = parseCatalogueLines(decodeTextLines(bytes), path);
    for (std::string& p : parsed.problems) report.problems.push_back(std::move(p));
    // Parse problems are kept in the report while the rows that could be read still load;
    // replaceAll announces a reset to the observers.
    catalogue.replaceAll(std::move(parsed.entries));
    return Status::success();
}

Status readDataBases(const AppPaths& paths, Catalogue& catalogue, CatalogueLoadReport& report) {
    Status s = loadCatalogue(paths, catalogue, report);
    // Unpacking runs even after a failed load, on whatever rows the catalogue then holds (none
    // once it was cleared). Its failures go to unpackFailures, and only the load status is
    // returned.
    unpackIndexFiles(paths, catalogue, report.unpackFailures);
    return s;
}

Status checkDatabaseSettings(const DatabaseSettings& settings, int32_t& every) {
    if (trimmed(settings.title).empty()) return Status::failure("the database title is empty");
    if (trimmed(settings.include).empty()) return Status::failure("the list of included folders is empty");
    // A zero or negative interval would make the schedule advance forever.
    if (!parseInt32(trimmed(settings.every), every) || every < 1)
        return Status::failure("\"Every\" must be a whole number of 1 or more, not \"" +
                               toUtf8(settings.every) + "\"");
    // Stored units outside EveryMinute..EveryMonth are read as hours by the parser, but new
    // settings with such a unit are refused here.
    if (settings.timeEvery < EveryMinute || settings.timeEvery > EveryMonth)
        return Status::failure("the schedule unit must be minute, hour, day or month");
    return Status::success();
}

Status createDatabase(const AppPaths& paths, Catalogue& catalogue, const DatabaseSettings& settings,
                      Text* realName, DateTime now) {
    int32_t every = 0;
    if (Status s = checkDatabaseSettings(settings, every); !s.ok()) return s;
    const std::string path = catalogueFilePath(paths);
    Lines lines;
    bool exists = false;
    // The settings are checked before the file is read, so invalid settings never reach the file
    // or the catalogue.
    if (Status s = readForWriting(paths, catalogue, path, lines, exists); !s.ok()) return s;

    DatabaseEntry e;
    e.Active = true;
    e.NameDatabase = trimmed(settings.title);
    e.Include = trimmed(settings.include);
    e.Exclude = trimmed(settings.exclude);
    e.LastUpdate = asStored(now);
    e.UpdateDB = true;
    e.ScheduledDB = settings.scheduled;
    e.Every = every;
    e.TimeEvery = settings.timeEvery;
    e.StartDate = asStored(settings.startDate);
    e.StartTime = asStored(settings.startTime);
    e.RealName = freshRealName(paths, catalogue);

    const int64_t count = catalogue.size() + 1;
    if (lines.size() < static_cast<size_t>(kCatalogueHeaderLines))
        lines = catalogueHeader(count);
    else
        lines[1] = countLine(count);
    Lines block = entryLines(e);
    lines.insert(lines.end(), block.begin(), block.end());
    if (Status s = writeTextLines(path, lines); !s.ok()) return s;

    // This point is reached only after a successful write; on failure the catalogue is unchanged
    // and realName is not set.
    if (realName) *realName = e.RealName;
    catalogue.append(std::move(e));
    return Status::success();
}

Status editDatabase(const AppPaths& paths, Catalogue& catalogue, DatabaseChooser* chooser, TextView name,
                    const DatabaseSettings& settings) {
    const Text realName(name);  // the caller's view may point into the row that changes
    int32_t every = 0;
    if (Status s = checkDatabaseSettings(settings, every); !s.ok()) return s;
    // The name is checked first against the catalogue and then against the file. A row that is in
    // memory but not in the file stops with entryNotFound before anything is written.
    if (!catalogue.contains(realName)) return rowNotFound(realName);
    const std::string path = catalogueFilePath(paths);
    Lines lines;
    bool exists = false;
    if (Status s = readForWriting(paths, catalogue, path, lines, exists); !s.ok()) return s;
    const int first = findEntryFirstLine(lines, realName);
    if (first < 0) return entryNotFound(path, realName);

    // The copy starts from the current row, so the fields the edit does not set (TotalItems,
    // SizeDatabase, TimeIndex, LastUpdate, RealName) keep their values in both the file and the
    // row.
    DatabaseEntry changed = *catalogue.entry(realName);
    changed.Active = true;
    changed.NameDatabase = trimmed(settings.title);
    changed.Include = trimmed(settings.include);
    changed.Exclude = trimmed(settings.exclude);
    changed.UpdateDB = false;
    changed.ScheduledDB = settings.scheduled;
    changed.Every = every;
    changed.TimeEvery = settings.timeEvery;
    changed.StartDate = asStored(settings.startDate);
    changed.StartTime = asStored(settings.startTime);
    // Only these ten field lines are rewritten in place; the entry's other lines are left as they
    // are in the file.
    for (CatalogueField f : {CatalogueField::Active, CatalogueField::NameDatabase, CatalogueField::Include,
                             CatalogueField::Exclude, CatalogueField::UpdateDB, CatalogueField::ScheduledDB,
                             CatalogueField::Every, CatalogueField::TimeEvery, CatalogueField::StartDate,
                             CatalogueField::StartTime})
        updateFieldLine(lines, first, f, fieldValueText(changed, f));
    if (Status s = writeTextLines(path, lines); !s.ok()) return s;

    catalogue.update(realName, [&](DatabaseEntry& e) { e = changed; });
    if (chooser) {
        // Chooser rows are matched by RealName, not by catalogue position; each match gets the new
        // title and the unchanged item count.
        for (int row = 0; row < chooser->size(); ++row)
            if (chooser->at(row).RealName == realName)
                chooser->setTitleAndItems(row, changed.NameDatabase, changed.TotalItems);
    }
    return Status::success();
}

Status deleteDatabase(const AppPaths& paths, Catalogue& catalogue, DatabaseChooser* chooser, TextView name) {
    const Text realName(name);  // the caller's view may point into the row that goes away
    if (!catalogue.contains(realName)) return rowNotFound(realName);
    const std::string path = catalogueFilePath(paths);
    Lines lines;
    bool exists = false;
    if (Status s = readForWriting(paths, catalogue, path, lines, exists); !s.ok()) return s;
    const int first = findEntryFirstLine(lines, realName);
    if (first < 0) return entryNotFound(path, realName);

    // The 15 field lines, and the line after them when it is the empty
    // separator: in a damaged file it may be the next entry's first line.
    size_t end = static_cast<size_t>(first + kEntryFieldLines);
    if (end < lines.size() && lines[end].empty()) ++end;
    lines.erase(lines.begin() + first, lines.begin() + static_cast<std::ptrdiff_t>(end));

    int64_t oldCount = 0;
    if (!parseInt64(lineValue(lines[1]), oldCount)) oldCount = catalogue.size();
    Text label = lines[1].size() >= static_cast<size_t>(kLabelWidth) ? lines[1].substr(0, kLabelWidth)
                                                                      : Text(kCountLabel);
    lines[1] = label + numberText(oldCount > 0 ? oldCount - 1 : 0);
    if (Status s = writeTextLines(path, lines); !s.ok()) return s;

    // The index files are deleted only after the new file is written, so a failed write keeps them
    // along with the row.
    removeIndexFiles(paths, realName);
    catalogue.remove(realName);
    if (chooser) chooser->remove(realName);
    return Status::success();
}

DatabaseEntry firstRunDefaultEntry(TextView title, TextView include, DateTime now, Text realName) {
    DatabaseEntry e;
    e.Active = true;
    e.NameDatabase = trimmed(title);
    e.Include = trimmed(include);
    e.LastUpdate = asStored(now);
    e.UpdateDB = false;
    e.ScheduledDB = true;
    e.Every = 12;  // re-indexed twice a day
    e.TimeEvery = EveryHour;
    e.StartDate = asStored(now);
    e.StartTime = asStored(now);
    e.RealName = std::move(realName);
    return e;
}

Text firstRunDefaultTitle(const std::vector<Text>& volumeLabels) {
    // The title is the prefix followed by each label, joined with " - ": labels {"C", ""} give
    // prefix + "C - Noname Drive", and no labels give the prefix alone.
    Text title = defaultTitlePrefix();
    for (size_t i = 0; i < volumeLabels.size(); ++i) {
        if (i) title += u" - ";
        title += volumeLabels[i].empty() ? Text(u"Noname Drive") : volumeLabels[i];
    }
    return title;
}

Status writeFirstRunDefault(const AppPaths& paths, Catalogue& catalogue, TextView title, TextView include,
                            Text* realName, DateTime now) {
    // Unlike the other writers, this one does not read the file first: any existing Databases.ini
    // is replaced by a count of 1 and this entry, and replaceAll drops every other row.
    DatabaseEntry e = firstRunDefaultEntry(title, include, now, freshRealName(paths, catalogue));
    Lines lines = catalogueHeader(1);
    Lines block = entryLines(e);
    lines.insert(lines.end(), block.begin(), block.end());
    if (Status s = writeTextLines(catalogueFilePath(paths), lines); !s.ok()) return s;
    if (realName) *realName = e.RealName;
    std::vector<DatabaseEntry> rows;
    rows.push_back(std::move(e));
    catalogue.replaceAll(std::move(rows));
    return Status::success();
}

Status finishIndexEntry(const AppPaths& paths, Catalogue& catalogue, TextView name, const IndexFinish& values) {
    const Text realName(name);  // the caller's view may point into the row that changes
    if (!catalogue.contains(realName)) return rowNotFound(realName);
    const std::string path = catalogueFilePath(paths);
    Lines lines;
    bool exists = false;
    if (Status s = readForWriting(paths, catalogue, path, lines, exists); !s.ok()) return s;
    const int first = findEntryFirstLine(lines, realName);
    if (first < 0) return entryNotFound(path, realName);

    // Only the six index-result fields change, and SizeText is derived by the same rule as on
    // load, so the row equals what a reload of the file would give.
    DatabaseEntry changed = *catalogue.entry(realName);
    changed.TotalItems = values.totalItems;
    changed.SizeDatabase = values.sizeDatabase;
    changed.SizeText = storedSizeText(values.sizeDatabase);
    changed.TimeIndex = values.timeIndex;
    changed.LastUpdate = asStored(values.lastUpdate);
    changed.StartDate = asStored(values.startDate);
    changed.StartTime = asStored(values.startTime);
    for (CatalogueField f : {CatalogueField::TotalItems, CatalogueField::SizeDatabase, CatalogueField::TimeIndex,
                             CatalogueField::LastUpdate, CatalogueField::StartDate, CatalogueField::StartTime})
        updateFieldLine(lines, first, f, fieldValueText(changed, f));
    if (Status s = writeTextLines(path, lines); !s.ok()) return s;

    catalogue.update(realName, [&](DatabaseEntry& e) { e = changed; });
    return Status::success();
}

Status appendImportedEntries(const AppPaths& paths, Catalogue& catalogue, const Lines& imported,
                             int64_t newTotal, std::vector<std::string>* problems) {
    // The import is parsed before the target file is read, so a malformed import returns with
    // nothing written and without running prepareCatalogueForWriting. Its problems are copied to
    // `problems` even when it is refused.
    ParsedCatalogue parsed = parseCatalogueLines(imported, "the imported catalogue");
    if (problems) problems->insert(problems->end(), parsed.problems.begin(), parsed.problems.end());
    if (parsed.malformed)
        return Status::failure(parsed.problems.front() + "; nothing was imported");
    const std::string path = catalogueFilePath(paths);
    Lines lines;
    bool exists = false;
    if (Status s = readForWriting(paths, catalogue, path, lines, exists); !s.ok()) return s;
    // The count line takes newTotal as the caller gives it, rather than a count of the rows.
    if (lines.size() < static_cast<size_t>(kCatalogueHeaderLines))
        lines = catalogueHeader(newTotal);
    else
        lines[1] = countLine(newTotal);
    // The imported lines after the header are appended as they are, not rendered again from the
    // parsed entries: the file gets the import's own text and the catalogue gets the parsed rows.
    if (imported.size() > static_cast<size_t>(kCatalogueHeaderLines))
        lines.insert(lines.end(), imported.begin() + kCatalogueHeaderLines, imported.end());
    if (Status s = writeTextLines(path, lines); !s.ok()) return s;
    catalogue.append(std::move(parsed.entries));
    return Status::success();
}

Lines catalogueExportText(const std::vector<DatabaseEntry>& entries) {
    Lines lines = catalogueHeader(static_cast<int64_t>(entries.size()));
    // Each entry is taken by value, so setting Active changes only the exported copy and not the
    // caller's rows.
    for (DatabaseEntry e : entries) {
        e.Active = true;  // an exported database arrives selected for indexing
        Lines block = entryLines(e);
        lines.insert(lines.end(), block.begin(), block.end());
    }
    return lines;
}

}  // namespace mrv
