/*
 * Reads and writes a database's .dbo options file. The kKnown table pairs each option name with a
 * bool member of DatabaseOptions and drives both reading and writing, so an option needs only its
 * field and one table entry. Lines under names not in the table are carried through unknown and
 * written back after the known ones.
 */
#include "catalogue/DatabaseOptions.h"

#include "catalogue/IndexFilePaths.h"
#include "core/TextFile.h"

namespace mrv {
namespace {

constexpr TextView kHeader = u"Morvane options 1";

struct Known {
    TextView name;
    bool DatabaseOptions::*field;
};
constexpr Known kKnown[] = {
    {u"IndexWhenPlugged", &DatabaseOptions::indexWhenPlugged},
    {u"Fingerprints", &DatabaseOptions::fingerprints},
};

}  // namespace

std::string databaseOptionsPath(const AppPaths& paths, TextView realName) {
    return paths.databases + toFsName(realName) + ".dbo";
}

DatabaseOptions readDatabaseOptions(const std::string& path) {
    DatabaseOptions out;
    Lines lines;
    // Any of these failing, including a first line that differs in any character, yields all
    // defaults.
    if (!fileExists(path) || !readTextLines(path, lines) || lines.empty() || lines[0] != kHeader) return out;
    for (size_t i = 1; i < lines.size(); ++i) {
        const TextView line = lines[i];
        const size_t eq = line.find(u'=');
        // Split at the first '=', so a value may itself contain '='; lines with no name are
        // dropped and vanish on the next write.
        if (eq == TextView::npos || eq == 0) continue;
        const TextView name = line.substr(0, eq), value = line.substr(eq + 1);
        bool known = false;
        for (const Known& k : kKnown) {
            if (name != k.name) continue;
            known = true;
            // A known name with any other value, e.g. "Fingerprints=yes", leaves the default and
            // is not kept, so it is written back as "=0"; with a repeated name the last valid line
            // wins.
            if (value == u"1" || value == u"0") out.*k.field = value == u"1";
        }
        if (!known) out.unknown.emplace_back(Text(name), Text(value));
    }
    return out;
}

Status writeDatabaseOptions(const std::string& path, const DatabaseOptions& options) {
    Lines lines{Text(kHeader)};
    for (const Known& k : kKnown) lines.push_back(Text(k.name) + (options.*k.field ? u"=1" : u"=0"));
    for (const auto& [name, value] : options.unknown) lines.push_back(name + u"=" + value);
    return writeTextLines(path, lines);
}

DatabaseOptions readDatabaseOptions(const AppPaths& paths, TextView realName) {
    // An unsafe RealName reads as defaults and writes as a failure, so no path is ever built from
    // it.
    if (!isSafeFileStem(realName)) return {};
    return readDatabaseOptions(databaseOptionsPath(paths, realName));
}

Status writeDatabaseOptions(const AppPaths& paths, TextView realName, const DatabaseOptions& options) {
    if (!isSafeFileStem(realName)) return Status::failure("the database has no usable file name");
    return writeDatabaseOptions(databaseOptionsPath(paths, realName), options);
}

}  // namespace mrv
