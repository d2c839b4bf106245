#pragma once
// ID3v2 frames and the texts inside them, and the ID3 genre list.
//
// A frame's data is what remains after its header and any group or
// data-length prefix. Text frames: one encoding byte, then the text:
//   0 (and any value other than 1-3)  8-bit Windows-1252
//   1  UTF-16 with a mark: FE FF big-endian, otherwise the first two bytes are
//      taken as the mark and the rest is little-endian
//   2  UTF-16BE without a mark
//   3  UTF-8
// Decoded texts are trimmed (codes 0-32 off both ends), so terminating NULs
// go; NULs inside (the separators between several v2.4 values) stay.
// Comment frames: encoding, 3-byte language, description, terminator (00, or
// 00 00 at an even offset from the description's start for encodings 1 and
// 2), text.
#include <string>
#include <string_view>

#include "core/Text.h"

namespace mrv {

struct TID3v2Frame {
    std::string id;     // 3 characters (v2.2) or 4 (v2.3, v2.4)
    bool usable = true; // false: compressed, encrypted or otherwise unreadable
    std::string data;   // without frame header, group byte and data length

    // The frame read as a text frame; empty for an unusable frame.
    Text text() const;
    // The frame read as a comment frame: false (and both empty) when unusable
    // or too short to hold a description and a text.
    bool comment(Text& description, Text& commentText) const;
};

// The bytes decoded with an ID3 text encoding byte, then trimmed.
Text decodeId3Text(unsigned char encoding, std::string_view bytes);

// Number of names in the genre list (0-125); numbers from 126 on have none.
inline constexpr int kId3GenreCount = 126;
// The name of genre number 0-125, or empty.
Text id3GenreName(int number);
// A genre frame's text resolved: "(17)" and "(17)Rock" become "Rock";
// "Trip-Hop" and "(RX)" stay as they are.
Text resolveId3Genre(TextView genre);

}  // namespace mrv
