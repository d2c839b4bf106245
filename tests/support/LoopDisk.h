#pragma once
// A real disk for tests: a file system image (ext4 or vfat) on a loop device,
// mounted where the test says and moved as a user's disk is. Needs root and
// loop devices; `unavailable()` says why a test must skip (and under CI, where
// both are there, a skip is a failure). Everything is unmounted and detached
// when the object goes.
#include <cstdlib>
#include <string>
#include <vector>

namespace mrv::test {

class LoopDisk {
public:
    // Makes an image of `megabytes` in `image` with the file system `type`
    // ("ext4" or "vfat"), its label and, for ext4, its UUID, and attaches it.
    LoopDisk(const std::string& image, const std::string& type, int megabytes, const std::string& label,
             const std::string& uuid = {});
    ~LoopDisk();
    LoopDisk(const LoopDisk&) = delete;
    LoopDisk& operator=(const LoopDisk&) = delete;

    // Empty when the disk is attached; else why not.
    const std::string& unavailable() const { return problem_; }
    const std::string& device() const { return device_; }

    // Mounts it at `folder` (made when missing); false with the reason in
    // `unavailable()`.
    bool mount(const std::string& folder);
    bool unmount();  // from wherever it is mounted

private:
    std::string device_, mountedAt_, problem_;
};

// Why real disks cannot be used here ("" when they can): not root, or no loop
// devices, or no mkfs for `type`.
std::string loopDisksUnavailable(const std::string& type);
// Whether the running kernel lacks the file system `type` (a kernel built
// without vfat, and without modules to load): the device is missing, which
// no package set-up can mend.
bool kernelLacks(const std::string& type);

}  // namespace mrv::test

// Skips the test where the machine lacks what real disks need, but fails it
// under CI, which has them (unless the kernel itself lacks the file system).
#define MRV_REQUIRE_LOOP_DISKS(type)                                                      \
    do {                                                                                  \
        if (::mrv::test::kernelLacks(type))                                               \
            GTEST_SKIP() << "this kernel has no " << (type) << " file system (see /proc/filesystems)"; \
        if (const std::string why = ::mrv::test::loopDisksUnavailable(type); !why.empty()) { \
            if (std::getenv("CI")) FAIL() << "CI must have real disks: " << why;          \
            GTEST_SKIP() << "no real disks here: " << why;                                \
        }                                                                                 \
    } while (false)
