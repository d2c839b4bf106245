#pragma once
// The content part of a search request: what the file pass tests inside the
// files that passed the name, date, size and path conditions. `SearchRequest`
// holds one of these as its `content` member; the search panel and `mrv
// search` fill it once when a search starts.
//
// What the worker does with it, per database:
//   !ContentFilter                      -> batch delivery of the match list
//   ContentFilter && needsFilePass()    -> FilePass over the match list
//   ContentFilter && !needsFilePass()   -> nothing is delivered (Text mode
//                                          with an empty content box)
#include "core/Text.h"

namespace mrv {

// The three radio items of the content options menu.
enum class ContentKind {
    Text,   // "Search Text": phrases inside the file
    Music,  // "Search Music MP3": ID3 tags of ".mp3" files
    Photo,  // "Search Photo JPG - TIFF": EXIF data of ".jpg", ".jpeg", ".tif", ".tiff"
};

// Six texts as typed in the music panel. The file pass trims them and
// lower-cases them (Unicode simple mapping) itself, so the host may store
// them as typed. Empty means "any".
struct Mp3Criteria {
    Text Title{};
    Text Artist{};
    Text Album{};
    Text Year{};
    Text Genre{};
    Text Comment{};

    bool operator==(const Mp3Criteria&) const = default;
};

// A minimum and a maximum box of the photo panel, as typed. Each side is an
// arithmetic expression ("1/160", "2.8", "(1+1)/2"). Both empty: any value.
struct PhotoRange {
    Text Min{};
    Text Max{};

    bool isSet() const { return !Min.empty() || !Max.empty(); }
    bool operator==(const PhotoRange&) const = default;
};

// The Flash choice of `nxCbbFlash`, held as its short text.
namespace flash_choice {
inline constexpr char16_t FiredOff[] = u"Off";       // item 0 "Fired Off"
inline constexpr char16_t FiredOn[] = u"On";         // item 1 "Fired On"
inline constexpr char16_t Indifferent[] = u"On/Off"; // item 2 "Indifferent"
}  // namespace flash_choice

// The short text of item 0, 1 or 2 of `nxCbbFlash` (anything else: Indifferent).
inline Text flashChoiceText(int item)
{
    if (item == 0) return flash_choice::FiredOff;
    if (item == 1) return flash_choice::FiredOn;
    return flash_choice::Indifferent;
}

// The photo panel as typed. The photo values are 8-bit texts, so the file
// pass converts these to Windows-1252, trims them and lower-cases A to Z
// before comparing. Empty means "any".
struct PhotoCriteria {
    Text Make{};
    Text Model{};
    PhotoRange FNumber{};
    PhotoRange ExposureTime{};
    PhotoRange FocalLength{};
    PhotoRange FocalLengthIn35mmFilm{};
    PhotoRange ISOSpeedRatings{};
    Text Flash = flash_choice::Indifferent;  // "Off", "On" or "On/Off"

    bool operator==(const PhotoCriteria&) const = default;
};

struct ContentCriteria {
    bool ContentFilter = false;               // the "Content" box is checked
    ContentKind ContentMode = ContentKind::Text;
    Text ContentText{};                       // content phrases as typed
    bool ContentCaseSensitive = false;        // "  Case Sensitive"
    bool ContentWholeWord = false;            // "  Whole Word"
    Mp3Criteria Mp3{};                        // used in Music mode only
    PhotoCriteria Photo{};                    // used in Photo mode only

    // The file pass runs over a database's match list: "Content" is checked
    // and the mode is Music or Photo, or Text with a non-empty content box.
    bool needsFilePass() const
    {
        return ContentFilter && (ContentMode != ContentKind::Text || !ContentText.empty());
    }
    // "Content" is checked: the match list is never delivered as a batch,
    // whether or not a file pass runs.
    bool replacesBatchDelivery() const { return ContentFilter; }

    bool operator==(const ContentCriteria&) const = default;
};

}  // namespace mrv
