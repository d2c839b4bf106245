/*
 * Matches the records of a database's fingerprint file to its index entries by each entry's
 * position in IndexContents::forEach order. loadIndexFingerprints fills one slot per position, and
 * fingerprintsByPath reads those slots to key them by full path, so it needs a loaded result. A
 * record is taken only when the file's identity equals the packed index's and the record's name
 * and size equal the entry's.
 */
#include "analysis/IndexFingerprints.h"

#include "core/TextFile.h"

namespace mrv {

bool hasFingerprintFile(const AppPaths& paths, TextView realName) {
    return fileExists(fingerprintFilePath(paths, realName));
}

std::unordered_map<Text, Fingerprint> fingerprintsByPath(const IndexContents& index, const IndexFingerprints& prints) {
    std::unordered_map<Text, Fingerprint> out;
    size_t position = 0;
    index.forEach([&](const IndexedEntry& e) {
        const size_t at = position++;
        // Position counts every visited entry, folders included, so it lines up with the per-entry
        // slots that loadIndexFingerprints fills.
        if (prints.at(at)) out.emplace(Text(e.folder) + Text(e.name), prints.prints[at]);
    });
    return out;
}

IndexFingerprints loadIndexFingerprints(const AppPaths& paths, TextView realName, const IndexContents& index) {
    IndexFingerprints out;
    FingerprintFile file;
    const std::string path = fingerprintFilePath(paths, realName);
    if (Status s = FingerprintFile::read(path, file); !s) {
        out.warning = s.message();
        return out;
    }
    // A read that succeeds while no file is on disk returns with available false and no warning.
    if (!fileExists(path)) return out;
    IndexIdentity packed;
    // A failed identity read and an identity that differs give the same warning, and every entry
    // is left without a fingerprint.
    if (Status s = packedIndexIdentity(paths, realName, packed); !s || !(packed == file.identity())) {
        out.warning = path + " belongs to another index of the database (a run was cut short); index it "
                             "again to use its fingerprints";
        return out;
    }
    // Records by entry, in one pass: they were written in entry order.
    std::vector<int64_t> recordOf;
    for (size_t i = 0; i < file.size(); ++i) {
        const uint64_t entry = file.at(i).entry;
        // An entry line takes more than one byte: a position past the size
        // of the list is no entry of it (and must not size a table).
        if (entry == kNoEntry || entry >= packed.listSize) continue;
        // recordOf maps an entry number to its record's index, with -1 where no record names the
        // entry. A later record for the same entry replaces an earlier one.
        if (entry >= recordOf.size()) recordOf.resize(entry + 1, -1);
        recordOf[entry] = static_cast<int64_t>(i);
    }
    std::string name;
    size_t position = 0;
    index.forEach([&](const IndexedEntry& e) {
        const size_t at = position++;
        // Every entry gets a slot, even a folder or an entry without a record, so prints, stamps
        // and has stay indexed by forEach position.
        out.prints.emplace_back();
        out.stamps.emplace_back();
        out.has.push_back(false);
        if (e.isFolder || at >= recordOf.size() || recordOf[at] < 0) return;
        const FingerprintRecord r = file.at(static_cast<size_t>(recordOf[at]));
        name.clear();
        appendFsName(name, e.name);
        // The record must name this very entry: a name or size mismatch leaves has false for it.
        if (r.name != name || r.stamp.size != e.size) return;
        out.prints.back() = r.print;
        out.stamps.back() = r.stamp;
        out.has.back() = true;
    });
    // Set even when no entry matched: the file belongs to this index.
    out.available = true;
    return out;
}

}  // namespace mrv
