/*
 * Parses a ";"-separated folder list into walk targets. Each item is split off and trimmed,
 * stripped of its level prefix, and resolved by text into an absolute path ending in "/".
 * absoluteFolderList applies the same resolution, plus "~", to a list before it is stored, so
 * later parses do not depend on the folder the process starts in.
 */
#include "indexing/WalkTarget.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

namespace mrv {
namespace {

Text currentFolderText() {
    char buffer[PATH_MAX];
    // If the current folder cannot be read, relative items resolve against the root.
    if (!::getcwd(buffer, sizeof buffer)) return u"/";
    return fromFsName(buffer);
}

// A level number of a prefix: digits only (and not too many).
bool parseLevel(TextView text, int& out) {
    int32_t v = 0;
    // On failure out is left as it was, so a bad number keeps the level's default. Trimming lets
    // "2 - 3>" parse.
    if (!parseInt32(trimmed(text), v) || v < 0) return false;
    out = v;
    return true;
}

}  // namespace

std::vector<Text> splitFolderList(TextView list) {
    std::vector<Text> items;
    size_t start = 0;
    // The <= makes the text after the last ";" an item too: "a;;b;" gives "a" and "b".
    while (start <= list.size()) {
        size_t end = list.find(u';', start);
        if (end == TextView::npos) end = list.size();
        Text item = trimmed(list.substr(start, end - start));
        if (!item.empty()) items.push_back(std::move(item));
        start = end + 1;
    }
    return items;
}

Text fullFolderPath(TextView path, TextView base) {
    Text joined;
    // An empty or relative path is put after base, so an empty path gives base itself.
    if (path.empty() || path[0] != u'/') {
        joined.assign(base);
        joined.push_back(u'/');
    }
    joined.append(path);
    std::vector<TextView> parts;
    TextView rest = joined;
    while (!rest.empty()) {
        size_t slash = rest.find(u'/');
        TextView part = rest.substr(0, slash);
        rest = slash == TextView::npos ? TextView{} : rest.substr(slash + 1);
        if (part.empty() || part == u".") continue;
        if (part == u"..") {
            // ".." at the root is dropped: "/../x" gives "/x/".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    // Empty and "." parts were skipped, so doubled slashes vanish and the result always starts and
    // ends with "/".
    Text out = u"/";
    for (TextView part : parts) {
        out.append(part);
        out.push_back(u'/');
    }
    return out;
}

std::vector<WalkTarget> parseWalkLocation(TextView location, TextView currentFolder) {
    std::vector<Text> items = splitFolderList(location);
    // An item named twice (as typed) counts once.
    std::vector<Text> unique;
    // Exact text is compared first; items that differ in text but resolve to one folder are merged
    // below.
    for (Text& item : items)
        if (std::find(unique.begin(), unique.end(), item) == unique.end()) unique.push_back(std::move(item));

    Text base = currentFolder.empty() ? currentFolderText() : Text(currentFolder);
    std::vector<WalkTarget> targets;
    for (const Text& item : unique) {
        WalkTarget target;
        TextView rest = item;
        // A ">" anywhere in the item marks a prefix; "<" is looked for only when there is none.
        size_t gt = rest.find(u'>');
        if (gt != TextView::npos) {
            TextView prefix = rest.substr(0, gt);
            rest = rest.substr(gt + 1);
            target.subfolders = true;
            size_t dash = prefix.find(u'-');
            // Example: "2-3>/data" gives minLevel 2 and maxLevel 3, while "4>/data" sets only
            // maxLevel 4.
            if (dash != TextView::npos) {
                parseLevel(prefix.substr(0, dash), target.minLevel);
                parseLevel(prefix.substr(dash + 1), target.maxLevel);
            } else {
                parseLevel(prefix, target.maxLevel);
            }
        } else if (size_t lt = rest.find(u'<'); lt != TextView::npos) {
            rest = rest.substr(lt + 1);
            target.subfolders = false;
        }
        target.folder = fullFolderPath(trimmed(rest), base);
        auto same = std::find_if(targets.begin(), targets.end(),
                                 [&](const WalkTarget& t) { return t.folder == target.folder; });
        if (same != targets.end())
            *same = std::move(target);  // keeps the first place, takes the later settings
        else
            targets.push_back(std::move(target));
    }
    return targets;
}

Text absoluteFolderList(TextView list, TextView currentFolder, TextView homeFolder) {
    const std::vector<Text> items = splitFolderList(list);
    bool changed = false;
    Text out;
    for (const Text& item : items) {
        // A level prefix ("2>", "<") stays in front of the folder.
        size_t cut = item.find(u'>');
        if (cut == Text::npos) cut = item.find(u'<');
        const size_t pathAt = cut == Text::npos ? 0 : cut + 1;
        const Text path = trimmed(TextView(item).substr(pathAt));
        Text absolute = path;
        // Example: "~/Music" with home "/home/ann" gives "/home/ann/Music/", and "Music" with
        // current folder "/home/ann" gives the same.
        if (path == u"~" || path.starts_with(u"~/")) absolute = fullFolderPath(Text(homeFolder) + path.substr(1), u"/");
        else if (!path.starts_with(u"/")) absolute = fullFolderPath(path, currentFolder);
        if (absolute != path) changed = true;
        // Every item is rebuilt with a trailing ";" and keeps its prefix; absolute items keep
        // their typed text.
        out += item.substr(0, pathAt) + absolute + u";";
    }
    // When nothing was relative, the original text comes back untouched, including its spacing and
    // empty items.
    return changed ? out : Text(list);
}

}  // namespace mrv
