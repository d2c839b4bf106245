/*
 * Picks the notice's wording from the run flags, testing the index run before the search.
 */
#include "indexing/StopNotice.h"

namespace mrv {

Text stopNoticeText(const RunState& run, TextView currentLabel) {
    if (run.IndexRunning.load()) return Text(kStopIndexNotice);
    if (run.SearchRunning.load()) return Text(kStopSearchNotice);
    return Text(currentLabel);
}

}  // namespace mrv
