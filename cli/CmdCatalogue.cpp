// mrv list | add | edit | delete: the catalogue of databases from a terminal.
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "Command.h"
#include "DatabaseArg.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/DatabaseOptions.h"
#include "core/MountTable.h"
#include "indexing/VolumeRecord.h"
#include "indexing/WalkTarget.h"

namespace mrv::cli {
namespace {

// Options with arity 1 take one value, shown in help as `values`; kNoSchedule gives neither and
// stands alone as a flag.
constexpr OptionSpec kTitle{.name = "--title", .arity = 1, .values = "TITLE", .help = "the title shown everywhere"};
constexpr OptionSpec kInclude{
    .name = "--include", .arity = 1, .values = "\"DIR;DIR;\"", .help = "the folders to index, each followed by \";\""};
constexpr OptionSpec kExclude{
    .name = "--exclude", .arity = 1, .values = "\"DIR;\"", .help = "folders to leave out, each followed by \";\""};
constexpr OptionSpec kEvery{
    .name = "--every", .arity = 1, .values = "N", .help = "index again every N units (a whole number of 1 or more)"};
constexpr OptionSpec kUnit{
    .name = "--unit", .arity = 1, .values = "UNIT", .help = "minute, hour, day or month (default hour)"};
constexpr OptionSpec kStart{
    .name = "--start", .arity = 1, .values = "\"YYYY-MM-DD HH:MM\"", .help = "when the schedule starts"};
constexpr OptionSpec kNoSchedule{.name = "--no-schedule", .help = "no scheduled runs"};
constexpr OptionSpec kFingerprints{
    .name = "--fingerprints", .arity = 1, .values = "on|off",
    .help = "fingerprint file contents when indexing (reads every byte; default off)"};
constexpr OptionSpec kIndexWhenPlugged{.name = "--index-when-plugged", .arity = 1, .values = "on|off",
                                       .help = "index the database when its disk is plugged in (default off)"};
// add and edit take the same options.
constexpr const OptionSpec* kDatabaseOptions[] = {&kTitle, &kInclude, &kExclude,     &kEvery,           &kUnit,
                                                  &kStart, &kNoSchedule, &kFingerprints, &kIndexWhenPlugged};

// The on|off options into `options`; false after printing the error.
bool applySwitches(const ParsedArgs& o, DatabaseOptions& options, int& exitCode) {
    // Each on|off option paired with the DatabaseOptions flag it sets, through a pointer to
    // member; a new switch needs an entry here and in givesSwitches.
    const struct {
        const OptionSpec* option;
        bool DatabaseOptions::*field;
    } switches[] = {{&kFingerprints, &DatabaseOptions::fingerprints},
                    {&kIndexWhenPlugged, &DatabaseOptions::indexWhenPlugged}};
    for (const auto& sw : switches) {
        if (!o.has(*sw.option)) continue;
        const std::string value = o.value(*sw.option);
        // The match is exact, so "On" or "1" is a usage error; the caller then returns at once and
        // the half-filled options are dropped.
        if (value != "on" && value != "off") {
            exitCode = usageError(std::string(sw.option->name) + " must be on or off, not \"" + value + "\"");
            return false;
        }
        options.*sw.field = value == "on";
    }
    return true;
}

// The options file is written only when one of these is given, so an edit without them leaves the
// stored switches as they are.
bool givesSwitches(const ParsedArgs& o) { return o.has(kFingerprints) || o.has(kIndexWhenPlugged); }

std::string dateTimeText(DateTime value) {
    CivilTime c = civilFromDateTime(value);
    char buf[32];
    // Zero-padded year to second: 19 characters, which fits the 32-byte buffer.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                  c.second);
    return buf;
}

// "YYYY-MM-DD HH:MM", also without the time or with seconds.
bool parseStart(const std::string& text, DateTime& out) {
    CivilTime c;
    int consumed = 0;
    // %n does not count toward n: date only gives n = 3 with consumed set after the day, a time
    // gives 5, seconds give 6; the space matches any run of blanks, and n = 4 (an hour without
    // minutes) is rejected.
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%n %2d:%2d%n:%2d%n", &c.year, &c.month, &c.day, &consumed,
                        &c.hour, &c.minute, &consumed, &c.second, &consumed);
    if (n != 3 && n != 5 && n != 6) return false;
    // consumed must reach the end of the text, so trailing characters such as "10:30x" make the
    // value invalid.
    if (static_cast<size_t>(consumed) != text.size()) return false;
    // The day is checked only against 1..31 here, not against the month.
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31 || c.hour < 0 || c.hour > 23 || c.minute < 0 ||
        c.minute > 59 || c.second < 0 || c.second > 59)
        return false;
    out = dateTimeFromCivil(c);
    return true;
}

// Tabs and line breaks inside a value would break the columns of `list`.
std::string cell(TextView text) {
    std::string s = toUtf8(text);
    for (char& ch : s)
        if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
    return s;
}

Text currentFolderText() {
    char buffer[PATH_MAX];
    // When getcwd fails (a deleted folder, a path longer than PATH_MAX), relative folders are
    // taken from "/".
    return ::getcwd(buffer, sizeof buffer) ? fromFsName(buffer) : Text(u"/");
}

Text homeFolderText() {
    const char* home = std::getenv("HOME");
    // An unset or empty HOME makes "~" mean the current folder.
    return home && *home ? fromFsName(home) : currentFolderText();
}

// Applies the options of add and edit on top of `s`; false after printing
// the error (into `exitCode`).
bool applyOptions(const ParsedArgs& o, DatabaseSettings& s, int& exitCode) {
    const bool every = o.has(kEvery), unit = o.has(kUnit), start = o.has(kStart);
    if (o.has(kTitle)) s.title = fromUtf8(o.value(kTitle));
    // Folders typed relative to here or to "~" are stored absolute: a later
    // run may start anywhere.
    if (o.has(kInclude))
        s.include = absoluteFolderList(fromUtf8(o.value(kInclude)), currentFolderText(), homeFolderText());
    if (o.has(kExclude))
        s.exclude = absoluteFolderList(fromUtf8(o.value(kExclude)), currentFolderText(), homeFolderText());
    // Any schedule option turns the schedule on, so editing an unscheduled database with --every
    // alone schedules it.
    if (every || unit || start) s.scheduled = true;
    // --no-schedule with any of the three is refused before anything is changed in `s`'s schedule
    // fields.
    if (o.has(kNoSchedule)) {
        if (every || unit || start) {
            exitCode = usageError("--no-schedule cannot go with --every, --unit or --start");
            return false;
        }
        s.scheduled = false;
    }
    if (every) s.every = fromUtf8(o.value(kEvery));
    if (unit) {
        // The position in this list is what is stored as timeEvery: minute 0, hour 1, day 2, month
        // 3.
        static const char* const units[] = {"minute", "hour", "day", "month"};
        int found = -1;
        for (int k = 0; k < 4; ++k)
            if (o.value(kUnit) == units[k]) found = k;
        if (found < 0) {
            exitCode = usageError("--unit must be minute, hour, day or month, not \"" + o.value(kUnit) + "\"");
            return false;
        }
        s.timeEvery = found;
    }
    if (start) {
        DateTime when = 0;
        if (!parseStart(o.value(kStart), when)) {
            exitCode = usageError("--start must be \"YYYY-MM-DD HH:MM\", not \"" + o.value(kStart) + "\"");
            return false;
        }
        // One parsed value sets both the start date and the start time.
        s.startDate = when;
        s.startTime = when;
    }
    int32_t interval = 0;
    // The merged settings are checked as a whole, so text kept as given, such as --every, is
    // validated only here.
    if (Status check = checkDatabaseSettings(s, interval); !check.ok()) {
        exitCode = usageError(check.message());
        return false;
    }
    return true;
}

int runList(Invocation& inv) {
    if (!inv.args.positional.empty()) return usageError("list takes no arguments");
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFileError;
    // The mount table is read once and shared by every row.
    const MountTable mounts = MountTable::current();
    for (int i = 0; i < catalogue.size(); ++i) {
        const DatabaseEntry& e = catalogue.at(i);
        const DiskState disk = diskState(inv.paths, e.RealName, e.Include, mounts);
        // Where the included folders are now: the typed ones unless their
        // disk moved; nothing when it is not there.
        Text now;
        // Offline databases print an empty "now" column; online ones list each included folder
        // followed by ";".
        if (disk.online)
            for (const WalkTarget& t : parseWalkLocation(e.Include)) now += disk.reach.places.now(t.folder) + u";";
        // Thirteen tab-separated columns; the position is 1-based, while catalogue rows count from
        // 0.
        std::printf("%d\t%s\t%s\t%s\t%s\t%d\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", i + 1, e.Active ? "True" : "False",
                    cell(e.NameDatabase).c_str(), cell(e.Include).c_str(), cell(e.Exclude).c_str(), e.TotalItems,
                    cell(e.SizeText).c_str(), cell(e.TimeIndex).c_str(), dateTimeText(e.LastUpdate).c_str(),
                    cell(e.RealName).c_str(), disk.online ? "online" : "offline", cell(now).c_str(),
                    cell(fromFsName(disk.name)).c_str());
    }
    return ExitOk;
}

int runAdd(Invocation& inv) {
    const ParsedArgs& o = inv.args;
    if (!o.positional.empty()) return usageError("add: unexpected argument \"" + o.positional.front() + "\"");
    if (!o.has(kTitle)) return usageError("add needs --title");
    if (!o.has(kInclude)) return usageError("add needs --include");
    DatabaseSettings s;
    // One clock reading serves as the default schedule start and as the time handed to
    // createDatabase.
    DateTime now = nowDateTime();
    s.startDate = now;
    s.startTime = now;
    int code = ExitOk;
    // All options are checked before the lock is taken, so a usage error never locks or reads the
    // catalogue.
    if (!applyOptions(o, s, code)) return code;
    DatabaseOptions options;
    if (!applySwitches(o, options, code)) return code;
    ProgramLock lock;
    // The lock lives until the function returns, covering the load, the preparation and the
    // change.
    if (!lockForChange(inv.paths, lock)) return ExitFileError;

    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue) || !prepareForChange(inv.paths, catalogue)) return ExitFileError;
    Text realName;
    if (Status st = createDatabase(inv.paths, catalogue, s, &realName, now); !st.ok()) return fileError(st.message());
    // The switches are written only after the database exists, since they are stored under its
    // RealName; if that fails, the database stays added.
    if (givesSwitches(o)) {
        if (Status st = writeDatabaseOptions(inv.paths, realName, options); !st.ok())
            return fileError(st.message() + "; the database was added with its options off (set them with mrv edit)");
    }
    // The new RealName goes alone to standard output, for scripts to capture.
    std::printf("%s\n", toUtf8(realName).c_str());
    return ExitOk;
}

int runEdit(Invocation& inv) {
    const ParsedArgs& o = inv.args;
    if (o.positional.size() != 1) return usageError("edit needs exactly one DB (a RealName or a title)");
    ProgramLock lock;
    if (!lockForChange(inv.paths, lock)) return ExitFileError;
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue) || !prepareForChange(inv.paths, catalogue)) return ExitFileError;
    std::string error;
    int row = findDatabaseArg(catalogue, o.positional.front(), error);
    if (row < 0) return usageError(error);
    const DatabaseEntry e = catalogue.at(row);
    // Settings start from the stored values, so any option not given keeps its current value;
    // every is turned back into text because applyOptions stores it as text.
    DatabaseSettings s{.title = e.NameDatabase,
                       .include = e.Include,
                       .exclude = e.Exclude,
                       .scheduled = e.ScheduledDB,
                       .every = numberText(e.Every),
                       .timeEvery = e.TimeEvery,
                       .startDate = e.StartDate,
                       .startTime = e.StartTime};
    int code = ExitOk;
    if (!applyOptions(o, s, code)) return code;
    // The stored switches are read first, so a switch not given keeps its value when the file is
    // written again.
    DatabaseOptions options = readDatabaseOptions(inv.paths, e.RealName);
    if (!applySwitches(o, options, code)) return code;
    // The catalogue is changed before the switches are written: if writing them fails, the new
    // settings stay.
    if (Status st = editDatabase(inv.paths, catalogue, nullptr, e.RealName, s); !st.ok())
        return fileError(st.message());
    if (givesSwitches(o)) {
        if (Status st = writeDatabaseOptions(inv.paths, e.RealName, options); !st.ok()) return fileError(st.message());
    }
    return ExitOk;
}

int runDelete(Invocation& inv) {
    if (inv.args.positional.size() != 1) return usageError("delete needs exactly one DB (a RealName or a title)");
    ProgramLock lock;
    if (!lockForChange(inv.paths, lock)) return ExitFileError;
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue) || !prepareForChange(inv.paths, catalogue)) return ExitFileError;
    std::string error;
    int row = findDatabaseArg(catalogue, inv.args.positional.front(), error);
    if (row < 0) return usageError(error);
    // The RealName is copied, so it stays valid while deleteDatabase works on the catalogue it
    // came from.
    Text realName = catalogue.at(row).RealName;
    if (Status st = deleteDatabase(inv.paths, catalogue, nullptr, realName); !st.ok())
        return fileError(st.message());
    return ExitOk;
}

// One text for add and edit, which take the same options.
constexpr const char* kFolderDetails =
    "Folders typed relative to the current folder or to \"~\" are stored as absolute paths. A folder\n"
    "may carry a level prefix: \"2>/data\" walks /data and one level below it, \"</data\" only /data.\n"
    "--fingerprints on: each index run reads every file once more (files unchanged since the last\n"
    "run keep their fingerprint unread), for \"mrv dupes --by content\" and \"mrv verify\". Both on|off\n"
    "options stay on this machine: exchange archives carry neither.";

// Each registration holds a lambda that builds the command's description; list takes no options
// and refuses any argument.
CommandRegistration listCommand{[] {
    return Command{.name = "list",
                   .synopsis = "",
                   .summary = "the databases, one tab-separated line each",
                   .options = {},
                   .details =
                       "Columns: position, checked (True/False), title, included folders, excluded "
                       "folders,\nitems, size of the packed index, time of the last index, last "
                       "update, RealName,\nonline or offline (offline: an included folder is "
                       "missing, or its disk seems unplugged),\nwhere the included folders are now (as "
                       "typed, or where their disk is mounted now;\nempty when offline), and the disk's "
                       "label or UUID.",
                   .examples = {"mrv list | cut -f3,6,11"},
                   .run = runList};
}};
CommandRegistration addCommand{[] {
    return Command{.name = "add",
                   .synopsis = "--title TITLE --include \"DIR;...\" [options]",
                   .summary = "adds a database; prints its RealName",
                   .options = {std::begin(kDatabaseOptions), std::end(kDatabaseOptions)},
                   .details = kFolderDetails,
                   .examples = {"mrv add --title Music --include \"~/Music;/media/ann/Archive/Music;\"",
                                "mrv add --title Home --include /home/ann --exclude \"/home/ann/.cache;\" "
                                "--every 12 --unit hour"},
                   .run = runAdd};
}};
CommandRegistration editCommand{[] {
    return Command{.name = "edit",
                   .synopsis = "DB [options]",
                   .summary = "changes a database's title, folders, schedule or options",
                   .options = {std::begin(kDatabaseOptions), std::end(kDatabaseOptions)},
                   .details = kFolderDetails,
                   .examples = {"mrv edit Music --exclude \"~/Music/Podcasts;\""},
                   .run = runEdit};
}};
CommandRegistration deleteCommand{[] {
    return Command{.name = "delete",
                   .synopsis = "DB",
                   .summary = "deletes a database and its index files",
                   .options = {},
                   .details = "",
                   .examples = {"mrv delete Music"},
                   .run = runDelete};
}};

}  // namespace
}  // namespace mrv::cli
