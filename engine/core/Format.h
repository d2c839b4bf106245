#pragma once
// Display texts for counts, sizes and durations, shared by the status panels,
// the catalogue grid and the result list. Safe to call from any thread.
#include <cstdint>

#include "core/Text.h"

namespace mrv {

// Regional separators. The host sets them once from the user's locale at
// start; tests set them explicitly.
struct NumberSeparators {
    char16_t decimal = u'.';
    char16_t thousands = u',';
};
void setNumberSeparators(NumberSeparators separators);
NumberSeparators numberSeparators();

// The unit word after sizes below 1025 bytes ("Bytes" by default); it changes
// when a language file is applied.
void setSizeUnitWord(TextView word);
Text sizeUnitWord();

Text countText(double count);          // "1,234,567"
Text sizeText(int64_t bytes);          // "1.5 KB", "0 Bytes" for 0
Text durationText(int32_t milliseconds);  // "01m 05s 020ms"
// Number with at most two decimals, half away from zero, no trailing zeros,
// no digit for zero: the "#.##" pattern.
Text twoDecimalsText(double value);

}  // namespace mrv
