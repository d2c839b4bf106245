#pragma once
// The name pass over one entry list: the lines an EntryFilter accepts, in
// the order of the file. The list is mapped, not read, and the pages scanned
// are given back as the scan goes on; the accepted lines are kept where they
// lie, with the mapping (MatchList holds it), unless a picker (LinePicker.h)
// keeps copies of the few it wants. Where every
// query group needs some plain text, only the lines that hold one are tested
// (PlainRunFinder); otherwise every line is. The list is split at line ends
// into one part per core, each scanned on its own thread into its own match
// list; the parts are joined in order. With a copy of the list's names
// (NameCache), only the lines whose name holds the text are read at all.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "indexing/FolderTable.h"
#include "indexing/IndexEntry.h"
#include "search/MatchList.h"
#include "search/NameCache.h"
#include "search/SearchRequest.h"

namespace mrv {

struct EntryListScan {
    MatchList matches;                 // in file order, not sorted yet
    EntryDateLayout layout = EntryDateLayout::WallClockSeconds;
    int64_t withoutFolder = 0;         // accepted lines whose folder the table lacks (left out)
};

class MappedFile;

// Where a search that needs some plain text in every name keeps the copy
// of the list's names it reads instead of the list (NameCache.h), and from
// what size of list on; no path: the list is always scanned.
struct NameCacheUse {
    std::string path;
    size_t fromBytes = 4 * 1024 * 1024;  // some 45 000 entries: below, the scan takes a millisecond
    // How the work is cut up (tests cut it small to reach every edge).
    NameCache::Cuts cuts;
    size_t readUnits = 4 * 1024 * 1024;  // the list is read for a copy (and given back) this much at a time
    // A copy kept by the caller between searches of this very list: used
    // when there is one, else set to the one loaded or made. None: loaded
    // for this search only.
    std::shared_ptr<const NameCache>* kept = nullptr;
    // Whether the pages read are given back as the scan goes on (a search
    // of a list opened for it alone) or left mapped for the next search.
    bool givePagesBack = true;
};

// `list` is the mapped entry list (opened while its folder table was read,
// so the two belong together).
void scanEntryList(const std::shared_ptr<const MappedFile>& list, const SearchRequest& request,
                   const FolderTable& folders, const std::atomic<bool>& stop, EntryListScan& out,
                   const NameCacheUse& cache = {});

}  // namespace mrv
