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

CatalogueTree::CatalogueTree(const IndexContents& index, const std::string& locale)
    : index_(&index), locale_(locale) {
    // Folders go by their line in the folder table; a path the table holds
    // twice is one folder, its first line.
    const FolderTable& table = index.folders();
    const size_t count = table.size();
    std::vector<uint32_t> first(count);
    byPath_.reserve(count);
    for (size_t i = 0; i < count; ++i)
        first[i] = byPath_.try_emplace(table.pathAt(i), static_cast<uint32_t>(i)).first->second;
    folders_.resize(count);
    // One pass over the lines, reading no name or date and copying nothing:
    // a folder keeps where its runs of lines lie and what its files hold.
    struct FoundRun {
        uint32_t folder;
        Run run;
    };
    std::vector<FoundRun> found;
    found.reserve(count);
    index.forEachSketch([&](const IndexLineSketch& line) {
        const uint32_t folder = first[line.folder];
        if (found.empty() || found.back().folder != folder)
            found.push_back({folder, {line.begin, line.end}});
        else
            found.back().run.end = line.end;
        Folder& f = folders_[folder];
        if (line.isFolder)
            f.hasSubfolders = true;
        else
            f.total += line.size;
    });
    // The runs grouped by folder, each folder's in list order.
    for (const FoundRun& r : found) ++folders_[r.folder].runCount;
    uint32_t next = 0;
    for (Folder& f : folders_) {
        f.firstRun = next;
        next += f.runCount;
        f.runCount = 0;
    }
    runs_.resize(found.size());
    for (const FoundRun& r : found) {
        Folder& f = folders_[r.folder];
        runs_[f.firstRun + f.runCount++] = r.run;
    }
    // Each held folder's parent looked up once: it says which folders are
    // roots and where each folder's total goes.
    struct Link {
        TextView path;
        Folder* folder;
        Folder* parent = nullptr;
    };
    std::vector<Link> links;
    for (const auto& [path, line] : byPath_) {
        Folder& f = folders_[line];
        if (f.runCount == 0) continue;
        Link link{path, &f};
        // The parent's path: up to the "/" before the last one.
        const size_t slash = path.size() >= 2 ? path.rfind(u'/', path.size() - 2) : TextView::npos;
        if (slash != TextView::npos) {
            const auto parent = byPath_.find(path.substr(0, slash + 1));
            if (parent != byPath_.end() && folders_[parent->second].runCount != 0)
                link.parent = &folders_[parent->second];
        }
        if (!link.parent) roots_.emplace_back(path);
        links.push_back(link);
    }
    sortAsFolders(roots_, locale_);
    // The deepest (longest) paths first, so a folder has all of its own
    // before it hands them to its parent.
    std::sort(links.begin(), links.end(), [](const Link& a, const Link& b) { return a.path.size() > b.path.size(); });
    for (const Link& l : links)
        if (l.parent) l.parent->total += l.folder->total;
}

const CatalogueTree::Folder* CatalogueTree::held(TextView folder) const {
    const auto it = byPath_.find(folder);
    if (it == byPath_.end() || folders_[it->second].runCount == 0) return nullptr;
    return &folders_[it->second];
}

int64_t CatalogueTree::totalBytes(TextView folder) const {
    const Folder* f = held(folder);
    return f ? f->total : 0;
}

std::vector<IndexedEntry> CatalogueTree::entries(TextView folder) const {
    std::vector<IndexedEntry> out;
    const Folder* f = held(folder);
    if (!f) return out;
    for (uint32_t r = f->firstRun; r < f->firstRun + f->runCount; ++r)
        index_->forEachIn(runs_[r].begin, runs_[r].end, [&out](const IndexedEntry& e) { out.push_back(e); });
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
    const Folder* f = held(folder);
    return f && f->hasSubfolders;
}

}  // namespace mrv
