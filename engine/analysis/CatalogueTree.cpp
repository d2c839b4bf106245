#include "analysis/CatalogueTree.h"

#include <algorithm>

namespace mrv {

CatalogueTree::CatalogueTree(const IndexContents& index) {
    index.forEach([&](const IndexedEntry& e) {
        byFolder_[Text(e.folder)].push_back(static_cast<uint32_t>(all_.size()));
        all_.push_back(e);
    });
    for (const auto& [folder, entries] : byFolder_) {
        // The parent's path: up to the "/" before the last one.
        const size_t slash = folder.size() >= 2 ? folder.rfind(u'/', folder.size() - 2) : Text::npos;
        if (slash == Text::npos || !byFolder_.count(folder.substr(0, slash + 1))) roots_.push_back(folder);
    }
    std::sort(roots_.begin(), roots_.end());
}

std::vector<IndexedEntry> CatalogueTree::entries(TextView folder) const {
    std::vector<IndexedEntry> out;
    const auto it = byFolder_.find(Text(folder));
    if (it == byFolder_.end()) return out;
    for (uint32_t i : it->second) out.push_back(all_[i]);
    return out;
}

std::vector<Text> CatalogueTree::subfolders(TextView folder) const {
    std::vector<Text> out;
    for (const IndexedEntry& e : entries(folder))
        if (e.isFolder) out.push_back(Text(folder) + Text(e.name) + u"/");
    return out;
}

}  // namespace mrv
