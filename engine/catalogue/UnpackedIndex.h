#pragma once
// The unpacked pair of a database (<RealName>.dbt and .prt), checked against
// its pack (<RealName>.dbp) before anyone reads it.
//
// The pack is the index; the pair is a copy made for searching. A pair whose
// files differ from their entries in the pack - cut off by a crash, left
// from an index run killed between its renames, replaced, zeroed or edited
// by hand, missing - is unpacked again, each file streamed to a temporary
// name and renamed. What the pair holds is checked, not only how large it
// is and when it was written: once the two files (and their pack) were found
// to hold what the pack's CRC-32 values say, their identities (device,
// inode, size, modification and change times, which restoring the times
// cannot fake) are recorded in the cache folder (pairRecordPath); while all
// three are still those very files no byte is read, and any other pair is
// read through once and compared with the CRC-32 its pack records. Anything
// else costs one unpack, never a wrong index.
//
// Without a pack, a whole pair is used as it is; an entry list without its
// folder table is damaged (its rows would have no folders), and so is a pack
// that cannot be unpacked.
#include <functional>
#include <optional>
#include <string>

#include "catalogue/IndexFolderLock.h"
#include "core/AppPaths.h"
#include "core/MappedFile.h"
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
    // The lock is waited for IndexFolderLock::kReaderWait at most (its
    // holder may be stopped); then the state is Damaged with a problem that
    // says so. While another holds it, a pair still recorded as checked is
    // Ready at once without the lock (readers must not depend on a writer
    // that may be stopped): the caller then opens the files and asks
    // unchangedSince() whether they were the checked ones, and if not
    // tries again with `mayReadUnlocked` false, which always takes the lock.
    UnpackedIndex(const AppPaths& paths, TextView realName, const std::function<void()>& beforeWaiting = {},
                  bool mayReadUnlocked = true);

    State state() const { return state_; }
    const std::string& problem() const { return problem_; }
    bool unpacked() const { return unpacked_; }  // a file was unpacked again
    void release() { lock_.reset(); }

    // Whether the entry list opened (`list`, its identity when opened) and
    // the folder table now at its path are the pair found Ready; always
    // true under the lock, where no writer can have replaced them.
    bool unchangedSince(const MappedFile::Identity& list) const;

private:
    void check(const AppPaths& paths, TextView realName, bool mayUnpack);
    void lockedOut(const AppPaths& paths);

    std::optional<IndexFolderLock> lock_;
    bool unlocked_ = false;
    std::string listIdentity_, tableIdentity_, tablePath_;  // when read without the lock
    State state_ = NotIndexed;
    std::string problem_;
    bool unpacked_ = false;
};

// Records the pair and the pack of `realName` as they are now as checked
// (the index run that has just written all three calls it). Only spares a
// later read of the pair: a failure to record is not reported.
void recordCheckedPair(const AppPaths& paths, TextView realName);

}  // namespace mrv
