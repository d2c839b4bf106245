/*
 * Sums the files of one index in a single pass: totals by extension, totals by the folder just
 * below the longest matching root, and the largest files, each list cut to `top`.
 */
#include "analysis/DiskStats.h"

#include <algorithm>
#include <unordered_map>

namespace mrv {

namespace {

// Sorts by bytes, largest first, with ties broken by key so the order does not depend on the map's
// order; the lines are moved out of the map.
std::vector<StatsLine> largest(std::unordered_map<Text, StatsLine>& lines, size_t top) {
    std::vector<StatsLine> out;
    out.reserve(lines.size());
    for (auto& [key, line] : lines) out.push_back(std::move(line));
    std::sort(out.begin(), out.end(), [](const StatsLine& a, const StatsLine& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.key < b.key;
    });
    if (out.size() > top) out.resize(top);
    return out;
}

}  // namespace

// The last dot onward, passed through lowered: "Photo.JPG" gives ".JPG" lowered, and ".bashrc"
// (dot at 0) gives none.
Text statsExtension(TextView name) {
    const size_t dot = name.rfind(u'.');
    return dot == TextView::npos || dot == 0 ? Text() : lowered(name.substr(dot));
}

// With roots {"/media/d/"}, the folder "/media/d/Photos/2020/" is cut at 9 and gives
// "/media/d/Photos/"; a root itself comes back whole.
Text statsTopFolder(TextView folder, const std::vector<Text>& roots) {
    size_t cut = 0;
    for (const Text& r : roots)
        if (r.size() > cut && folder.starts_with(r)) cut = r.size();
    const size_t slash = folder.find(u'/', cut);
    return Text(folder.substr(0, slash == TextView::npos ? folder.size() : slash + 1));
}

DiskStats diskStats(const IndexContents& index, const std::vector<Text>& roots, size_t top) {
    DiskStats s;
    std::unordered_map<Text, StatsLine> byExtension, byFolder;
    std::vector<StatsLine> files;
    index.forEach([&](const IndexedEntry& e) {
        if (e.isFolder) {
            ++s.folders;
            return;
        }
        ++s.files;
        s.bytes += e.size;
        StatsLine& x = byExtension[statsExtension(e.name)];
        ++x.files;
        x.bytes += e.size;
        StatsLine& f = byFolder[statsTopFolder(e.folder, roots)];
        ++f.files;
        f.bytes += e.size;
        // The largest files: kept to twice `top`, cut back when full.
        files.push_back({Text(e.folder) + Text(e.name), 1, e.size});
        // With top 10, the list grows to 84 before nth_element keeps the 10 largest, which keeps
        // memory bounded.
        if (files.size() >= 2 * top + 64) {
            std::nth_element(files.begin(), files.begin() + static_cast<ptrdiff_t>(top), files.end(),
                             [](const StatsLine& a, const StatsLine& b) { return a.bytes > b.bytes; });
            files.resize(top);
        }
    });
    // Keys are copied into the lines because largest moves each line out of its map.
    for (auto& [key, line] : byExtension) line.key = key;
    for (auto& [key, line] : byFolder) line.key = key;
    s.byExtension = largest(byExtension, top);
    s.byTopFolder = largest(byFolder, top);
    // nth_element leaves the kept entries unordered, and a short list may never have been cut, so
    // the list is sorted and trimmed here.
    std::sort(files.begin(), files.end(), [](const StatsLine& a, const StatsLine& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.key < b.key;
    });
    if (files.size() > top) files.resize(top);
    s.largestFiles = std::move(files);
    return s;
}

}  // namespace mrv
