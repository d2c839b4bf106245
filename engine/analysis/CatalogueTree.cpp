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
    index.forEach([&](const IndexedEntry& e) {
        byFolder_[Text(e.folder)].push_back(static_cast<uint32_t>(all_.size()));
        all_.push_back(e);
    });
    for (const auto& [folder, entries] : byFolder_) {
        // The parent's path: up to the "/" before the last one.
        const size_t slash = folder.size() >= 2 ? folder.rfind(u'/', folder.size() - 2) : Text::npos;
        if (slash == Text::npos || !byFolder_.count(folder.substr(0, slash + 1))) roots_.push_back(folder);
    }
    sortAsFolders(roots_, locale_);
    // Each folder's own files first, then every total handed to its parent,
    // the deepest (longest) paths first so a parent has all of its own before
    // it passes them on.
    std::vector<const Text*> deepestFirst;
    deepestFirst.reserve(byFolder_.size());
    for (const auto& [folder, entries] : byFolder_) {
        int64_t& total = totals_[folder];
        for (uint32_t i : entries)
            if (!all_[i].isFolder) total += all_[i].size;
        deepestFirst.push_back(&folder);
    }
    std::sort(deepestFirst.begin(), deepestFirst.end(),
              [](const Text* a, const Text* b) { return a->size() > b->size(); });
    for (const Text* folder : deepestFirst) {
        const size_t slash = folder->size() >= 2 ? folder->rfind(u'/', folder->size() - 2) : Text::npos;
        if (slash == Text::npos) continue;
        const auto parent = totals_.find(folder->substr(0, slash + 1));
        if (parent != totals_.end()) parent->second += totals_[*folder];
    }
}

int64_t CatalogueTree::totalBytes(TextView folder) const {
    const auto it = totals_.find(Text(folder));
    return it == totals_.end() ? 0 : it->second;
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
    sortAsFolders(out, locale_);
    return out;
}

bool CatalogueTree::hasSubfolders(TextView folder) const {
    const auto it = byFolder_.find(Text(folder));
    return it != byFolder_.end() &&
           std::any_of(it->second.begin(), it->second.end(), [&](uint32_t i) { return all_[i].isFolder; });
}

}  // namespace mrv
