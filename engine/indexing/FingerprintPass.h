#pragma once
// The fingerprinting part of an index run, for a database whose option
// "Fingerprint file contents" is on: every regular file the walk reports is
// read once and its fingerprint recorded in <RealName>.dbh
// (FingerprintFile.h) - unless the previous file recorded one for the same
// path with the same size, modification time, status-change time and (where
// the file system keeps them) inode, which is kept without reading the file.
//
// A file that cannot be read, or changes while it is read, costs its own
// fingerprint only. On the index builder thread, called from the walk's
// events in their order.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "core/AppPaths.h"
#include "core/Status.h"
#include "indexing/DiskPlace.h"
#include "indexing/ContentFingerprint.h"
#include "indexing/FileDetails.h"
#include "indexing/FingerprintFile.h"
#include "indexing/IndexProgress.h"

namespace mrv {

class FingerprintPass {
public:
    // `stopped` is asked between blocks; `progress` hears of the counts at
    // most four times a second (also inside a long file).
    FingerprintPass(const AppPaths& paths, TextView realName, std::function<bool()> stopped,
                    std::function<void(const FingerprintCounts&)> progress);
    ~FingerprintPass();
    FingerprintPass(const FingerprintPass&) = delete;
    FingerprintPass& operator=(const FingerprintPass&) = delete;

    // Reads the previous file (`warning` says why it is not used when
    // damaged) and starts the new one.
    Status start();
    const std::string& warning() const { return warning_; }

    // The walk's entry `entry` (its position in the entry list).
    Status add(uint64_t entry, const FileDetails& details);
    // Files of folders whose disk is mounted elsewhere now are read there;
    // their records keep the paths as stored, so they are reused wherever
    // the disk is mounted next.
    void setPlaces(DiskPlaces places) { places_ = std::move(places); }
    // After the index is in place: writes the file for it. After a stop, the
    // previous records of files this run did not reach are kept for reuse.
    Status commit(bool stopped);
    void abandon();

    const FingerprintCounts& counts() const { return counts_; }

private:
    bool inodeStable(uint64_t device);
    bool stableOn(uint64_t device);
    void report(bool force);
    void reportFile();

    AppPaths paths_;
    Text realName_;
    std::function<bool()> stopped_;
    std::function<void(const FingerprintCounts&)> progress_;
    FingerprintFile previous_;
    std::vector<bool> previousUsed_;
    FingerprintFileWriter writer_;
    ContentReader reader_;
    std::unordered_map<uint64_t, bool> stableByDevice_;
    uint64_t lastDevice_ = 0;
    bool lastDeviceKnown_ = false, lastStable_ = true;
    Text folder_;             // the walk's folder of the last file
    std::string folderKey_;   // its bytes, as stored
    std::string folderPath_;  // where it is now
    int folderFd_ = -1;       // opened O_PATH, for statx of its files
    bool folderOpened_ = false;
    int64_t previousFolder_ = -1;  // its number in the previous file, or -1
    std::string name_;  // the file's name, file-system bytes
    std::string path_;  // where the file is read
    DiskPlaces places_;
    std::string warning_;
    FingerprintCounts counts_;
    std::chrono::steady_clock::time_point lastReport_{};
    int sinceClock_ = 0;
};

}  // namespace mrv
