#pragma once
// The music and photo tests of the file pass, on criteria already prepared:
// music texts trimmed and lower-cased, photo texts in Windows-1252, trimmed,
// with A-Z lower-cased.
#include <string>

#include "core/Text.h"
#include "search/ContentCriteria.h"

namespace mrv {

struct PreparedMp3Criteria {
    Text Title, Artist, Album, Year, Genre, Comment;
};

struct PreparedPhotoRange {
    std::string Min, Max;
};

struct PreparedPhotoCriteria {
    std::string Make, Model;
    PreparedPhotoRange FNumber, ExposureTime, FocalLength, FocalLengthIn35mmFilm, ISOSpeedRatings;
    std::string Flash = "On/Off";
};

PreparedMp3Criteria prepareMp3Criteria(const Mp3Criteria& typed);
PreparedPhotoCriteria preparePhotoCriteria(const PhotoCriteria& typed);

// Music: the six fields of the ID3v1 tag, each directly followed by the same
// field of the ID3v2 tag, trimmed and lower-cased; every non-empty criterion
// must occur in its field. A file with neither tag fails.
bool musicTest(const std::string& fsPath, const PreparedMp3Criteria& criteria);

// Photo: Make and Model contain their criteria; each range that is set holds
// its value (bounds and value evaluated as expressions); the Flash value
// ("On"/"Off") occurs in the Flash choice. A photo without EXIF values fails
// every set criterion and, having no Flash value, the Flash condition.
bool photoTest(const std::string& fsPath, const PreparedPhotoCriteria& criteria);

// One range: both bounds empty holds; otherwise an empty bound is open, a
// bound or value without a numeric value fails, reversed bounds are swapped.
bool photoRangeHolds(const PreparedPhotoRange& range, std::string_view value);

}  // namespace mrv
