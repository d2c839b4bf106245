/*
 * Builds a filesystem image for tests and attaches it as a loop device. It checks root access and
 * the needed tools, makes the image with truncate, formats it with mkfs, and attaches it with
 * losetup. The first failure is kept in problem_, and later steps are skipped. mount and unmount
 * move the device in and out of a folder; the destructor unmounts it, then detaches it.
 */
#include "support/LoopDisk.h"

#include <sys/mount.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/Process.h"

namespace mrv::test {
namespace {

// Drops the trailing newline that losetup --show prints, so "/dev/loop3\n" becomes "/dev/loop3".
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Maps a type to its mkfs program under /sbin, so "ext4" becomes "/sbin/mkfs.ext4".
std::string mkfsFor(const std::string& type) { return type == "vfat" ? "/sbin/mkfs.vfat" : "/sbin/mkfs." + type; }

}  // namespace

bool kernelLacks(const std::string& type) {
    std::ifstream in("/proc/filesystems");
    if (!in) return false;  // cannot tell: let the mount say
    for (std::string line; std::getline(in, line);) {
        // Lines look like "nodev\tname" or "\tname"; the name is the text after the last tab.
        const size_t tab = line.find_last_of('\t');
        if (line.substr(tab == std::string::npos ? 0 : tab + 1) == type) return false;
    }
    // Not there yet, but a module may bring it at the first mount.
    struct utsname u {};
    // Reports the type as lacking only when it is unlisted and there is no module folder for the
    // running kernel (or uname fails).
    return ::uname(&u) != 0 || !std::filesystem::exists(std::string("/lib/modules/") + u.release);
}

// Returns an empty string when loop disks can be made, otherwise the first reason found among
// root, loop-control and the mkfs program.
std::string loopDisksUnavailable(const std::string& type) {
    if (::geteuid() != 0) return "loop devices need root";
    if (::access("/dev/loop-control", R_OK | W_OK) != 0) return "/dev/loop-control is missing";
    if (::access(mkfsFor(type).c_str(), X_OK) != 0) return mkfsFor(type) + " is missing";
    return {};
}

LoopDisk::LoopDisk(const std::string& image, const std::string& type, int megabytes, const std::string& label,
                   const std::string& uuid) {
    // An early return leaves device_ empty, so mount then returns false and the destructor
    // detaches nothing.
    if (problem_ = loopDisksUnavailable(type); !problem_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(image).parent_path(), ec);
    ProcessResult r = runProcess("/usr/bin/truncate", {"-s", std::to_string(megabytes) + "M", image});
    std::vector<std::string> mkfs;
    // mkfs.vfat takes its label with -n and no UUID; other types get a quiet, forced format, with
    // a random UUID unless one is given.
    if (type == "vfat") mkfs = {"-n", label, image};
    else mkfs = {"-q", "-F", "-L", label, "-U", uuid.empty() ? "random" : uuid, image};
    // Each step runs only if the previous one succeeded, so r ends holding the first failure's
    // error output.
    if (r.exit == 0) r = runProcess(mkfsFor(type), mkfs);
    if (r.exit == 0) r = runProcess("/sbin/losetup", {"--find", "--show", image});
    if (r.exit != 0) {
        problem_ = "cannot make the disk " + image + ": " + r.err;
        return;
    }
    device_ = trimmed(r.out);
}

LoopDisk::~LoopDisk() {
    unmount();
    if (!device_.empty()) runProcess("/sbin/losetup", {"--detach", device_});
}

// A failed mount replaces problem_ with the mount error, which callers print after a false result.
bool LoopDisk::mount(const std::string& folder) {
    if (device_.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const ProcessResult r = runProcess("/bin/mount", {device_, folder});
    if (r.exit != 0) {
        problem_ = "cannot mount " + device_ + " at " + folder + ": " + r.err;
        return false;
    }
    mountedAt_ = folder;
    return true;
}

bool LoopDisk::unmount() {
    // With nothing mounted, there is nothing to do, and that counts as success.
    if (mountedAt_.empty()) return true;
    // A lazy detach is tried when a plain unmount fails. mountedAt_ is cleared either way, so the
    // destructor does not try again.
    const bool done = ::umount2(mountedAt_.c_str(), 0) == 0 || ::umount2(mountedAt_.c_str(), MNT_DETACH) == 0;
    mountedAt_.clear();
    return done;
}

}  // namespace mrv::test
