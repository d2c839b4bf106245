/*
 * Builds the tree in flat arrays. nodes_ holds one Entry per node, with node 0 the root. children_
 * holds each folder's children as one name-sorted run, which the folder's Entry addresses by
 * firstChild and childCount. The constructor adds the root, adds one made folder per source when
 * there are several, and calls addSource once per source. addSource appends a node per index
 * entry, groups the nodes by the folder-table line of their folder, and hangs each line's run on
 * the folder entry it names, or on a made top folder. Node names point into the index text or into
 * madeNames_.
 */
#include "analysis/MountTree.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace mrv {
namespace {

// The folder a path lies in and its last part: "/a/b/" -> "/a/", "b".
// False for "/" and for a path without a folder before its last part.
bool splitLastPart(TextView path, TextView& parent, TextView& part) {
    // A path needs a character before its trailing slash: "/" and "a" fail.
    if (path.size() < 2 || path.back() != u'/') return false;
    const TextView inner = path.substr(0, path.size() - 1);
    const size_t slash = inner.rfind(u'/');
    // With no slash before the last part, as in "a/", there is no parent folder.
    if (slash == TextView::npos) return false;
    parent = path.substr(0, slash + 1);
    part = inner.substr(slash + 1);
    return true;
}

Text uniqueName(TextView wanted, std::vector<Text>& taken) {
    Text name(wanted);
    // Tries the wanted name, then "name (2)", "name (3)" and so on, until one is free. A third
    // "Photos" thus becomes "Photos (3)", and each result is recorded in taken.
    for (int n = 2; std::find(taken.begin(), taken.end(), name) != taken.end(); ++n)
        name = Text(wanted) + u" (" + fromUtf8(std::to_string(n)) + u")";
    taken.push_back(name);
    return name;
}

}  // namespace

MountTree::MountTree(std::vector<Source> sources) : sources_(std::move(sources)) {
    nodes_.push_back(Entry{.folder = true});
    // With one source the root itself is the source's top and takes its date. With several, each
    // source's entries go below a made folder named by its Source::name.
    if (sources_.size() == 1) {
        nodes_[kRoot].wallSeconds = sources_[0].topWallSeconds;
        addSource(0, kRoot);
        return;
    }
    std::vector<Node> tops;
    for (size_t s = 0; s < sources_.size(); ++s)
        tops.push_back(addMadeFolder(kRoot, sources_[s].name, s, sources_[s].topWallSeconds));
    setChildren(kRoot, tops);
    for (size_t s = 0; s < sources_.size(); ++s) addSource(s, tops[s]);
}

MountTree::Node MountTree::addMadeFolder(Node parent, Text name, size_t source, int64_t wallSeconds) {
    // The node points into the stored copy, not into the argument.
    const Text& kept = madeNames_.emplace_back(std::move(name));
    nodes_.push_back(Entry{.name = kept.data(),
                           .nameLength = static_cast<uint32_t>(kept.size()),
                           .parent = parent,
                           .wallSeconds = wallSeconds,
                           .source = static_cast<uint16_t>(source),
                           .folder = true});
    return static_cast<Node>(nodes_.size() - 1);
}

// Gives a folder made here its children, sorted as every folder's are.
void MountTree::setChildren(Node folder, const std::vector<Node>& nodes) {
    Entry& f = nodes_[folder];
    // The new run starts at the end of children_, and the sort below runs to end(), so the run
    // must be the last thing appended.
    f.firstChild = static_cast<uint32_t>(children_.size());
    f.childCount = static_cast<uint32_t>(nodes.size());
    f.subfolders = 0;
    for (Node n : nodes) {
        children_.push_back(n);
        nodes_[n].parent = folder;
        if (nodes_[n].folder) ++f.subfolders;
    }
    std::sort(children_.begin() + f.firstChild, children_.end(),
              [&](Node a, Node b) { return name(a) < name(b); });
}

void MountTree::addSource(size_t source, Node top) {
    const IndexContents& index = *sources_[source].index;
    const FolderTable& table = index.folders();
    const size_t lines = table.size();

    // A folder walked twice has two lines; its entries go to the first.
    std::unordered_map<TextView, uint32_t> lineOfPath;
    lineOfPath.reserve(lines);
    std::vector<uint32_t> canonical(lines);
    // The lines' paths lie one after another in the table's text, so an
    // entry's folder (a view into that text) finds its line by where it
    // starts, without hashing a path per folder.
    std::vector<const char16_t*> starts(lines);
    bool ascending = true;
    for (size_t i = 0; i < lines; ++i) {
        const TextView path = table.pathAt(i);
        // emplace leaves an existing key untouched, so canonical maps each line to the first line
        // with the same path.
        canonical[i] = lineOfPath.emplace(path, static_cast<uint32_t>(i)).first->second;
        starts[i] = path.data();
        // The binary search in lineOfFolder is used only when each line's text starts after the
        // one before. Otherwise every lookup hashes the path.
        if (i > 0 && !(std::less<const char16_t*>()(starts[i - 1], starts[i]))) ascending = false;
    }
    const auto lineOfFolder = [&](TextView folder) -> uint32_t {
        if (ascending) {
            // Finds the last line that starts at or before the folder's first unit. It is the
            // folder's line only if it starts exactly there with the same length; otherwise the
            // hash map decides.
            const auto at = std::upper_bound(starts.begin(), starts.end(), folder.data(), std::less<const char16_t*>());
            if (at != starts.begin()) {
                const size_t i = static_cast<size_t>(at - starts.begin()) - 1;
                if (starts[i] == folder.data() && table.pathAt(i).size() == folder.size()) return canonical[i];
            }
        }
        const auto it = lineOfPath.find(folder);
        return it == lineOfPath.end() ? kNone : it->second;
    };

    // The entries, each with the line of its folder (for this pass only).
    std::vector<uint32_t> lineOf;
    std::vector<uint32_t> count(lines, 0);
    const size_t firstNode = nodes_.size();
    TextView lastFolder;
    uint32_t lastLine = kNone;
    index.forEach([&](const IndexedEntry& e) {
        // Entries of one folder come together: one lookup per folder.
        if (e.folder.data() != lastFolder.data() || e.folder.size() != lastFolder.size()) {
            lastFolder = e.folder;
            lastLine = lineOfFolder(e.folder);
        }
        // "." and ".." would name other folders; no file system reports them.
        if (lastLine == kNone || e.name.empty() || e.name == u"." || e.name == u"..") return;
        nodes_.push_back(Entry{.name = e.name.data(),
                               .nameLength = static_cast<uint32_t>(e.name.size()),
                               .size = e.isFolder ? 0 : e.size,
                               .wallSeconds = e.date == 0 ? 0 : wallClockSeconds(e.date),
                               .source = static_cast<uint16_t>(source),
                               .folder = e.isFolder});
        lineOf.push_back(lastLine);
        ++count[lastLine];
    });

    // Each line's entries in one run of children_, by name; a name twice
    // (the second walk of a folder) is kept once, as first listed.
    const uint32_t base = static_cast<uint32_t>(children_.size());
    std::vector<uint32_t> first(lines + 1, base);
    for (size_t i = 0; i < lines; ++i) first[i + 1] = first[i] + count[i];
    children_.resize(first[lines]);
    {
        std::vector<uint32_t> next(first.begin(), first.end() - 1);
        for (size_t i = 0; i < lineOf.size(); ++i)
            children_[next[lineOf[i]]++] = static_cast<Node>(firstNode + i);
    }
    // Frees the per-entry lines before the sorts; they are not needed after placement.
    lineOf = {};
    for (size_t i = 0; i < lines; ++i) {
        const auto begin = children_.begin() + first[i], end = begin + count[i];
        std::sort(begin, end, [&](Node a, Node b) {
            const int c = name(a).compare(name(b));
            // Equal names are ordered by node number, which is list order, so unique keeps the
            // first-listed one. The count shrinks to the kept names, and the slots past it stay in
            // children_ unused.
            return c != 0 ? c < 0 : a < b;
        });
        count[i] = static_cast<uint32_t>(
            std::unique(begin, end, [&](Node a, Node b) { return name(a) == name(b); }) - begin);
    }

    // Which folder entry each line fills; a line whose folder is no entry
    // of another line is where the catalogue starts.
    const auto give = [&](Node folder, uint32_t line) {
        Entry& f = nodes_[folder];
        f.folderLine = line;
        // The folder takes over the line's run as is; the run is already sorted and free of
        // duplicates.
        f.firstChild = first[line];
        f.childCount = count[line];
        for (uint32_t c = 0; c < count[line]; ++c) {
            Entry& child = nodes_[children_[first[line] + c]];
            child.parent = folder;
            if (child.folder) ++f.subfolders;
        }
    };
    std::vector<uint32_t> tops;
    for (size_t i = 0; i < lines; ++i) {
        const TextView path = table.pathAt(i);
        // Only a path's first line is placed. The entries of its duplicate lines already sit in
        // that line's run through canonical.
        if (canonical[i] != i) continue;
        TextView parentPath, part;
        Node owner = kNone;
        if (splitLastPart(path, parentPath, part)) {
            const auto it = lineOfPath.find(parentPath);
            if (it != lineOfPath.end()) {
                const uint32_t j = it->second;
                const auto begin = children_.begin() + first[j], end = begin + count[j];
                const auto at = std::lower_bound(begin, end, part, [&](Node n, TextView p) { return name(n) < p; });
                // The line fills the parent line's child of the same name only when that child is
                // a folder. A file of that name leaves the line a top.
                if (at != end && name(*at) == part && nodes_[*at].folder) owner = *at;
            }
        }
        if (owner != kNone) give(owner, static_cast<uint32_t>(i));
        else tops.push_back(static_cast<uint32_t>(i));
    }
    // A single starting line fills the source's top directly. Several lines each get a made folder
    // named by their last part, or "root" when the path has none.
    if (tops.size() == 1) {
        give(top, tops[0]);
        return;
    }
    std::vector<Text> taken;
    std::vector<Node> made;
    for (uint32_t line : tops) {
        TextView parentPath, part;
        if (!splitLastPart(table.pathAt(line), parentPath, part)) part = u"root";
        const Node folder = addMadeFolder(top, uniqueName(part, taken), source, sources_[source].topWallSeconds);
        give(folder, line);
        nodes_[folder].parent = top;
        made.push_back(folder);
    }
    // Runs after every give, so the made folders' run is the last appended to children_, as
    // setChildren needs.
    setChildren(top, made);
}

MountTree::Node MountTree::find(Node folder, TextView wanted) const {
    const Entry& f = nodes_[folder];
    const auto begin = children_.begin() + f.firstChild, end = begin + f.childCount;
    // The binary search depends on each run being sorted by name, which setChildren and addSource
    // ensure.
    const auto at = std::lower_bound(begin, end, wanted, [&](Node n, TextView w) { return name(n) < w; });
    return at != end && name(*at) == wanted ? *at : kNone;
}

Text MountTree::diskPath(Node n) const {
    const Node p = nodes_[n].parent;
    // The path comes from the parent folder's line. The root, a made folder under the root and a
    // made folder under another made folder have no parent line, so they get an empty path.
    if (n == kRoot || p == kNone || nodes_[p].folderLine == kNone) return {};
    const FolderTable& table = sources_[nodes_[n].source].index->folders();
    Text path(table.pathAt(nodes_[p].folderLine));
    path += name(n);
    return path;
}

Text mountFolderName(const Text& title, const Text& realName, bool titleRepeats) {
    // The title passes unchanged unless it repeats or is unfit. Otherwise "a/b" with real name "X"
    // becomes "a∕b (X)".
    const bool unfit = title.empty() || title == u"." || title == u".." || title.find(u'/') != Text::npos;
    if (!titleRepeats && !unfit) return title;
    Text name = title;
    for (char16_t& c : name)
        if (c == u'/') c = u'\u2215';
    return name + u" (" + realName + u")";
}

TextView MountTree::folderPath(Node folder) const {
    const Entry& f = nodes_[folder];
    // A folder made here has no line in any folder table.
    if (f.folderLine == kNone) return {};
    return sources_[f.source].index->folders().pathAt(f.folderLine);
}

}  // namespace mrv
