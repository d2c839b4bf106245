#pragma once
// The content fingerprints of a database's entries, read with its index and
// its fingerprint file (FingerprintFile.h) alone: the disk may be on the
// shelf. A record counts only while the file belongs to the index in place
// (the same entry list) and names the entry it stands beside (its name and
// size): a fingerprint is never given to another file.
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/IndexContents.h"
#include "core/AppPaths.h"
#include "indexing/ContentFingerprint.h"
#include "indexing/FingerprintFile.h"

namespace mrv {

struct IndexFingerprints {
    // Per entry, in the order of IndexContents::forEach.
    std::vector<Fingerprint> prints;
    std::vector<FileStamp> stamps;  // of the file when it was fingerprinted
    std::vector<bool> has;
    bool available = false;  // a fingerprint file that belongs to this index
    std::string warning;     // why not, when a file is there but unusable
    bool at(size_t entry) const { return entry < has.size() && has[entry]; }
};

IndexFingerprints loadIndexFingerprints(const AppPaths& paths, TextView realName, const IndexContents& index);

// The fingerprints by full path (folder and name as the index holds them),
// for rows a search found.
std::unordered_map<Text, Fingerprint> fingerprintsByPath(const IndexContents& index, const IndexFingerprints& prints);

// Whether a database has a fingerprint file at all (the window asks this
// for its rows' databases before it offers "by content").
bool hasFingerprintFile(const AppPaths& paths, TextView realName);

}  // namespace mrv
