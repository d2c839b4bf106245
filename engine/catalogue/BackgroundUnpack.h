#pragma once
// The start-up unpack of a catalogue's index files on a thread of its own,
// so the window comes up at once whatever the size of the catalogue: a pair
// that matches its pack is left as it is, any other unpacked again
// (UnpackedIndex.h). A search of a database that is still being unpacked
// waits for it on the databases folder's lock, and may say so.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/AppPaths.h"
#include "core/BackgroundThread.h"
#include "core/Text.h"

namespace mrv {

class BackgroundUnpack {
public:
    struct Database {
        Text title;
        Text realName;
    };
    // `onProblem` is called on the unpacking thread, once per damaged
    // database, with a message that names it; `onDone` once at the end.
    BackgroundUnpack(AppPaths paths, std::vector<Database> databases,
                     std::function<void(const std::string&)> onProblem, std::function<void()> onDone = {});
    // Stops after the database under way, and waits for that (the thread's).
    ~BackgroundUnpack() = default;
    BackgroundUnpack(const BackgroundUnpack&) = delete;
    BackgroundUnpack& operator=(const BackgroundUnpack&) = delete;

    void stop();
    bool finished() const { return finished_.load(); }

private:
    std::atomic<bool> finished_{false};
    BackgroundThread thread_;
};

}  // namespace mrv
