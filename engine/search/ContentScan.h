#pragma once
// The text test of the content search: does a file of unknown encoding
// contain the phrases of a content query?
//
// Each phrase is looked for by two scans, and is found when either finds it:
//
// Primary scan, by the file's byte-order mark:
//   FF FE     UTF-16LE after the mark, 16-bit units against the phrase
//   FE FF     UTF-16BE after the mark, likewise with every unit's bytes swapped
//   EF BB BF  UTF-8 after the mark, whole characters against the phrase
//   other     the whole file as Windows-1252 bytes against the phrase in
//             Windows-1252 (an unrepresentable character becomes "?")
//   Case folding: Windows-1252 lower-case table for bytes; the Unicode simple
//   lower-case mapping per character for UTF-16 and UTF-8, on both sides.
//   Whole Word: the neighbours of a match must be delimiters (or the start of
//   the text after the mark / the end of the file). Bytes are word characters
//   when their Windows-1252 character is alphanumeric; UTF-16 units (and the
//   decoded neighbours of a UTF-8 match) when Unicode calls them alphanumeric.
//   So "_" is a delimiter here: "cola" is a whole word in "Coca_cola".
//
// Fallback scan: the file from its very first byte as UTF-16LE (a trailing odd
// byte ignored), so UTF-16 text without a mark, and UTF-16 strings inside
// other files, are found. Case folding by the Unicode simple mapping. Its
// Whole Word delimiters are the code points 0-47, 58-64, 91-94, 96 and
// 123-126 only: letters, digits, "_" and everything above 127 are word
// characters, so "cola" is not a whole word in "Coca_cola" for this scan.
//
// Files up to 4 MB are read whole and scanned in place; larger files, files
// that grow while read and other byte sources stream through fixed blocks
// (61440 bytes; both scans read the same blocks), so memory does not depend
// on their size. Both ways search with the same matcher and give the same
// answers: a match may run across block boundaries, and every position is
// tried, so overlapping candidates ("aab" in "aaab") are found. The fallback
// is skipped where it cannot find anything the primary scan would not (a
// file with the UTF-16LE mark) and, in a whole text, where it cannot find
// anything at all (no zero byte in the text while every unit that could
// start the phrase holds one).
// All phrases of a query are looked for in one read of the file; the answer
// is the same as testing each phrase on its own, group by group.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Text.h"
#include "search/ContentQuery.h"

namespace mrv {

struct ContentOptions {
    bool caseSensitive = false;  // "  Case Sensitive"
    bool wholeWord = false;      // "  Whole Word"
};

// The block of a streamed read.
inline constexpr std::size_t kBlockBytes = 61440;
// Files up to this size are read whole into a buffer kept per thread and
// scanned in place (the same answers; larger files stream through blocks).
inline constexpr std::size_t kWholeFileBytes = 4u << 20;

// Reads up to `capacity` bytes into `buffer`; returns the count, 0 at the end
// or on a read error.
using ByteSource = std::function<std::size_t(unsigned char* buffer, std::size_t capacity)>;

// A content query prepared once per search (phrases converted and folded,
// tables built), then used for any number of files, from any thread.
class ContentMatcher {
public:
    ContentMatcher(const ContentQuery& query, ContentOptions options);
    ~ContentMatcher();
    ContentMatcher(ContentMatcher&&) noexcept;
    ContentMatcher& operator=(ContentMatcher&&) noexcept;

    // The text test. Returns the index of the first group whose phrases are
    // all found (an empty group accepts every file), or -1. A file that
    // cannot be opened or read contains nothing. When `cancel` becomes true
    // the read ends early (the answer is then meaningless).
    int testFile(const std::string& fsPath, const std::atomic<bool>* cancel = nullptr) const;
    // The same over bytes from any source (memory, a pipe), block by block;
    // tests choose small blocks so that block ends fall inside phrases
    // (blocks under 3 bytes are made 3, to hold the mark).
    int testSource(const ByteSource& source, std::size_t blockBytes = kBlockBytes) const;
    // The same over a whole text in memory, scanned in place.
    int testBytes(std::string_view bytes) const;

    const ContentQuery& query() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The phrase test for one phrase (used by tests and tools).
bool phraseFoundInBytes(std::string_view bytes, TextView phrase, ContentOptions options);

}  // namespace mrv
