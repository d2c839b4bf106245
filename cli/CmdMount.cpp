// mrv mount: a catalogue as a read-only folder (FUSE), so any program - a
// file manager, du, ncdu, tree, find - can look at a disk that is on the
// shelf as if it were plugged in.
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CatalogueIndex.h"
#include "Command.h"
#include "DatabaseArg.h"
#include "FuseServer.h"
#include "analysis/MountTree.h"
#include "indexing/VolumeRecord.h"

namespace mrv::cli {
namespace {

// runMount compares this with the statfs type of DIR: a match means DIR is already a FUSE mount,
// and the command stops before it loads the catalogue.
constexpr long kFuseMagic = 0x65735546;  // statfs's f_type of every FUSE mount

// With --all, runMount takes DIR as its only positional argument and opens every row of the
// catalogue. A database whose index fails to open is left out with a line on standard error
// instead of ending the command.
constexpr OptionSpec kAll{.name = "--all", .help = "every database of the catalogue, each in a folder named by its title"};

// What the mount shows of each database: its index and its disk as the last
// index saw it.
struct Opened {
    DatabaseEntry entry;
    // The index is held through a pointer so it keeps its address while the vector of Opened
    // grows. The mount tree later keeps the raw pointers from index.get().
    std::unique_ptr<IndexContents> index = std::make_unique<IndexContents>();
};

// Sums size and free space over the distinct disks of the database's volume record, and names the
// disk after the first volume that has a label.
MountedDatabase describe(const AppPaths& paths, const DatabaseEntry& entry) {
    MountedDatabase db{.title = entry.NameDatabase, .realName = entry.RealName, .include = entry.Include};
    std::vector<std::string> counted;  // a disk that holds two included folders counts once
    for (const FolderVolume& v : readVolumeRecord(volumeRecordPath(paths, entry.RealName))) {
        // The key is the UUID, or the folder itself when the UUID is empty, so two folders without
        // a UUID count as two disks.
        const std::string disk = v.uuid.empty() ? toUtf8(v.folder) : v.uuid;
        if (std::find(counted.begin(), counted.end(), disk) != counted.end()) continue;
        counted.push_back(disk);
        // A negative value means unknown. The first known value starts the sum from 0, so a total
        // stays negative only when no disk reported one. For example, totals -1, 500 and 300 give
        // 0+500, then 800.
        if (v.total >= 0) db.total = (db.total < 0 ? 0 : db.total) + v.total;
        if (v.free >= 0) db.free = (db.free < 0 ? 0 : db.free) + v.free;
        // For example, label "PHOTOS2" with type "ext4" gives "PHOTOS2 (ext4)". Later volumes
        // never replace a name once it is set.
        if (db.disk.empty() && !v.label.empty()) db.disk = fromUtf8(v.label + " (" + v.type + ")");
    }
    return db;
}

// The folder names of --all, each database's as the window names its own.
std::vector<Text> folderNames(const std::vector<Opened>& opened) {
    std::vector<Text> names;
    for (const Opened& o : opened) {
        const Text& title = o.entry.NameDatabase;
        int same = 0;
        // The count includes the entry itself, so same > 1 means the title repeats. For example,
        // two databases titled "Archive" both pass true to mountFolderName.
        for (const Opened& other : opened) same += other.entry.NameDatabase == title;
        names.push_back(mountFolderName(title, o.entry.RealName, same > 1));
    }
    return names;
}

// Checks the arguments and DIR before anything is loaded. It then opens the indexes, builds one
// tree over them and serves it until it is unmounted.
int runMount(Invocation& inv) {
    const ParsedArgs& o = inv.args;
    const bool all = o.has(kAll);
    // DIR is always the last positional argument. Without --all, the first positional argument
    // names the database.
    if (o.positional.size() != (all ? 1u : 2u))
        return usageError("usage: mrv mount DB DIR, or mrv mount --all DIR");
    const std::string folder = o.positional.back();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return usageError(folder + " is no folder: make an empty folder to mount the catalogue at");
    // A second mount would hide the first, whose process then serves nothing
    // anyone can reach.
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) == 0 && fs.f_type == kFuseMagic)
        return usageError(folder + " is a mount already: unmount it first (fusermount3 -u " + folder + ")");

    // Taken before the catalogue loads, so the printed time covers loading the indexes and
    // building the tree.
    const auto started = std::chrono::steady_clock::now();
    Catalogue catalogue;
    if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFileError;
    std::vector<int> rows;
    if (all) {
        for (int row = 0; row < catalogue.size(); ++row) rows.push_back(row);
    } else {
        std::string error;
        const int row = findDatabaseArg(catalogue, o.positional[0], error);
        if (row < 0) return usageError(error);
        rows.push_back(row);
    }
    std::vector<Opened> opened;
    for (int row : rows) {
        Opened& d = opened.emplace_back();
        d.entry = catalogue.at(row);
        const Status s = IndexContents::openCurrent(inv.paths, d.entry.RealName, *d.index);
        // A true Status means the index opened.
        if (s) continue;
        if (!all) return fileError("database \"" + toUtf8(d.entry.NameDatabase) + "\": " + s.message());
        // One database without an index does not keep the others from view.
        std::fprintf(stderr, "mrv: database \"%s\" left out: %s\n", toUtf8(d.entry.NameDatabase).c_str(),
                     s.message().c_str());
        // This drops the entry emplaced just above, so opened holds only databases with an index.
        opened.pop_back();
    }
    // This is reached only with --all, when the catalogue is empty or every index failed to open.
    if (opened.empty()) return fileError("no database of the catalogue has an index to mount");

    std::vector<MountTree::Source> sources;
    std::vector<MountedDatabase> databases;
    // The names come from the opened databases alone, so a left-out database never makes a title
    // count as repeated.
    const std::vector<Text> names = folderNames(opened);
    for (size_t i = 0; i < opened.size(); ++i) {
        sources.push_back({.index = opened[i].index.get(),
                           .name = names[i],
                           .topWallSeconds = wallClockSeconds(opened[i].entry.LastUpdate)});
        databases.push_back(describe(inv.paths, opened[i].entry));
    }
    // The tree points into the indexes owned by opened, which outlives it in this function.
    const MountTree tree(std::move(sources));
    const std::string what = all ? std::to_string(opened.size()) + " databases"
                                 : quotedUtf8(opened[0].entry.NameDatabase);
    // The lambda captures by reference. It can use what, tree, folder and started because
    // serveMount is called within this scope. A failed Status from serveMount becomes a file
    // error.
    const Status s = serveMount(inv.paths, tree, databases, folder, [&] {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::fprintf(stderr,
                     "mrv: %s (%zu entries) mounted at %s in %.2f s; Ctrl-C or \"fusermount3 -u %s\" unmounts it\n",
                     what.c_str(), tree.size() - 1, folder.c_str(), seconds, folder.c_str());
        std::fflush(stderr);
    });
    if (!s) return fileError(s.message());
    return ExitOk;
}

CommandRegistration mountCommand{[] {
    return Command{
        .name = "mount",
        .synopsis = "DB DIR | --all DIR",
        .summary = "shows a catalogue as a read-only folder, as the disk held it at its last index",
        .options = {&kAll},
        .details =
            "Mounts the catalogue at DIR (an existing folder) with FUSE and stays in the foreground until\n"
            "Ctrl-C, SIGTERM or \"fusermount3 -u DIR\". Every entry of the last index shows with its name,\n"
            "size and date; the index keeps no link kind, so a link shows as a file of its recorded size.\n"
            "Folders hold 0 bytes of their own, so \"du --apparent-size\" gives what the index holds; df\n"
            "shows the disk's size and free space at the last index. Reading a file reads it from its disk\n"
            "when the disk is plugged in, and fails (EIO, with a line on standard error naming the disk)\n"
            "when it is not. Nothing is ever written. With --all, DIR holds one folder per database, named\n"
            "by its title, or \"Title (RealName)\" where titles repeat or hold \"/\" (shown as U+2215).",
        .examples = {"mkdir -p ~/archive && timeout 10 mrv mount Archive ~/archive & sleep 1; du -sh --apparent-size "
                     "~/archive; fusermount3 -u ~/archive",
                     "mkdir -p ~/disks && timeout 10 mrv mount --all ~/disks & sleep 1; ls ~/disks; fusermount3 -u "
                     "~/disks"},
        .run = runMount};
}};

}  // namespace
}  // namespace mrv::cli
