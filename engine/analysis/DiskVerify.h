#pragma once
// Checks a plugged-in disk against its database's index and fingerprints:
// every file the index lists is looked for at the path the index gives
// (its folder and name) and, where it has a fingerprint, read again. Nothing
// is written: neither the index nor the fingerprints change.
//
// What is found, one finding per file:
//   Corrupted  the content differs while size and modification time are
//              those of the fingerprinted file (the disk changed it, not a
//              program)
//   Edited     the content differs and so does the size or the time
//   Gone       the index lists it; it is not there
//   New        a file in one of the index's folders that the index lacks
//   Unreadable it is there but could not be read
#include <cstdint>
#include <functional>
#include <string>

#include "catalogue/DatabaseEntry.h"
#include "core/AppPaths.h"
#include "core/Text.h"

namespace mrv {

enum class VerifyKind { Corrupted, Edited, Gone, New, Unreadable };

struct VerifyFinding {
    VerifyKind kind;
    Text path;
    std::string detail;  // why a file was unreadable
};

struct VerifyProgress {
    int64_t files = 0;      // looked at so far
    int64_t bytesRead = 0;
    int64_t totalFiles = 0;  // the index's files
    int64_t totalBytes = 0;  // of the fingerprinted ones, to read
};

struct VerifyResult {
    bool diskReadable = true;  // false: not plugged in, or its folders cannot be listed
    bool noFingerprints = false;  // the database has no fingerprints that belong to its index
    std::string problem;       // why not, naming the folder or file and what to do
    bool stopped = false;
    int64_t checked = 0;       // files read and compared
    int64_t withoutFingerprint = 0;
    int64_t corrupted = 0, edited = 0, gone = 0, added = 0, unreadable = 0;
    bool foundSomething() const { return corrupted + edited + gone + added + unreadable > 0; }
};

// `stopped` is asked between blocks of the file being read; `found` hears
// of each finding and `progress` of the counts (at most four times a
// second), both on the calling thread.
VerifyResult verifyDisk(const AppPaths& paths, const DatabaseEntry& database, const std::function<bool()>& stopped,
                        const std::function<void(const VerifyFinding&)>& found,
                        const std::function<void(const VerifyProgress&)>& progress = {});

}  // namespace mrv
