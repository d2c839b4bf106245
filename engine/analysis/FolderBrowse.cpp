#include "analysis/FolderBrowse.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace mrv {

bool browseFolder(const IndexContents& index, TextView folder, const BrowseOptions& options,
                  std::vector<BrowsedFolder>& out) {
    out.clear();
    Text root(folder);
    if (root.empty() || root.back() != u'/') root.push_back(u'/');
    // The folder is in the catalogue when a folder line holds it, or an entry
    // of its parent names it.
    bool known = false;
    const FolderTable& table = index.folders();
    for (size_t i = 0; i < table.size() && !known; ++i) known = table.pathAt(i).starts_with(root);
    std::map<Text, std::vector<BrowsedEntry>> byFolder;  // in path order
    std::unordered_map<Text, int64_t> below;             // file bytes below each folder path
    index.forEach([&](const IndexedEntry& e) {
        const TextView f = e.folder;
        if (!f.starts_with(root)) {
            if (!known && e.isFolder && Text(f) + Text(e.name) + u"/" == root) known = true;
            return;
        }
        if (options.sumFolders && !e.isFolder) {
            // Every folder from the root down to this one holds these bytes.
            for (size_t at = root.size() - 1; at != TextView::npos && at < f.size(); at = f.find(u'/', at + 1))
                below[Text(f.substr(0, at + 1))] += e.size;
        }
        if (!options.recursive && f != TextView(root)) return;
        byFolder[Text(f)].push_back({Text(e.name), e.isFolder, e.size, e.date});
    });
    if (!known && byFolder.empty()) return false;
    if (byFolder.empty()) byFolder[root];  // known, but nothing in it
    for (auto& [path, entries] : byFolder) {
        if (options.sumFolders)
            for (BrowsedEntry& e : entries)
                if (e.isFolder) {
                    const auto it = below.find(path + e.name + u"/");
                    e.size = it == below.end() ? 0 : it->second;
                }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const BrowsedEntry& a, const BrowsedEntry& b) { return a.name < b.name; });
        out.push_back({path, std::move(entries)});
    }
    return true;
}

}  // namespace mrv
