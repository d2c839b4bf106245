/*
 * Writes a MountTree as ncdu's JSON export through an AtomicFile. It writes the header, then opens
 * the root as the outer folder array, then walks the tree depth first, opening an array per folder
 * and writing one object per file. The text builds up in a string that is written out every
 * megabyte. Every failure returns before commit, so the file is only committed after the last
 * write.
 */
#include "analysis/NcduExport.h"

#include <vector>

#include "core/AtomicFile.h"
#include "core/WriteTarget.h"
#include "indexing/WallClock.h"

namespace mrv {

void appendNcduName(std::string& out, std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        switch (b) {
        // The characters JSON has short escapes for take them. Bytes of 0x80 and above fall
        // through to the default and are copied unchanged.
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (b < 0x20 || b == 0x7F) {  // ncdu's reader stops at a raw DEL
                out += "\\u00";
                out.push_back(kHex[b >> 4]);
                out.push_back(kHex[b & 15]);
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
}

namespace {

void appendObject(std::string& out, std::string_view name, int64_t size, int64_t mtime) {
    out += "{\"name\":";
    appendNcduName(out, name);
    // Negative sizes and dates are written as 0, and asize and dsize carry the same number.
    const std::string n = std::to_string(size < 0 ? 0 : size);
    out += ",\"asize\":" + n + ",\"dsize\":" + n + ",\"mtime\":" + std::to_string(mtime < 0 ? 0 : mtime) + "}";
}

}  // namespace

Status writeNcduExport(const MountTree& tree, TextView topName, const std::string& path, const std::string& version,
                       int64_t now) {
    std::string target;
    if (Status s = resolveWriteTarget(path, target); !s) return s;
    AtomicFile file;
    if (Status s = file.open(target); !s) return s;
    WallClock clock;
    // Converts the node's stored wall-clock seconds to Unix seconds through WallClock.
    const auto mtime = [&](MountTree::Node n) { return clock.unixOfWallSeconds(tree.wallSeconds(n)); };

    std::string out = "[1,2,{\"progname\":\"mrv\",\"progver\":";
    appendNcduName(out, version);
    out += ",\"timestamp\":" + std::to_string(now) + "},\n[";
    // The root's object opens the outer folder array. Its closing "]" is written when the root's
    // frame is popped.
    appendObject(out, toFsName(topName), 0, mtime(MountTree::kRoot));

    // Depth first with a stack of (folder, next child): a deep tree needs no
    // deep call stack.
    std::vector<std::pair<MountTree::Node, size_t>> stack{{MountTree::kRoot, 0}};
    while (!stack.empty()) {
        auto& [folder, next] = stack.back();
        // A folder with no child left closes its array and drops its frame. next is a reference
        // into stack, so it is advanced before emplace_back can move the vector.
        if (next == tree.childCount(folder)) {
            out += "]";
            stack.pop_back();
            continue;
        }
        const MountTree::Node n = tree.child(folder, next++);
        out += ",\n";
        if (tree.isFolder(n)) {
            out += "[";
            appendObject(out, toFsName(tree.name(n)), 0, mtime(n));
            stack.emplace_back(n, 0);
        } else {
            appendObject(out, toFsName(tree.name(n)), tree.size(n), mtime(n));
        }
        if (out.size() >= (1u << 20)) {  // a megabyte at a time: bounded memory for any catalogue
            if (Status s = file.write(out); !s) return s;
            out.clear();
        }
    }
    // Closes the outer [1,2,...] array.
    out += "]\n";
    if (Status s = file.write(out); !s) return s;
    // Only the commit makes the export appear at the target.
    return file.commit();
}

}  // namespace mrv
