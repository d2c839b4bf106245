#pragma once
// Disks that are plugged in while the program runs.
//
// The kernel marks /proc/self/mountinfo with POLLPRI (and POLLERR) after
// every mount and unmount, so a poll on it sleeps until the table changes:
// no daemon, no timer, no CPU while nothing happens. `PluggedDisks` then
// tells which databases a change brought online.
#include <map>
#include <vector>

#include "core/AppPaths.h"
#include "core/MountTable.h"
#include "core/Text.h"

namespace mrv {

class Catalogue;

class MountWatch {
public:
    MountWatch();
    ~MountWatch();
    MountWatch(const MountWatch&) = delete;
    MountWatch& operator=(const MountWatch&) = delete;

    // False when the mount table cannot be watched (no /proc).
    bool ok() const { return fd_ >= 0; }
    // For an event loop: the descriptor to watch for "exceptional" events.
    int fd() const { return fd_; }
    // Waits up to `timeoutMs` (-1: without end) for a change; true when the
    // table changed. Interrupted by a signal: false.
    bool wait(int timeoutMs);
    // Takes note of the change, so that the next wait sleeps again.
    void acknowledge();

private:
    int fd_ = -1;
};

// Which databases with "Index when its disk is plugged in" came online with
// a change of the mount table: each once per plugging in (a disk whose
// partitions appear one after another starts its database once, when its
// folders are there).
class PluggedDisks {
public:
    // The first look only notes what is online: disks already there when the
    // watch starts are not indexed for it.
    std::vector<Text> cameOnline(const AppPaths& paths, const Catalogue& catalogue, const MountTable& mounts);

private:
    std::map<Text, bool> online_;  // by RealName, at the last look
    bool looked_ = false;
};

}  // namespace mrv
