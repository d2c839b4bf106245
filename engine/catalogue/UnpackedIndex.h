#pragma once
// The unpacked pair of a database (<RealName>.dbt and .prt), checked against
// its pack (<RealName>.dbp) before anyone reads it.
//
// The pack is the index; the pair is a copy made for searching. A pair whose
// files differ from their entries in the pack - cut off by a crash, left
// from an index run killed between its renames, replaced by hand, missing -
// is unpacked again, each file streamed to a temporary name and renamed. A
// file matches its entry when its size equals the entry's and its time lies
// within the two seconds of the entry's (ZIP times have two-second steps;
// the builder packs each file with its own time, unpacking gives each file
// its entry's time). Anything else costs one unpack, never a wrong index.
//
// Without a pack, a whole pair is used as it is; an entry list without its
// folder table is damaged (its rows would have no folders), and so is a pack
// that cannot be unpacked.
#include <functional>
#include <optional>
#include <string>

#include "catalogue/IndexFolderLock.h"
#include "core/AppPaths.h"
#include "core/Text.h"

namespace mrv {

class UnpackedIndex {
public:
    enum State {
        Ready,       // the pair is there and whole: read it
        NotIndexed,  // no index files at all (never indexed): skip silently
        Damaged,     // `problem` says what is wrong: report once, skip
    };

    // Checks the pair (unpacking it where needed) under the databases
    // folder's lock, and keeps the shared lock until release(): open the
    // files meanwhile, so no index run replaces one of them in between.
    // `beforeWaiting` runs once when this must wait: for an unpack (its own,
    // or another's that holds the lock) or for an index run's last step.
    UnpackedIndex(const AppPaths& paths, TextView realName, const std::function<void()>& beforeWaiting = {});

    State state() const { return state_; }
    const std::string& problem() const { return problem_; }
    bool unpacked() const { return unpacked_; }  // a file was unpacked again
    void release() { lock_.reset(); }

private:
    void check(const AppPaths& paths, TextView realName, bool mayUnpack);

    std::optional<IndexFolderLock> lock_;
    State state_ = NotIndexed;
    std::string problem_;
    bool unpacked_ = false;
};

}  // namespace mrv
