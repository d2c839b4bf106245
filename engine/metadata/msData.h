#pragma once
// The EXIF tag tables: which tags the photo reader lists, under which name,
// and how their value texts are written. One table for the main directories
// (TIFF image directory, EXIF, interoperability and sub-directories), one for
// the GPS directory.
//
// Maker notes (tag 0x927C) are not decoded: their make-specific entries are
// not needed by the search. The maker note itself is listed like any other
// UNDEFINED tag.
#include <cstdint>
#include <span>
#include <string_view>

namespace mrv {

enum class ExifConversion { None, Flash };

struct TTagEntry {
    uint16_t tag;
    const char* name;
    // Value-code list: items "number:text" separated by ",", e.g.
    // "1:None Specified,2:Inch,3:Centimeter"; null when the tag has none.
    const char* codes = nullptr;
    // Format text applied to the value: "%s" (the joined value text),
    // "%0.1f" or "%5.2f" (the first value as a number); null for none.
    const char* format = nullptr;
    ExifConversion conversion = ExifConversion::None;
};

std::span<const TTagEntry> exifMainTags();
std::span<const TTagEntry> exifGpsTags();

// The entry of a tag in a table, or null.
const TTagEntry* findExifTag(std::span<const TTagEntry> table, uint16_t tag);

// The text a value-code list gives for a number; empty when it has none.
std::string_view exifCodeText(const char* codes, long long value);

}  // namespace mrv
