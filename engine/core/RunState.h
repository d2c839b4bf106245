#pragma once
// The process-wide run state shared by the main thread, the index builder and
// the search worker. The flags are atomics; the two check-and-set steps of the
// builder/search protocol (and the file names) go under the one lock.
#include <atomic>
#include <mutex>

#include "core/Text.h"

namespace mrv {

struct RunState {
    std::atomic<bool> IndexRunning{false};
    std::atomic<bool> SearchRunning{false};
    std::atomic<bool> SearchStop{false};
    std::atomic<bool> ScheduledRun{false};
    std::atomic<bool> IndexWriting{false};
    std::atomic<bool> FirstShowPending{false};
    std::atomic<bool> HideOnClose{false};
    std::atomic<bool> ShutdownPending{false};

    // Guards SearchFile, BuildFile and the IndexWriting check-and-set steps.
    std::mutex lock;
    Text SearchFile;  // RealName + ".dbt" the search is reading, or empty
    Text BuildFile;   // RealName + ".dbt" the builder is indexing, or empty
};

}  // namespace mrv
