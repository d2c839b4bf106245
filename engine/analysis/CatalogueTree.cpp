#include "analysis/CatalogueTree.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <cstring>

namespace mrv {

namespace {

// Sorts paths as a file manager orders names: by a collator of the locale
// at secondary strength (case ignored, accents kept) that reads runs of
// digits as numbers; paths it finds equal by their UTF-16 units, so the
// order never depends on the index's.
void sortAsFolders(std::vector<Text>& paths, const std::string& locale) {
    if (paths.size() < 2) return;
    const char* id = locale.empty() ? uloc_getDefault() : locale.c_str();
    // The POSIX locale's collation orders by code, upper case first.
    if (std::strcmp(id, "c") == 0 || std::strcmp(id, "C") == 0 || std::strncmp(id, "en_US_POSIX", 11) == 0) id = "";
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(id, &status);
    if (U_FAILURE(status)) {
        if (collator) ucol_close(collator);
        std::sort(paths.begin(), paths.end());
        return;
    }
    ucol_setStrength(collator, UCOL_SECONDARY);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    std::vector<std::pair<std::string, Text>> keyed;
    keyed.reserve(paths.size());
    for (Text& path : paths) {
        const auto* units = reinterpret_cast<const UChar*>(path.data());
        const auto length = static_cast<int32_t>(path.size());
        std::string key(static_cast<size_t>(ucol_getSortKey(collator, units, length, nullptr, 0)), '\0');
        ucol_getSortKey(collator, units, length, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
        keyed.emplace_back(std::move(key), std::move(path));
    }
    ucol_close(collator);
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 0; i < keyed.size(); ++i) paths[i] = std::move(keyed[i].second);
}

}  // namespace

CatalogueTree::CatalogueTree(const IndexContents& index, const std::string& locale) : locale_(locale) {
    // An index lists each folder's entries together, and every entry's
    // folder is a view into the one folder table: the view's address tells
    // folders apart without reading or copying their paths, and a folder
    // keeps where its runs of entries begin and end, not each entry.
    all_.reserve(index.entryCountHint());
    std::unordered_map<const char16_t*, std::vector<Run>> byView;
    TextView lastFolder;
    std::vector<Run>* runs = nullptr;
    index.forEach([&](const IndexedEntry& e) {
        const auto at = static_cast<uint32_t>(all_.size());
        if (!runs || e.folder.data() != lastFolder.data()) {
            lastFolder = e.folder;
            runs = &byView[e.folder.data()];
            runs->push_back({at, at});
        }
        ++runs->back().second;
        all_.push_back(e);
    });
    // One folder may come as views into two places of the table (its text
    // before the table has its lines ready, and its lines): their runs join,
    // in list order.
    byFolder_.reserve(byView.size());
    for (auto& [view, viewRuns] : byView) {
        auto [it, fresh] = byFolder_.try_emplace(Text(all_[viewRuns.front().first].folder));
        std::vector<Run>& joined = it->second.runs;
        if (fresh) {
            joined = std::move(viewRuns);
            continue;
        }
        joined.insert(joined.end(), viewRuns.begin(), viewRuns.end());
        std::sort(joined.begin(), joined.end());
    }
    // Each folder's parent looked up once: it says which folders are roots
    // and where each folder's total goes.
    struct Folder {
        const Text* path;
        FolderEntries* entries;
        FolderEntries* parent = nullptr;
    };
    std::vector<Folder> folders;
    folders.reserve(byFolder_.size());
    for (auto& [folder, entries] : byFolder_) folders.push_back({&folder, &entries});
    for (Folder& f : folders) {
        const Text& folder = *f.path;
        // The parent's path: up to the "/" before the last one.
        const size_t slash = folder.size() >= 2 ? folder.rfind(u'/', folder.size() - 2) : Text::npos;
        const auto parent = slash == Text::npos ? byFolder_.end() : byFolder_.find(folder.substr(0, slash + 1));
        if (parent == byFolder_.end())
            roots_.push_back(folder);
        else
            f.parent = &parent->second;
        for (const Run& run : f.entries->runs)
            for (uint32_t i = run.first; i < run.second; ++i)
                if (!all_[i].isFolder) f.entries->total += all_[i].size;
    }
    sortAsFolders(roots_, locale_);
    // The deepest (longest) paths first, so a folder has all of its own
    // before it hands them to its parent.
    std::sort(folders.begin(), folders.end(),
              [](const Folder& a, const Folder& b) { return a.path->size() > b.path->size(); });
    for (const Folder& f : folders)
        if (f.parent) f.parent->total += f.entries->total;
}

int64_t CatalogueTree::totalBytes(TextView folder) const {
    const auto it = byFolder_.find(Text(folder));
    return it == byFolder_.end() ? 0 : it->second.total;
}

std::vector<IndexedEntry> CatalogueTree::entries(TextView folder) const {
    std::vector<IndexedEntry> out;
    const auto it = byFolder_.find(Text(folder));
    if (it == byFolder_.end()) return out;
    for (const Run& run : it->second.runs) out.insert(out.end(), all_.begin() + run.first, all_.begin() + run.second);
    return out;
}

std::vector<Text> CatalogueTree::subfolders(TextView folder) const {
    std::vector<Text> out;
    for (const IndexedEntry& e : entries(folder))
        if (e.isFolder) out.push_back(Text(folder) + Text(e.name) + u"/");
    sortAsFolders(out, locale_);
    return out;
}

bool CatalogueTree::hasSubfolders(TextView folder) const {
    const auto it = byFolder_.find(Text(folder));
    if (it == byFolder_.end()) return false;
    for (const Run& run : it->second.runs)
        for (uint32_t i = run.first; i < run.second; ++i)
            if (all_[i].isFolder) return true;
    return false;
}

}  // namespace mrv
