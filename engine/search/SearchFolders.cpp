/*
 * Holds one database's folder table and, when asked, a lower-cased copy of each path at the same
 * index; comparablePath() turns the table's result pointer into that index.
 */
#include "search/SearchFolders.h"

namespace mrv {

Status SearchFolders::load(const std::string& path, bool lowerCopies) {
    // Clearing first means a failed load leaves nothing from an earlier one.
    clear();
    Status read = readFolderTable(path, table_);
    if (!read) {
        table_.clear();
        return read;
    }
    if (lowerCopies) {
        lowered_.reserve(table_.size());
        for (size_t i = 0; i < table_.size(); ++i) lowered_.push_back(lowered(table_.pathAt(i)));
    }
    return Status::success();
}

void SearchFolders::clear() {
    table_.clear();
    lowered_.clear();
}

const Text* SearchFolders::comparablePath(TextView number) const {
    const Text* p = table_.find(number);
    if (p == nullptr || lowered_.empty()) return p;
    // find() points into the table's path list, which lowered_ parallels.
    const size_t i = static_cast<size_t>(p - &table_.pathAt(0));
    // An index beyond the copies falls back to the stored path.
    return i < lowered_.size() ? &lowered_[i] : p;
}

}  // namespace mrv
