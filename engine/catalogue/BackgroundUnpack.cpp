#include "catalogue/BackgroundUnpack.h"

#include "catalogue/UnpackedIndex.h"

namespace mrv {

BackgroundUnpack::BackgroundUnpack(AppPaths paths, std::vector<Database> databases,
                                   std::function<void(const std::string&)> onProblem, std::function<void()> onDone)
    : thread_([this, paths = std::move(paths), databases = std::move(databases), onProblem = std::move(onProblem),
               onDone = std::move(onDone)] {
          for (const Database& db : databases) {
              if (stop_.load()) break;
              UnpackedIndex pair(paths, db.realName);
              if (pair.state() == UnpackedIndex::Damaged && onProblem)
                  onProblem(pair.problem() + " (database \"" + toUtf8(db.title) + "\"; a search skips it until then)");
          }
          finished_.store(true);
          if (onDone) onDone();
      }) {}

BackgroundUnpack::~BackgroundUnpack() {
    stop();
    if (thread_.joinable()) thread_.join();
}

void BackgroundUnpack::stop() { stop_.store(true); }

}  // namespace mrv
