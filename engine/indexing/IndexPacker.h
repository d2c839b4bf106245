#pragma once
// Packs an index run's two files while they are being written. Every part
// written to the entry list or the folder table is handed over here and
// deflated on a thread of its own, so walk and packing share the two cores;
// the run's end then only assembles the archive from the finished streams
// (some 16 MB for a million entries) instead of reading back and deflating
// about 100 MB after the walk.
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "core/DeflateStream.h"
#include "core/Status.h"

namespace mrv {

class IndexPacker {
public:
    enum Part { EntryList = 0, FolderTable = 1 };

    // The streams' temporary files go to `folder` (the databases folder).
    explicit IndexPacker(const std::string& folder);
    ~IndexPacker();
    IndexPacker(const IndexPacker&) = delete;
    IndexPacker& operator=(const IndexPacker&) = delete;

    // Queues a copy of the bytes; waits while much is still queued, so a
    // slow disk bounds the memory instead of letting it grow.
    void add(Part part, std::string_view bytes);

    struct Entry {
        std::string name;  // bare name inside the archive
        time_t modified = 0;
    };
    // Ends both streams and writes the archive (temporary name, then rename).
    Status finish(const std::string& packedPath, const Entry& entryList, const Entry& folderTable);

private:
    void loop();
    void stop();

    DeflateStream streams_[2];
    std::optional<Status> failure_;  // the packing thread's first failure
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::pair<Part, std::string>> queue_;
    size_t queuedBytes_ = 0;
    bool closing_ = false, waitingForRoom_ = false;
    std::thread thread_;
};

}  // namespace mrv
