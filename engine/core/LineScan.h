#pragma once
// Finding line ends in UTF-16 text held in memory: the index files are
// scanned for them a million times per search.
#include <cstddef>

namespace mrv {

// Position of the first CR or LF in [from, end), or end. Eight units at a
// time where SSE2 is there (every x86-64).
size_t findLineEnd(const char16_t* data, size_t from, size_t end);

// Position of the first `unit` in [from, end), or end; eight at a time as
// above (the "/" between the fields of an index line, past a long name).
size_t findUnit(const char16_t* data, size_t from, size_t end, char16_t unit);

}  // namespace mrv
