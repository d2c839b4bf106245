#pragma once
// A MountTree served read-only through FUSE 3 (the low-level interface):
// the catalogue as it was at its last index, under a folder, for any
// program to walk.
//
// Every node is an inode (the root 1, node n is n + 1) that never changes
// while the mount lives, so the kernel may keep names and attributes as long
// as it likes; folders are listed with readdirplus, which hands the kernel
// each subfolder's attributes with its name and spares it a lookup per
// folder. Files come with their name and kind alone until a program asks
// for a file's attributes (du, ls -l, a file manager): a walk of names
// (find) then costs the kernel no inode per file, and from that request on
// every listing hands over the files' attributes too.
// A file's content is read from where its disk holds it now, when its
// database's disk is plugged in; otherwise the read fails with EIO and one
// line on standard error says which disk to plug in.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/MountTree.h"
#include "core/AppPaths.h"
#include "core/Status.h"

namespace mrv::cli {

struct MountedDatabase {
    Text title, realName, include;
    Text disk{};                     // its disk as the last index saw it ("PHOTOS (ext4)"), or empty
    int64_t total = -1, free = -1;   // bytes of its disk at the last index; -1 unknown
};

// Mounts `tree` (one source per database, in the same order) at `folder`
// and serves it until Ctrl-C, SIGTERM, SIGHUP or `fusermount3 -u`; then
// unmounts. `ready` runs once the mount is in place.
Status serveMount(const AppPaths& paths, const MountTree& tree, const std::vector<MountedDatabase>& databases,
                  const std::string& folder, const std::function<void()>& ready);

}  // namespace mrv::cli
