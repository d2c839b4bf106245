#pragma once
// The photo EXIF reader: finds the TIFF structure of a JPEG or TIFF file,
// walks its image file directories and lists every known tag with its value
// text, as far as the photo search needs.
//
// JPEG: FF D8, then at most 20 sections (FF..FF marker, 2-byte big-endian
// length counting itself, data). The EXIF segment is the first APP1 (E1)
// among the first five sections; when the fifth section is reached and none
// of the first four was the EXIF segment, an IPTC segment (ED) or a comment
// (FE), the walk stops there. Later APP1 segments (XMP) are ignored and do not
// count. D9 and DA end the walk. EXIF payload: "Exif", two bytes, then the
// TIFF header: "II" or "MM", 16-bit 42, 32-bit offset of the first directory
// (0 read as 8), all offsets counted from the TIFF header.
//
// TIFF: "II" or "MM"; the first directory is always read at file offset 8;
// the first 256000 bytes from offset 8 are held, offsets count from the start
// of the file.
//
// Directory: 16-bit count, 12-byte entries (tag, type, count, value or
// offset); a value of 4 bytes or less lies in the entry itself. Each
// directory is walked at most once (loops end), sub-directories (EXIF 0x8769,
// interoperability 0xA005, sub-IFDs 0x014A, GPS 0x8825) are walked where
// their tag stands, and nothing is read outside the held bytes. Maker notes
// are not decoded.
#include <cstdint>
#include <string>
#include <vector>

#include "metadata/FileBytes.h"

namespace mrv {

struct TImageInfoEntry {
    uint16_t tag = 0;
    std::string name;   // from the tag table
    uint16_t type = 0;
    uint32_t count = 0;
    std::string raw;    // the value's bytes as stored
    std::string text;   // the value text (8-bit)
    bool hasNumber = false;
    double number = 0;  // the first value as a number (rationals divided)
};

// The tags read, in reading order.
class TImageInfo {
public:
    const std::vector<TImageInfoEntry>& entries() const { return entries_; }
    // The first entry with the name (letters A-Z compared without case), or null.
    const TImageInfoEntry* find(std::string_view name) const;
    void add(TImageInfoEntry entry) { entries_.push_back(std::move(entry)); }
    void clear() { entries_.clear(); }

private:
    std::vector<TImageInfoEntry> entries_;
};

// Error texts of a read.
inline constexpr char kExifNotExif[] = "Not an EXIF file";
inline constexpr char kExifNone[] = "<none>";
inline constexpr char kExifIllegal[] = "Illegal Exif construction";
inline constexpr char kExifBadHeader[] = "Incorrect Exif header";
inline constexpr char kExifBadAlignment[] = "Invalid Exif alignment marker";
inline constexpr char kExifBadDirectory[] = "Illegally sized directory";

// Bytes of a TIFF file held for the walk, from offset 8 on.
inline constexpr std::size_t kTiffHeldBytes = 256000;

class TimgData {
public:
    // Reads a file, the kind chosen by its extension (any case): ".jpg",
    // ".jpeg", ".jpe" as JPEG; ".tif", ".tiff", ".nef" as TIFF. True when EXIF
    // values were found.
    bool ProcessFile(const std::string& fsPath);
    bool readJpeg(const FileBytes& file);
    bool readTiff(const FileBytes& file);

    // The value text of the first entry with that name, or empty.
    std::string lookup(std::string_view name) const;

    const std::string& fileName() const { return fileName_; }
    const std::string& errorText() const { return error_; }
    const TImageInfo& info() const { return info_; }
    int64_t width() const { return width_; }
    int64_t height() const { return height_; }

private:
    void reset();
    bool processExifSegment(std::string_view payload);
    void walkFirst(std::string_view tiff, uint64_t base, uint64_t firstDirectory, bool bigEndian);
    void computeFocalLength35();

    std::string fileName_;
    std::string error_ = kExifNotExif;
    TImageInfo info_;
    int64_t width_ = 0;
    int64_t height_ = 0;
};

}  // namespace mrv
