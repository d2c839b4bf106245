#pragma once
// The catalogue of one or more databases as a tree of numbered nodes, the
// shape a file system serves (`mrv mount`) and an export walks: every entry
// of the index once, with its name, kind, size and date, each folder's
// children sorted by name for lookups, and for a file the path where its
// disk holds it now.
//
// Made in one pass over each index (plus one sort per folder); the nodes are
// views into the indexes, which must stay open while the tree is used. A
// node costs 56 bytes and its place in its parent's child list 4, so a
// million entries take about 60 MB beyond the index files' mapping.
//
// Where a database has one starting folder (its included folder, as a rule)
// that folder's entries are its top's children; where it has several, each
// is a child of the top named by its last path part ("Photos", "Photos (2)"
// where two end alike). A folder walked twice (included both on its own and
// below another included folder) shows its entries once. Every const member
// may be called from several threads at once.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "analysis/IndexContents.h"

namespace mrv {

class MountTree {
public:
    using Node = uint32_t;
    static constexpr Node kRoot = 0;
    static constexpr Node kNone = UINT32_MAX;

    struct Source {
        const IndexContents* index = nullptr;
        Text name;  // its top folder's name under a shared root; unused for the only source
        int64_t topWallSeconds = 0;  // the date given to folders the index has no entry of
    };
    // One source: its top is the root. Several: the root holds one folder
    // per source, named by its `name` (the caller makes them unique).
    explicit MountTree(std::vector<Source> sources);

    size_t size() const { return nodes_.size(); }
    TextView name(Node n) const { return {nodes_[n].name, nodes_[n].nameLength}; }
    bool isFolder(Node n) const { return nodes_[n].folder; }
    int64_t size(Node n) const { return nodes_[n].size; }
    // The stored date: seconds since 1970 of the local wall clock.
    int64_t wallSeconds(Node n) const { return nodes_[n].wallSeconds; }
    Node parent(Node n) const { return nodes_[n].parent; }
    size_t childCount(Node n) const { return nodes_[n].childCount; }
    Node child(Node n, size_t i) const { return children_[nodes_[n].firstChild + i]; }
    size_t subfolderCount(Node n) const { return nodes_[n].subfolders; }
    // The child of this name (units compared exactly), or kNone.
    Node find(Node folder, TextView name) const;
    // Which source the node belongs to (the root: 0).
    size_t sourceOf(Node n) const { return nodes_[n].source; }
    // Where the file is on its disk as the index gives it now (its folder's
    // path and its name); empty for the root and for folders made here.
    Text diskPath(Node n) const;
    // A folder's own path as the index gives it (ending with "/"); empty for
    // a folder made here and for one the index holds nothing in.
    TextView folderPath(Node folder) const;

private:
    struct Entry {
        const char16_t* name = nullptr;
        uint32_t nameLength = 0;
        Node parent = kNone;
        int64_t size = 0;
        int64_t wallSeconds = 0;
        uint32_t firstChild = 0;   // into children_
        uint32_t childCount = 0;
        uint32_t folderLine = kNone;  // a folder's line in its source's folder table
        uint32_t subfolders = 0;
        uint16_t source = 0;
        bool folder = false;
    };
    void addSource(size_t source, Node top);
    Node addMadeFolder(Node parent, Text name, size_t source, int64_t wallSeconds);
    void setChildren(Node folder, const std::vector<Node>& nodes);

    std::vector<Source> sources_;
    std::vector<Entry> nodes_;
    std::vector<Node> children_;
    std::deque<Text> madeNames_;  // names of folders made here; a deque keeps them in place
};

// The name of a database's folder where databases are mounted side by side:
// its title, or "Title (RealName)" where the title is shared with another
// database (`titleRepeats`) or cannot be one folder's name ("/" in it, ".",
// "..", empty); a "/" shows as the division slash U+2215, which looks alike.
Text mountFolderName(const Text& title, const Text& realName, bool titleRepeats);

}  // namespace mrv
