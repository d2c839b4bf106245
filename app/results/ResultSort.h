#pragma once
// The sort of the result rows: case-insensitive in the user's language for
// texts (collation keys), by value for sizes and dates. A sort reads only
// what it was given, so it may run on any thread (the model sorts long lists
// on a thread of their own).
#include <atomic>
#include <vector>

#include "results/ResultRows.h"

namespace mrv {

// The order of the rows of `input` sorted as it says: row i of the result
// is the row at order[i]; equal rows keep their order. Empty when `cancel`
// was set before it ended.
std::vector<uint32_t> resultSortOrder(const ResultSortInput& input, const std::atomic<bool>& cancel);

}  // namespace mrv
