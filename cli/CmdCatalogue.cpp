// mrv list | add | edit | delete: the catalogue of databases from a terminal.
#include <cstdio>
#include <optional>
#include <string>

#include "Command.h"
#include "DatabaseArg.h"
#include "catalogue/CatalogueFile.h"

namespace mrv::cli {
namespace {

std::string dateTimeText(DateTime value) {
    CivilTime c = civilFromDateTime(value);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                  c.second);
    return buf;
}

// "YYYY-MM-DD HH:MM", also without the time or with seconds.
bool parseStart(const std::string& text, DateTime& out) {
    CivilTime c;
    int consumed = 0;
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%n %2d:%2d%n:%2d%n", &c.year, &c.month, &c.day, &consumed,
                        &c.hour, &c.minute, &consumed, &c.second, &consumed);
    if (n != 3 && n != 5 && n != 6) return false;
    if (static_cast<size_t>(consumed) != text.size()) return false;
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

struct Options {
    std::optional<std::string> title, include, exclude, every, unit, start;
    bool noSchedule = false;
    std::vector<std::string> positional;
};

// Parses the options of add and edit; returns false after printing the error.
bool parseOptions(const std::vector<std::string>& args, Options& o, int& exitCode) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i], value;
        bool inlineValue = false;
        if (arg.starts_with("--")) {
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        auto take = [&](std::optional<std::string>& target) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) return false;
                value = args[++i];
            }
            target = value;
            return true;
        };
        bool ok = true;
        if (arg == "--title") ok = take(o.title);
        else if (arg == "--include") ok = take(o.include);
        else if (arg == "--exclude") ok = take(o.exclude);
        else if (arg == "--every") ok = take(o.every);
        else if (arg == "--unit") ok = take(o.unit);
        else if (arg == "--start") ok = take(o.start);
        else if (arg == "--no-schedule" && !inlineValue) o.noSchedule = true;
        else if (arg.starts_with("-") && arg.size() > 1) {
            exitCode = usageError("unknown option " + arg);
            return false;
        } else
            o.positional.push_back(arg);
        if (!ok) {
            exitCode = usageError(arg + " needs a value");
            return false;
        }
    }
    return true;
}

// Applies the options on top of `s`; false after printing the error.
bool applyOptions(const Options& o, DatabaseSettings& s, int& exitCode) {
    if (o.title) s.title = fromUtf8(*o.title);
    if (o.include) s.include = fromUtf8(*o.include);
    if (o.exclude) s.exclude = fromUtf8(*o.exclude);
    if (o.every || o.unit || o.start) s.scheduled = true;
    if (o.noSchedule) {
        if (o.every || o.unit || o.start) {
            exitCode = usageError("--no-schedule cannot go with --every, --unit or --start");
            return false;
        }
        s.scheduled = false;
    }
    if (o.every) s.every = fromUtf8(*o.every);
    if (o.unit) {
        static const char* const units[] = {"minute", "hour", "day", "month"};
        int found = -1;
        for (int k = 0; k < 4; ++k)
            if (*o.unit == units[k]) found = k;
        if (found < 0) {
            exitCode = usageError("--unit must be minute, hour, day or month, not \"" + *o.unit + "\"");
            return false;
        }
        s.timeEvery = found;
    }
    if (o.start) {
        DateTime start = 0;
        if (!parseStart(*o.start, start)) {
            exitCode = usageError("--start must be \"YYYY-MM-DD HH:MM\", not \"" + *o.start + "\"");
            return false;
        }
        s.startDate = start;
        s.startTime = start;
    }
    int32_t every = 0;
    if (Status check = checkDatabaseSettings(s, every); !check.ok()) {
        exitCode = usageError(check.message());
        return false;
    }
    return true;
}

int runList(Invocation& inv) {
    if (!inv.args.empty()) return usageError("list takes no arguments");
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFailure;
    for (int i = 0; i < catalogue.size(); ++i) {
        const DatabaseEntry& e = catalogue.at(i);
        std::printf("%d\t%s\t%s\t%s\t%s\t%d\t%s\t%s\t%s\t%s\n", i + 1, e.Active ? "True" : "False",
                    cell(e.NameDatabase).c_str(), cell(e.Include).c_str(), cell(e.Exclude).c_str(), e.TotalItems,
                    cell(e.SizeText).c_str(), cell(e.TimeIndex).c_str(), dateTimeText(e.LastUpdate).c_str(),
                    cell(e.RealName).c_str());
    }
    return ExitOk;
}

int runAdd(Invocation& inv) {
    Options o;
    int code = ExitOk;
    if (!parseOptions(inv.args, o, code)) return code;
    if (!o.positional.empty()) return usageError("unexpected argument \"" + o.positional.front() + "\"");
    if (!o.title) return usageError("add needs --title");
    if (!o.include) return usageError("add needs --include");
    DatabaseSettings s;
    DateTime now = nowDateTime();
    s.startDate = now;
    s.startTime = now;
    if (!applyOptions(o, s, code)) return code;
    ProgramLock lock;
    if (!lockForChange(inv.paths, lock)) return ExitFailure;

    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFailure;
    Text realName;
    if (Status st = createDatabase(inv.paths, catalogue, s, &realName, now); !st.ok()) return failure(st.message());
    std::printf("%s\n", toUtf8(realName).c_str());
    return ExitOk;
}

int runEdit(Invocation& inv) {
    Options o;
    int code = ExitOk;
    if (!parseOptions(inv.args, o, code)) return code;
    if (o.positional.size() != 1) return usageError("edit needs exactly one DB (a RealName or a title)");
    ProgramLock lock;
    if (!lockForChange(inv.paths, lock)) return ExitFailure;
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFailure;
    std::string error;
    int row = findDatabaseArg(catalogue, o.positional.front(), error);
    if (row < 0) return usageError(error);
    const DatabaseEntry e = catalogue.at(row);
    DatabaseSettings s{.title = e.NameDatabase,
                       .include = e.Include,
                       .exclude = e.Exclude,
                       .scheduled = e.ScheduledDB,
                       .every = numberText(e.Every),
                       .timeEvery = e.TimeEvery,
                       .startDate = e.StartDate,
                       .startTime = e.StartTime};
    if (!applyOptions(o, s, code)) return code;
    if (Status st = editDatabase(inv.paths, catalogue, nullptr, e.RealName, s); !st.ok())
        return failure(st.message());
    return ExitOk;
}

int runDelete(Invocation& inv) {
    if (inv.args.size() != 1 || inv.args.front().starts_with("--"))
        return usageError("delete needs exactly one DB (a RealName or a title)");
    ProgramLock lock;
    if (!lockForChange(inv.paths, lock)) return ExitFailure;
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFailure;
    std::string error;
    int row = findDatabaseArg(catalogue, inv.args.front(), error);
    if (row < 0) return usageError(error);
    Text realName = catalogue.at(row).RealName;
    if (Status st = deleteDatabase(inv.paths, catalogue, nullptr, realName); !st.ok())
        return failure(st.message());
    return ExitOk;
}

const char* const kOptions =
    "--title T --include \"A;B;\" [--exclude \"X;\"] [--every N --unit minute|hour|day|month "
    "--start \"YYYY-MM-DD HH:MM\" | --no-schedule]";

CommandRegistration listCommand{{"list", "list                    the databases, one tab-separated line each", runList}};
CommandRegistration addCommand{{"add", std::string("add ") + kOptions, runAdd}};
CommandRegistration editCommand{{"edit", "edit DB [options of add]", runEdit}};
CommandRegistration deleteCommand{{"delete", "delete DB               the database and its index files", runDelete}};

}  // namespace
}  // namespace mrv::cli
