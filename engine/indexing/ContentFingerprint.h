#pragma once
// The content fingerprint of a file: XXH3-128 of all its bytes (libxxhash),
// read once, front to back, in large blocks with the kernel told to read
// ahead. 128 bits so that two different files of a million-file disk
// collection never share one by chance.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "indexing/FileDetails.h"

namespace mrv {

struct Fingerprint {
    uint64_t high = 0, low = 0;
    bool operator==(const Fingerprint&) const = default;
    auto operator<=>(const Fingerprint&) const = default;
};

// 32 lower-case hex digits, high half first.
std::string fingerprintHex(const Fingerprint& print);

inline bool sameTime(const FileTime& a, const FileTime& b) {
    return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
}

// What decides whether a file may keep the fingerprint recorded for it.
struct FileStamp {
    int64_t size = 0;
    FileTime modified;
    FileTime changed;  // the status-change time (ctime)
    uint64_t inode = 0;
    bool operator==(const FileStamp& o) const {
        return size == o.size && sameTime(modified, o.modified) && sameTime(changed, o.changed) && inode == o.inode;
    }
};

enum class ReadOutcome {
    Done,        // `print` holds the fingerprint of what `stamp` describes
    Unreadable,  // could not be opened or read (`error`), or is no regular file
    Changed,     // written to while it was read: no fingerprint
    Stopped,     // the stop came first
};

struct ContentRead {
    ReadOutcome outcome = ReadOutcome::Unreadable;
    Fingerprint print;
    FileStamp stamp;  // of the file as it was opened
    int error = 0;    // errno with Unreadable (0: not a regular file)
};

class ContentReader {
public:
    ContentReader();
    ~ContentReader();
    ContentReader(const ContentReader&) = delete;
    ContentReader& operator=(const ContentReader&) = delete;
    // Reads the regular file at `path` whole (a FIFO, device or link is never
    // opened for reading). `stopped` is asked before every block;
    // `bytesRead` hears of every block read.
    ContentRead read(const std::string& path, const std::function<bool()>& stopped,
                     const std::function<void(int64_t)>& bytesRead = {});

private:
    // Hash the rest of the open file `fd` of `size` bytes (-1: unknown).
    ReadOutcome hashAll(int fd, int64_t size, const std::function<bool()>& stopped,
                        const std::function<void(int64_t)>& bytesRead, int& error);
    ReadOutcome hashSparse(int fd, int64_t size, const std::function<bool()>& stopped,
                           const std::function<void(int64_t)>& bytesRead, int& error);

    std::vector<unsigned char> buffer_;
    void* state_;  // XXH3 state, one for every file (xxhash.h stays out of this header)
};

// How many files were opened to read their content, in this process, since
// it started: tests prove with it that a run read nothing.
uint64_t contentFilesOpened();

}  // namespace mrv
