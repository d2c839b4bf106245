#pragma once
// Finds the places in UTF-16 text where any of a few texts occurs, ignoring
// case the way the name query does (each unit lower-cased alone). A search
// whose every query group needs some plain text ("pizza", "pdf") so tests
// only the lines that hold one, instead of every line of the entry list.
//
// Two units of each text serve as anchors, the two that show least in entry
// lines ("pizza": the two z), compared sixteen units at a time (AVX2, else
// eight with SSE2); a candidate is then checked unit by unit. A unit is an
// anchor only when at most two units lower-case to it ("p": "p" and "P";
// not "k", which the Kelvin sign K also lower-cases to), so no occurrence is
// ever missed.
#include <cstddef>
#include <vector>

#include "core/Text.h"

namespace mrv {

// How often a lower-case ASCII letter shows in English text: 0 for "e", the
// most frequent, to 25 for "z"; -1 for any other unit. Both scans anchor a
// text at its rarest units.
int englishLetterRank(char16_t c);

class PlainRunFinder {
public:
    PlainRunFinder(const std::vector<Text>& texts, bool caseSensitive);

    // False when a text has no anchor: every line must then be tested.
    bool usable() const { return usable_; }

    // Where the next occurrence of any of the texts starts, at `from` or
    // later, within [from, end); `end` when there is none.
    size_t next(const char16_t* data, size_t from, size_t end) const;

private:
    struct Needle {
        Text text;          // as the name is compared (lower-cased without case mode)
        size_t first = 0;   // offsets of the two anchors in `text`
        size_t last = 0;
        char16_t firstA = 0, firstB = 0, lastA = 0, lastB = 0;  // the units each anchor takes
    };
    size_t nextOf(const Needle& n, const char16_t* data, size_t from, size_t end) const;
    bool holdsAt(const Needle& n, const char16_t* at) const;

    std::vector<Needle> needles_;
    bool caseSensitive_;
    bool usable_ = true;
};

}  // namespace mrv
