#pragma once
// A copy of an entry list's names for selective searches: every name
// lower-cased unit by unit (as the name query compares without case mode),
// each unit written as UTF-8 writes a character of its value (a surrogate
// too, in three bytes), one name after another, with the line each came
// from. A search for "pizza" then reads some 20 MB of names instead of the
// 90 MB list per million entries, and parses only the lines whose name
// holds it.
//
// The copy is derived data: it lives in the cache folder, is never exchanged,
// and records the identity of the list it was made from (device, inode,
// size, modification and change times) and the case rules it was lower-cased
// by. A list replaced or touched since, or new Unicode tables, make it
// stale, and the search makes it again. It only ever narrows which lines the
// search tests; every line it names is tested in full, and a damaged copy
// can make the search miss rows but never read outside it or make a row.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/MappedFile.h"
#include "core/Status.h"
#include "core/Text.h"

namespace mrv {

class NameCache {
public:
    // The names of one stretch of the list, as one thread reads them.
    struct Part {
        std::vector<uint32_t> lineStarts;  // the line's first unit in the list
        std::vector<uint32_t> nameEnds;    // where each name ends in `names` (past its "\n")
        std::string names;                 // "name\n" after "name\n", lower-cased, UTF-8
        bool tooLarge = false;             // past what 32-bit offsets hold: no copy
    };
    // The entry lines (those with a "/") of the UTF-16 list text in
    // [from, to); `from` starts a line.
    static Part readPart(const char16_t* data, size_t from, size_t to);

    // Makes the copy's folder when missing; false when it cannot be made or
    // written to (then a copy is not worth making).
    static bool prepareFolder(const std::string& path);
    // Writes the copy made of `parts` (the list's, in order) whole or not at
    // all, into the folder prepareFolder made.
    static Status save(const std::string& path, const MappedFile::Identity& list, const std::vector<Part>& parts);
    // Opens a saved copy: fails when it is missing, damaged, or was made
    // from another file than `list`.
    static Status load(const std::string& path, const MappedFile::Identity& list, NameCache& out);
    // The copy of `parts` in memory, for when it cannot be saved; empty when
    // a part was too large.
    static NameCache join(std::vector<Part>&& parts);

    bool usable() const { return names_ != nullptr; }
    size_t nameCount() const { return count_; }

    // How a search of the names is cut up; tests make the pieces small to
    // reach every edge with a small list.
    struct Cuts {
        size_t bytesPerThread = 4 * 1024 * 1024;  // fewer bytes of names are searched on one thread
        size_t stretchBytes = 8 * 1024 * 1024;    // searched, and the pages given back, a stretch at a time
        bool givePagesBack = true;                 // false: kept mapped for the next search
    };
    // The lines (their first units; rising unless the copy is damaged) whose
    // name holds any of `texts` once both are lower-cased unit by unit: a
    // superset of the lines whose name holds one in either case mode
    // (lower-casing a lower-cased unit again changes nothing, so a text
    // already lower-cased is found as is).
    std::vector<uint32_t> linesHolding(const std::vector<Text>& texts, const Cuts& cuts) const;
    std::vector<uint32_t> linesHolding(const std::vector<Text>& texts) const { return linesHolding(texts, Cuts()); }

    // "name" as the copy holds it (lower-cased, UTF-8).
    static std::string loweredUtf8(TextView name);

private:
    std::vector<uint32_t> linesHoldingOne(const std::string& needle, const Cuts& cuts) const;
    void point(const char* base, size_t count, size_t namesSize);
    static bool countParts(const std::vector<Part>& parts, size_t& count, size_t& namesSize);

    const uint32_t* lineStarts_ = nullptr;  // count_ of them
    const uint32_t* nameStarts_ = nullptr;  // count_ + 1: name k is [nameStarts_[k], nameStarts_[k + 1])
    const char* names_ = nullptr;
    size_t count_ = 0, namesSize_ = 0;
    std::string own_;                          // a copy made here, laid out as the file is
    std::shared_ptr<const MappedFile> file_;   // or the saved one, mapped
};

}  // namespace mrv
