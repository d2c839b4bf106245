#include "indexing/FolderTable.h"

#include "indexing/IndexEntry.h"

namespace mrv {

void appendFolderLine(Text& out, int64_t number, TextView path) {
    appendFolderNumber(out, number);
    out.push_back(u'/');
    out.append(path);
}

bool splitFolderLine(TextView line, FolderLineFields& out) {
    size_t slash = line.find(u'/');
    if (slash == TextView::npos) return false;
    out.number = line.substr(0, slash);
    out.path = line.substr(slash + 1);
    return true;
}

void FolderTable::clear() {
    canonical_ = true;
    numbers_.clear();
    paths_.clear();
    byNumber_.clear();
    mapBuilt_ = false;
}

bool FolderTable::addLine(TextView line) {
    FolderLineFields f;
    if (!splitFolderLine(line, f)) return false;
    add(f.number, f.path);
    return true;
}

void FolderTable::add(TextView number, TextView path) {
    if (canonical_ && number != folderNumberText(static_cast<int64_t>(numbers_.size()))) canonical_ = false;
    numbers_.emplace_back(number);
    paths_.emplace_back(path);
    if (mapBuilt_) byNumber_.emplace(numbers_.back(), numbers_.size() - 1);
}

const Text* FolderTable::find(TextView numberText) const {
    if (canonical_) {
        // Line k holds exactly folderNumberText(k), so the number's value is
        // its line, and no two lines share a text.
        int64_t k = 0;
        if (!parseInt64(numberText, k) || k < 0 || static_cast<uint64_t>(k) >= numbers_.size()) return nullptr;
        return numbers_[static_cast<size_t>(k)] == numberText ? &paths_[static_cast<size_t>(k)] : nullptr;
    }
    if (!mapBuilt_) {
        byNumber_.reserve(numbers_.size());
        for (size_t i = 0; i < numbers_.size(); ++i) byNumber_.emplace(numbers_[i], i);  // first wins
        mapBuilt_ = true;
    }
    auto it = byNumber_.find(Text(numberText));
    return it == byNumber_.end() ? nullptr : &paths_[it->second];
}

FolderTable folderTableFromLines(const Lines& lines) {
    FolderTable table;
    for (const Text& line : lines) table.addLine(line);
    return table;
}

Status readFolderTable(const std::string& path, FolderTable& table) {
    Lines lines;
    Status s = readTextLines(path, lines);
    table = folderTableFromLines(lines);
    return s;
}

}  // namespace mrv
