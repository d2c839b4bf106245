// mrv watch: waits for disks to be plugged in and indexes the databases
// that ask for it ("Index when its disk is plugged in"), one `mrv index`
// process per database, never two of one database at once. The mount table
// wakes it (MountWatch.h); between mounts it sleeps. While the desktop
// program runs it indexes plugged-in disks itself, and this leaves them to it.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <string>

#include "Command.h"
#include "DatabaseArg.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ProgramLock.h"
#include "indexing/MountWatch.h"
#include "indexing/VolumeRecord.h"

namespace mrv::cli {
namespace {

volatile std::sig_atomic_t ending = 0;
void onEnd(int) { ending = 1; }

std::string clockText() {
    const std::time_t t = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
    return text;
}

// `mrv index RealName` with the same program folder, as a child.
pid_t startIndex(const Invocation& inv, const Text& realName) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    std::string self = "/proc/self/exe", home = inv.homeArg, name = toFsName(realName);
    std::string index = "index";
    std::string homeOption = "--home";
    std::vector<char*> argv{self.data()};
    if (!home.empty()) {
        argv.push_back(homeOption.data());
        argv.push_back(home.data());
    }
    argv.push_back(index.data());
    argv.push_back(name.data());
    argv.push_back(nullptr);
    ::execv(self.c_str(), argv.data());
    _exit(127);
}

int runWatch(Invocation& inv) {
    if (!inv.args.positional.empty()) return usageError("watch takes no arguments");
    MountWatch watch;
    if (!watch.ok()) return fileError("cannot watch the mount table: /proc/self/mountinfo cannot be opened");
    // SA_RESTART off, so a signal ends the wait at once.
    struct sigaction action {};
    action.sa_handler = onEnd;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    PluggedDisks plugged;
    std::map<pid_t, Text> running;  // child -> RealName
    std::set<Text> again;           // plugged in again while its run was under way
    bool saidDesktop = false;
    {
        Catalogue catalogue;
        if (!loadCatalogueReporting(inv.paths, catalogue)) return ExitFileError;
        (void)plugged.cameOnline(inv.paths, catalogue, MountTable::current());
    }
    std::fprintf(stderr, "mrv watch: waiting for disks to be plugged in (Ctrl-C ends)\n");
    std::fflush(stderr);
    const auto title = [](const Catalogue& c, const Text& realName) {
        const DatabaseEntry* e = c.entry(realName);
        return toUtf8(e ? e->NameDatabase : realName);
    };
    while (!ending) {
        // Woken by a mount, or each second to collect finished runs.
        const bool changed = watch.wait(running.empty() ? -1 : 1000);
        for (int status = 0;;) {
            const pid_t done = ::waitpid(-1, &status, WNOHANG);
            if (done <= 0) break;
            const auto it = running.find(done);
            if (it == running.end()) continue;
            const Text realName = it->second;
            running.erase(it);
            if (again.erase(realName)) running[startIndex(inv, realName)] = realName;
        }
        if (!changed || ending) continue;
        watch.acknowledge();
        Catalogue catalogue;
        if (!loadCatalogueReporting(inv.paths, catalogue)) continue;  // said; the next change tries again
        const MountTable mounts = MountTable::current();
        for (const Text& realName : plugged.cameOnline(inv.paths, catalogue, mounts)) {
            if (desktopProgramRunning(inv.paths)) {
                if (!saidDesktop)
                    std::fprintf(stderr, "mrv watch: the desktop program is running and indexes plugged-in disks "
                                         "itself; leaving them to it\n");
                saidDesktop = true;
                continue;
            }
            const DatabaseEntry* e = catalogue.entry(realName);
            const DiskState disk = diskState(inv.paths, realName, e ? e->Include : Text(), mounts);
            std::printf("%s\t%s\tdisk %s plugged in: indexing\n", clockText().c_str(), title(catalogue, realName).c_str(),
                        disk.name.empty() ? "(no name)" : disk.name.c_str());
            std::fflush(stdout);
            bool busy = false;
            for (const auto& [pid, name] : running) busy = busy || name == realName;
            if (busy) again.insert(realName);
            else running[startIndex(inv, realName)] = realName;
        }
    }
    // Ctrl-C reached the runs too (one process group); they finish their
    // database with what they found. SIGTERM is passed on.
    for (const auto& [pid, name] : running) ::kill(pid, SIGINT);
    for (const auto& [pid, name] : running) ::waitpid(pid, nullptr, 0);
    return ExitOk;
}

CommandRegistration watchCommand{[] {
    return Command{
        .name = "watch",
        .synopsis = "",
        .summary = "indexes a database when its disk is plugged in",
        .options = {},
        .details =
            "Runs until Ctrl-C or SIGTERM. When a disk is mounted and a database with \"Index when its disk\n"
            "is plugged in\" (mrv add/edit --index-when-plugged on) comes online, prints one line (time,\n"
            "title, the disk) and indexes it with \"mrv index\"; never two runs of one database at once.\n"
            "Disks already there when it starts are left as they are. While the desktop program runs, it\n"
            "does this itself, and watch leaves the disks to it. Shipped as the systemd user unit\n"
            "mrv-watch.service (disabled): systemctl --user enable --now mrv-watch.",
        .examples = {"mrv watch", "mrv watch >> ~/disks.log"},
        .run = runWatch};
}};

}  // namespace
}  // namespace mrv::cli
