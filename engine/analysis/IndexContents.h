#pragma once
// The entries of one database's index, read from the index files alone -
// for the tools that look at a catalogue as a whole (duplicates, changes,
// browsing, the overview) while its disk may be on the shelf.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/AppPaths.h"
#include "core/DateTime.h"
#include "core/MappedFile.h"
#include "core/Status.h"
#include "core/Text.h"
#include "indexing/DiskPlace.h"
#include "indexing/FolderTable.h"
#include "indexing/IndexEntry.h"

namespace mrv {

struct IndexedEntry {
    TextView folder;  // its folder's path, ending with "/"
    TextView name;
    bool isFolder = false;
    int64_t size = 0;
    DateTime date = 0;  // local wall-clock time; 0 when the line holds none
};

// One line of the list as a pass over a whole catalogue that needs no
// names or dates reads it (the folder tree): cheaper than an entry.
struct IndexLineSketch {
    size_t folder = 0;  // its folder's line in the folder table
    bool isFolder = false;
    int64_t size = 0;
    size_t begin = 0, end = 0;  // where the line lies in the list, in units
};

class IndexContents {
public:
    // The index as it stands (the unpacked pair, checked against its pack as
    // a search checks it).
    // `beforeWaiting` runs once when the index files must be waited for.
    static Status openCurrent(const AppPaths& paths, TextView realName, IndexContents& out,
                              const std::function<void()>& beforeWaiting = {});
    // The index of the run before the last, from <RealName>.previous.dbp.
    static Status openPrevious(const AppPaths& paths, TextView realName, IndexContents& out);
    // An entry list and folder table given as their files' bytes (tests,
    // tools).
    static Status fromBytes(std::string entryList, std::string_view folderTable, IndexContents& out);

    // Every entry in the order of the list. Lines that do not parse, and
    // entries whose folder the table lacks, are passed over.
    void forEach(const std::function<void(const IndexedEntry&)>& visit) const;
    // The same lines as forEach, sketched.
    void forEachSketch(const std::function<void(const IndexLineSketch&)>& visit) const;
    // The entries of the lines that begin in [from, to) (units, as a sketch
    // gives them), as forEach gives them.
    void forEachIn(size_t from, size_t to, const std::function<void(const IndexedEntry&)>& visit) const;
    const FolderTable& folders() const { return folders_; }
    // Folders of a disk mounted elsewhere now read where it is (for what is
    // shown or opened; two generations compare as stored).
    void showAt(const DiskPlaces& places) { relocateFolders(folders_, places); }

private:
    Status setList(std::string_view bytes, const std::string& what);

    std::shared_ptr<const MappedFile> mapped_;
    std::string owned_;  // a list unpacked into memory, or decoded
    Text decoded_;
    const char16_t* text_ = nullptr;
    size_t units_ = 0;
    FolderTable folders_;
    EntryDateLayout layout_ = EntryDateLayout::WallClockSeconds;
};

}  // namespace mrv
