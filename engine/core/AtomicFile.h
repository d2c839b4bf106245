#pragma once
// Crash-safe replacement of a file: the bytes go to a temporary file beside
// the target ("<target>.tmp" and six digits, so the rename stays on one file
// system and is atomic), and only a complete file is renamed over the target.
// Until then the target is untouched, whatever happens: a kill, a full disk,
// a write error.
//
// The temporary file is locked (flock) for as long as it is open, so
// removeLeftoverFiles (Leftovers.h) can tell a file a running process still
// writes from one a killed process left behind.
#include <string>
#include <string_view>

#include "core/Status.h"

namespace mrv {

// The reason for an errno in a user's words: "the disk is full" for ENOSPC,
// and so on; strerror for the rest.
std::string systemErrorText(int err);

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();  // abandons an uncommitted file
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file for `target`. The message of every failure
    // names the target and the reason.
    Status open(const std::string& target);
    Status write(std::string_view bytes);
    // Flushes (with `sync`, to the disk too), closes and renames the
    // temporary file over the target.
    Status commit(bool sync = true);
    // Closes and removes the temporary file; the target stays as it was.
    void abandon();

    bool isOpen() const { return fd_ >= 0; }
    const std::string& target() const { return target_; }
    const std::string& temporaryPath() const { return tmp_; }
    int fd() const { return fd_; }

private:
    Status failed(const char* verb, int err);
    std::string target_, tmp_;
    int fd_ = -1;
};

// Copies a file over `to` through an AtomicFile: the old `to` stays until the
// copy is whole.
Status copyFileReplacing(const std::string& from, const std::string& to);

// Whether a file name is one of AtomicFile's temporary names ("x.tmp123456",
// also with libzip's own suffix "x.tmp123456.AbC123").
bool isTemporaryFileName(std::string_view name);

}  // namespace mrv
