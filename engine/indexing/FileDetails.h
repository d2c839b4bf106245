#pragma once
// What the walk reports for every entry.
#include <cstdint>
#include <string_view>

#include "core/Text.h"

namespace mrv {

// A file time as the file system keeps it: UTC seconds and nanoseconds since
// 1970-01-01.
struct FileTime {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
};

// Attribute bits of an entry, in the values the index formats know them by.
enum FileAttribute : uint32_t {
    AttrReadOnly = 0x1,      // the owner may not write it
    AttrHidden = 0x2,        // the name begins with "."
    AttrDirectory = 0x10,    // a folder (never a link to one)
    AttrArchive = 0x20,      // a regular file
    AttrReparsePoint = 0x400 // a symbolic link
};

struct FileDetails {
    TextView Location;     // the folder as walked, ending with "/"
    TextView Name;         // the entry's name (fromFsName of its bytes)
    // The name's bytes as the file system gave them, when the walk has them
    // at hand (empty otherwise): a step that needs the bytes again need not
    // convert Name back.
    std::string_view RawName;
    uint32_t Attributes = 0;
    int64_t Size = 0;      // bytes; always 0 for folders
    FileTime Created;      // birth time where the file system keeps one, else the status-change time
    FileTime Written;      // last write
    FileTime Accessed;     // last access
    // What the walk's own look at the entry saw besides, so that a later
    // step need not look again: the status change, the file system and
    // the inode (Inode 0: not known).
    FileTime Changed;
    uint64_t Device = 0, Inode = 0;
    bool isFolder() const { return (Attributes & AttrDirectory) != 0; }
};

}  // namespace mrv
