#pragma once

namespace mrv {

// The engine writes counts and sizes with the decimal point and the
// thousands separator of the user's locale.
void useLocaleNumberSeparators();

}  // namespace mrv
