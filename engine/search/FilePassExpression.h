#pragma once
// The arithmetic expressions of the photo ranges, so that a typed fraction
// such as 1/160 compares by value with a stored 10/1600.
//
//   expression: term { ("+" | "-") term }        left to right
//   term:       factor { ("*" | "/") factor }    left to right
//   factor:     number | "(" expression <any one character> | "+" factor | "-" factor
//   number:     digit { digit | "." }, read as far as it is a decimal number
//               with "." as the point ("1.2.3" is 1.2)
// Blanks are skipped between symbols. Evaluation stops at the first
// character that does not fit where it stands; the rest is ignored, so
// "1/160, 1/200" is 1/160.
//
// No value (nullopt): an empty or blank text, a text that does not start with
// a number, a sign or "(", an operator without its operand, a division by
// zero, or a result that is not finite. The photo test treats no value as:
// an empty bound is open on its side; any other text without a value (bound
// or photo value) fails the range.
#include <optional>
#include <string_view>

namespace mrv {

std::optional<double> evaluatePhotoExpression(std::string_view text);

}  // namespace mrv
