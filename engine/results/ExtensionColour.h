#pragma once
// Text colours of result rows by extension (with "Results with Colored
// Lines" on). Whole extensions compare after lower-casing: ".PDF" is red,
// ".docx" and ".jpe" get no colour, and folder rows never match because their
// extension is the folder label.
#include <cstdint>
#include <optional>

#include "core/Text.h"

namespace mrv {

// 0xRRGGBB, or nothing: the window-text colour stays.
std::optional<uint32_t> extensionColour(TextView extension);

}  // namespace mrv
