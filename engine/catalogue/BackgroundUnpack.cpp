/*
 * Starts one background thread that opens an UnpackedIndex for each database in turn and reports
 * each damaged one through onProblem. At the end it sets finished_ and calls onDone. stop() asks
 * the thread to end after the database in progress.
 */
#include "catalogue/BackgroundUnpack.h"

#include "catalogue/UnpackedIndex.h"

namespace mrv {

BackgroundUnpack::BackgroundUnpack(AppPaths paths, std::vector<Database> databases,
                                   std::function<void(const std::string&)> onProblem, std::function<void()> onDone) {
    thread_.start([this, paths = std::move(paths), databases = std::move(databases), onProblem = std::move(onProblem),
                   onDone = std::move(onDone)](std::stop_token stop) {
        for (const Database& db : databases) {
            // The stop is checked between databases only, so finished_ and onDone still follow a
            // stop.
            if (stop.stop_requested()) break;
            UnpackedIndex pair(paths, db.realName);
            if (pair.state() == UnpackedIndex::Damaged && onProblem)
                onProblem(pair.problem() + " (database \"" + toUtf8(db.title) + "\"; a search skips it until then)");
        }
        finished_.store(true);
        if (onDone) onDone();
    });
}

void BackgroundUnpack::stop() { thread_.requestStop(); }

}  // namespace mrv
