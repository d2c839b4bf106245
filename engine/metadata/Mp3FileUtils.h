#pragma once
// The ID3 tag readers of MP3 files: ID3v1 (the 128 bytes at the end of the
// file) and ID3v2 (versions 2.2, 2.3 and 2.4, at the start). They only read,
// and only as far as title, artist, album, year, genre and comment need.
//
// ID3v1 block (128 bytes at the end of the file):
//   0-2 "TAG"  3-32 title  33-62 artist  63-92 album  93-96 year
//   97-126 comment, or 97-124 comment + 125 zero + 126 track (ID3v1.1, when
//   byte 125 is 0 and byte 126 is not)  127 genre number
//
// ID3v2 header (10 bytes): "ID3", major version, revision, flags, size as a
// synchronisation-safe integer (4 x 7 bits, most significant first) counting
// the tag without its header (and without the v2.4 footer).
//   flags v2.2: 0x80 unsynchronisation, 0x40 compression (no frames readable)
//   flags v2.3: 0x80 unsynchronisation, 0x40 extended header, 0x20 experimental
//   flags v2.4: as v2.3, and 0x10 footer present (10 more bytes)
// Frame header: v2.2 id(3) size(3, big-endian); v2.3 id(4) size(4,
// big-endian) flags(2); v2.4 id(4) size(4, synchronisation-safe) flags(2).
//
// Every offset and size found inside a file is checked against the file and
// the tag: a tag claiming more than the file holds is read only as far as the
// file goes, and a frame that does not fit ends the frame list.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Text.h"
#include "metadata/FileBytes.h"
#include "metadata/ID3v2Frames.h"

namespace mrv {

class TID3v1Tag {
public:
    // False (tag absent) when the file is missing, shorter than 128 bytes or
    // its last 128 bytes do not start with "TAG".
    bool readFromFile(const std::string& fsPath);
    bool read(const FileBytes& file);

    bool present() const { return present_; }
    bool isV11() const { return v11_; }
    const Text& Title() const { return title_; }
    const Text& Artist() const { return artist_; }
    const Text& Album() const { return album_; }
    const Text& Year() const { return year_; }      // four characters, not trimmed
    const Text& Comment() const { return comment_; }
    int Track() const { return track_; }            // ID3v1.1 only, else 0
    int GenreNumber() const { return genre_; }
    Text Genre() const { return id3GenreName(genre_); }  // empty for 126-255

private:
    bool present_ = false;
    bool v11_ = false;
    Text title_, artist_, album_, year_, comment_;
    int track_ = 0;
    int genre_ = 255;
};

class TID3v2Tag {
public:
    // False (tag absent) when the file is missing or does not start with an
    // "ID3" header of version 2, 3 or 4.
    bool readFromFile(const std::string& fsPath);
    bool read(const FileBytes& file);

    bool present() const { return present_; }
    int majorVersion() const { return version_; }
    int revision() const { return revision_; }
    unsigned flags() const { return flags_; }
    uint64_t tagSize() const { return tagSize_; }  // header (and footer) included
    const std::vector<TID3v2Frame>& frames() const { return frames_; }

    // The decoded text of the first frame with the field's identifier for the
    // tag's version; empty when there is none or it is unusable.
    Text Title() const;
    Text Artist() const;
    Text Album() const;
    Text Year() const;     // v2.4: the TDRC timestamp, such as "2004-05-06"
    Text Genre() const;    // resolved: "(17)" -> "Rock"
    Text Comment() const;  // of the first comment frame with an empty description

private:
    const TID3v2Frame* firstFrame(const char* v22, const char* v23, const char* v24) const;
    Text frameText(const char* v22, const char* v23, const char* v24) const;

    bool present_ = false;
    int version_ = 0;
    int revision_ = 0;
    unsigned flags_ = 0;
    uint64_t tagSize_ = 0;
    std::vector<TID3v2Frame> frames_;
};

// Undoes unsynchronisation: every 00 byte directly after an FF byte goes.
std::string removeUnsynchronisation(std::string_view bytes);

}  // namespace mrv
