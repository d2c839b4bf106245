/*
 * Reads EXIF fields from JPEG and TIFF files into named entries with display texts and numbers.
 * ProcessFile picks the reader by extension: readJpeg scans the sections for the first APP1
 * payload and hands it to processExifSegment, while readTiff takes the file's first bytes as the
 * TIFF structure itself. Both end in walkFirst, which points a Walk at the shared entry list,
 * error code, width and height, walks the directories, then derives the 35 mm focal length. reset
 * must come first, as it restores kExifNotExif, which walkFirst turns into kExifNone when no error
 * was set.
 */
#include "metadata/dEXIF.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <set>
#include <span>

#include "metadata/msData.h"

namespace mrv {
namespace {

// Bytes per value of the TIFF field types 0-12.
constexpr uint32_t kTypeSize[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
// Values of one entry turned into text; longer arrays are cut.
constexpr uint32_t kMaxValues = 128;
// Value texts without a conversion are cut to this many characters.
constexpr std::size_t kMaxText = 50;
// Sub-directories nest a handful deep in real files; a deeper chain is a
// crafted file, and the limit keeps the walk's stack small.
constexpr int kMaxDepth = 32;
// Entries walked per file, all directories together. A camera writes a few
// hundred; directories of a crafted file can overlap, each position walked
// once yet each a window onto the same thousands of entries, which would
// list millions of them.
constexpr uint32_t kMaxEntries = 8192;

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// "%0.1f" and "%5.2f" with "." as the decimal point, whatever the locale.
std::string formatNumber(const char* format, double value)
{
    // Only the width and precision are read; the conversion letter is ignored and the number is
    // always written in fixed notation. Example: "%5.2f" with 3.14159 gives width 5 and precision
    // 2, so "3.14" padded to " 3.14".
    std::string_view f(format);
    int width = 0, precision = 6;
    std::size_t i = 1;  // after '%'
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') width = width * 10 + (f[i++] - '0');
    if (i < f.size() && f[i] == '.') {
        ++i;
        precision = 0;
        while (i < f.size() && f[i] >= '0' && f[i] <= '9') precision = precision * 10 + (f[i++] - '0');
    }
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    // A failed conversion gives an empty text, which is then padded.
    std::string out(buffer, result.ec == std::errc() ? result.ptr : buffer);
    if (static_cast<int>(out.size()) < width) out.insert(0, static_cast<std::size_t>(width) - out.size(), ' ');
    return out;
}

std::string cutAndShow(std::string text)
{
    // The text is cut to kMaxText characters first, then each byte below 32 becomes '.'.
    if (text.size() > kMaxText) text.resize(kMaxText);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = '.';
    return text;
}

// One walk over one TIFF structure. visited and entriesLeft are shared by the whole recursion and
// bound it against loops and overlapping directories; the pointers write straight into the
// TimgData that set it up.
struct Walk {
    std::string_view data;  // the TIFF structure; offsets count from its start
    bool bigEndian = false;
    std::set<uint64_t> visited;
    uint32_t entriesLeft = kMaxEntries;
    TImageInfo* info = nullptr;
    std::string* error = nullptr;
    int64_t* width = nullptr;
    int64_t* height = nullptr;

    uint32_t u16(uint64_t at) const
    {
        const auto a = static_cast<unsigned char>(data[at]), b = static_cast<unsigned char>(data[at + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    }
    uint32_t u32(uint64_t at) const
    {
        // A 32-bit value is two 16-bit halves in the same byte order.
        const uint32_t a = u16(at), b = u16(at + 2);
        return bigEndian ? (a << 16 | b) : (b << 16 | a);
    }

    // Value i of an entry as an integer (integer types) or a fraction.
    struct Number {
        bool rational = false;
        int64_t num = 0;
        int64_t den = 1;
        // A zero denominator gives 0 instead of a division.
        double value() const { return rational ? (den == 0 ? 0.0 : static_cast<double>(num) / static_cast<double>(den)) : static_cast<double>(num); }
    };
    Number number(std::string_view v, uint16_t type, uint32_t i) const
    {
        Number n;
        // at is the byte offset of value i; v holds count values of this type's size, so i below
        // count keeps every read inside v.
        const uint64_t at = uint64_t{i} * kTypeSize[type];
        auto raw16 = [&](uint64_t p) {
            const auto a = static_cast<unsigned char>(v[p]), b = static_cast<unsigned char>(v[p + 1]);
            return static_cast<uint32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
        };
        auto raw32 = [&](uint64_t p) {
            const uint32_t a = raw16(p), b = raw16(p + 2);
            return bigEndian ? (a << 16 | b) : (b << 16 | a);
        };
        switch (type) {
        case 1: n.num = static_cast<unsigned char>(v[at]); break;
        case 6: n.num = static_cast<signed char>(v[at]); break;
        case 3: n.num = raw16(at); break;
        case 8: n.num = static_cast<int16_t>(raw16(at)); break;
        case 4: n.num = raw32(at); break;
        case 9: n.num = static_cast<int32_t>(raw32(at)); break;
        case 5: n.rational = true; n.num = raw32(at); n.den = raw32(at + 4); break;
        case 10:
            n.rational = true;
            n.num = static_cast<int32_t>(raw32(at));
            n.den = static_cast<int32_t>(raw32(at + 4));
            break;
        // Types 2, 7, 11 and 12 give a Number of 0.
        default: break;
        }
        return n;
    }

    static bool isInteger(uint16_t t) { return t == 1 || t == 3 || t == 4 || t == 6 || t == 8 || t == 9; }
    static bool isRational(uint16_t t) { return t == 5 || t == 10; }

    std::string valueText(const TTagEntry* entry, uint16_t type, uint32_t count, std::string_view v,
                          TImageInfoEntry& out) const
    {
        std::string text;
        if (type == 2) {
            text.assign(v);
            // Only one trailing NUL is dropped; inner NULs stay until cutAndShow turns them into
            // '.'.
            if (!text.empty() && text.back() == '\0') text.pop_back();
        } else if (type == 7) {
            text = "\"";
            for (char c : v) {
                const auto b = static_cast<unsigned char>(c);
                text.push_back(b < 32 || b > 126 ? '.' : c);
            }
            text += "\"";
        } else {
            // Example: an entry of 300 SHORT values shows the first 128, joined with ", ".
            const uint32_t shown = std::min(count, kMaxValues);
            for (uint32_t i = 0; i < shown; ++i) {
                if (i > 0) text += ", ";
                if (isInteger(type)) {
                    const int64_t n = number(v, type, i).num;
                    // With a code table on the known entry, each value goes through exifCodeText
                    // instead of being written as a number.
                    if (entry && entry->codes) text += exifCodeText(entry->codes, n);
                    else text += std::to_string(n);
                } else if (isRational(type)) {
                    const Number n = number(v, type, i);
                    text += std::to_string(n.num) + "/" + std::to_string(n.den);
                } else if (type == 11 || type == 12) {
                    // Float and double values are not decoded; each shows as this fixed text.
                    text += "-9999.99";
                } else {
                    text += "?";
                }
            }
            // number keeps only the first value, the quotient for a fraction; width, height and
            // the focal-length calculation read it.
            if (count > 0 && (isInteger(type) || isRational(type))) {
                out.hasNumber = true;
                out.number = number(v, type, 0).value();
            }
        }
        if (entry && entry->format) {
            // A format without "%s" replaces the whole text with the first value through
            // formatNumber, or 0 when the type has no numeric value.
            if (std::string_view(entry->format).find("%s") == std::string_view::npos) {
                double first = 0;
                if (count > 0 && (isInteger(type) || isRational(type))) first = number(v, type, 0).value();
                text = formatNumber(entry->format, first);
            }
        }
        // Example: a stored flash value of 25 gives "25", odd, so "On"; 16 gives "Off". A text
        // that is not one whole decimal integer, such as a code name or a list, becomes empty.
        // Flash texts skip cutAndShow.
        if (entry && entry->conversion == ExifConversion::Flash) {
            int64_t flash = 0;
            const auto r = std::from_chars(text.data(), text.data() + text.size(), flash);
            if (r.ec == std::errc() && r.ptr == text.data() + text.size())
                text = (flash & 1) ? "On" : "Off";
            else
                text.clear();  // not a number: no flash value
            return text;
        }
        return cutAndShow(std::move(text));
    }

    void directory(uint64_t at, std::span<const TTagEntry> table, int depth)
    {
        // Each directory offset is walked at most once per file, and the depth limit bounds the
        // recursion over distinct offsets; both return silently.
        if (depth > kMaxDepth || !visited.insert(at).second) return;
        if (at + 2 > data.size()) {
            *error = kExifBadDirectory;
            return;
        }
        const uint32_t n = u16(at);
        // Example: a directory at 8 with 3 entries needs bytes up to 8 + 2 + 3 * 12 = 46. Failing
        // either check sets kExifBadDirectory, yet entries already listed stay and other
        // directories are still walked.
        if (at + 2 + uint64_t{n} * 12 > data.size()) {
            *error = kExifBadDirectory;
            return;
        }
        for (uint32_t i = 0; i < n; ++i) {
            // entriesLeft is shared by all levels, so once it reaches 0 this directory and each
            // caller stop listing.
            if (entriesLeft == 0) return;  // the values read so far stay
            --entriesLeft;
            const uint64_t e = at + 2 + uint64_t{i} * 12;
            const auto tag = static_cast<uint16_t>(u16(e));
            const auto type = static_cast<uint16_t>(u16(e + 2));
            const uint32_t count = u32(e + 4);
            // Types above 12, and counts of zero, give length 0 and the entry is passed over
            // unlisted.
            const uint64_t length = type <= 12 ? uint64_t{count} * kTypeSize[type] : 0;
            if (length == 0) continue;
            uint64_t valueAt = e + 8;
            // Values of up to 4 bytes sit in the entry itself at e + 8; longer ones sit at the
            // offset stored there, and one that does not fit in data is skipped.
            if (length > 4) {
                valueAt = u32(e + 8);
                if (valueAt > data.size() || length > data.size() - valueAt) continue;  // outside the data
            }
            const std::string_view v = data.substr(static_cast<std::size_t>(valueAt), static_cast<std::size_t>(length));
            const TTagEntry* known = findExifTag(table, tag);
            TImageInfoEntry entry;
            entry.text = valueText(known, type, count, v, entry);
            // Tags not in the table are not listed, but they still use up entriesLeft and can
            // still lead into sub-directories below.
            if (known) {
                entry.tag = tag;
                entry.name = known->name;
                entry.type = type;
                entry.count = count;
                entry.raw.assign(v);
                const double number = entry.number;
                info->add(std::move(entry));
                // Sub-directories other than GPS are walked with the main table too, so width and
                // height can come from IFD0 tags and from 0xA002 and 0xA003; the value read last
                // wins.
                if (table.data() == exifMainTags().data()) {
                    if (tag == 0x0100 || tag == 0xA002) *width = static_cast<int64_t>(number);
                    if (tag == 0x0101 || tag == 0xA003) *height = static_cast<int64_t>(number);
                }
            }
            if (table.data() != exifMainTags().data() || !Walk::isInteger(type)) continue;
            // 0x8825 leads into a directory walked with the GPS table, the others into ones walked
            // with the main table; as only main-table walks get here, GPS directories nest no
            // further. Up to 128 offsets are followed, and negative ones from signed types are
            // skipped.
            if (tag == 0x8769 || tag == 0xA005 || tag == 0x014A || tag == 0x8825) {
                const auto sub = tag == 0x8825 ? exifGpsTags() : exifMainTags();
                const uint32_t offsets = std::min(count, kMaxValues);
                for (uint32_t k = 0; k < offsets; ++k) {
                    const int64_t offset = number(v, type, k).num;
                    if (offset >= 0) directory(static_cast<uint64_t>(offset), sub, depth + 1);
                }
            }
        }
    }
};

std::string lowerExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // Example: "/photos/IMG.JPG" gives ".jpg"; "/dir.d/file" gives empty, as its last dot comes
    // before the last slash.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return ext;
}

}  // namespace

const TImageInfoEntry* TImageInfo::find(std::string_view name) const
{
    // Names compare ASCII case-insensitively; the first match wins.
    for (const TImageInfoEntry& e : entries_)
        if (equalsIgnoringCase(e.name, name)) return &e;
    return nullptr;
}

void TimgData::reset()
{
    error_ = kExifNotExif;
    info_.clear();
    width_ = 0;
    height_ = 0;
}

std::string TimgData::lookup(std::string_view name) const
{
    const TImageInfoEntry* e = info_.find(name);
    return e ? e->text : std::string();
}

bool TimgData::ProcessFile(const std::string& fsPath)
{
    reset();
    fileName_ = fsPath;
    const std::string ext = lowerExtension(fsPath);
    // Only the extension decides; any other extension reads nothing.
    const bool jpeg = ext == ".jpg" || ext == ".jpeg" || ext == ".jpe";
    const bool tiff = ext == ".tif" || ext == ".tiff" || ext == ".nef";
    if (!jpeg && !tiff) return false;
    const FileBytes file = FileBytes::open(fsPath);
    if (!file.isOpen()) return false;
    return jpeg ? readJpeg(file) : readTiff(file);
}

void TimgData::walkFirst(std::string_view tiff, uint64_t /*base*/, uint64_t firstDirectory, bool bigEndian)
{
    Walk walk;
    walk.data = tiff;
    walk.bigEndian = bigEndian;
    walk.info = &info_;
    walk.error = &error_;
    walk.width = &width_;
    walk.height = &height_;
    walk.directory(firstDirectory, exifMainTags(), 0);
    computeFocalLength35();
    // An error set during the walk stays even when entries were found.
    if (error_ == kExifNotExif) error_ = kExifNone;
}

bool TimgData::processExifSegment(std::string_view payload)
{
    if (payload.substr(0, 4) != "Exif") {
        error_ = kExifBadHeader;
        return false;
    }
    // The TIFF structure starts six bytes into the payload; its offsets count from there.
    const std::string_view tiff = payload.size() > 6 ? payload.substr(6) : std::string_view();
    const std::string_view order = tiff.substr(0, 2);
    if (order != "II" && order != "MM") {
        error_ = kExifBadAlignment;
        return false;
    }
    if (tiff.size() < 8) {
        error_ = kExifIllegal;
        return false;
    }
    Walk probe;
    probe.data = tiff;
    probe.bigEndian = order == "MM";
    // Offset 4 of the TIFF header holds the first directory's offset; 0 is read as 8, just past
    // the header.
    uint64_t first = probe.u32(4);
    if (first == 0) first = 8;
    // The walk's outcome is not reported here; readJpeg judges success by the entry list.
    walkFirst(tiff, 0, first, probe.bigEndian);
    return true;
}

bool TimgData::readJpeg(const FileBytes& file)
{
    reset();
    try {
        const std::string head = file.read(0, 2);
        // Files not starting with FF D8 are not read.
        if (head != "\xFF\xD8") return false;
        uint64_t pos = 2;
        int sectionsRead = 0;
        int counted = 0;           // sections towards the first-five rule
        bool exifTaken = false;
        bool earlyMarker = false;  // EXIF, IPTC or comment among the first four
        while (sectionsRead < 20) {
            // Skip the FF fill bytes; the first other byte is the marker.
            int marker = -1;
            // Fill bytes are skipped 64 at a time; an empty read means the file ended before a
            // marker.
            while (marker < 0) {
                const std::string chunk = file.read(pos, 64);
                if (chunk.empty()) break;
                const std::size_t at = chunk.find_first_not_of('\xFF');
                if (at == std::string::npos) {
                    pos += chunk.size();
                    continue;
                }
                marker = static_cast<unsigned char>(chunk[at]);
                pos += at + 1;
            }
            // End of image (D9) and start of scan (DA) end the search.
            if (marker < 0 || marker == 0xD9 || marker == 0xDA) break;
            const std::string lengthBytes = file.read(pos, 2);
            if (lengthBytes.size() < 2) break;
            pos += 2;
            ++sectionsRead;
            const uint64_t length = uint64_t{static_cast<unsigned char>(lengthBytes[0])} << 8
                                    | static_cast<unsigned char>(lengthBytes[1]);
            // The length counts its own two bytes; a length below 2 gives no data and the section
            // is not whole.
            const uint64_t dataLength = length >= 2 ? length - 2 : 0;
            const bool whole = length >= 2 && pos + dataLength <= file.size();
            const uint64_t next = pos + dataLength;
            // Once an APP1 was taken, or five sections counted, later APP1 sections are skipped
            // uncounted, so they cannot trigger the stop below. exifTaken is set for the first
            // whole APP1 even when processExifSegment rejects it.
            if (marker == 0xE1 && (exifTaken || counted >= 5)) {
                pos = next;  // a later APP1 (XMP and the like): as if not there
                continue;
            }
            // Example: when the first four counted sections hold no whole APP1, APP13 or comment,
            // such as APP0, DQT, DQT and SOF0, the scan stops before the fifth.
            if (counted == 4 && !earlyMarker) break;  // the fifth is not looked at
            ++counted;
            if (whole) {
                if (marker == 0xE1) {
                    exifTaken = true;
                    processExifSegment(file.read(pos, static_cast<std::size_t>(dataLength)));
                }
                if (counted <= 4 && (marker == 0xE1 || marker == 0xED || marker == 0xFE)) earlyMarker = true;
            }
            pos = next;
        }
    } catch (const std::exception&) {
        error_ = kExifIllegal;
    }
    return !info_.entries().empty();
}

bool TimgData::readTiff(const FileBytes& file)
{
    reset();
    try {
        // Only the first 8 + kTiffHeldBytes bytes are held; values stored past them fall outside
        // data and are skipped.
        const std::string data = file.read(0, 8 + kTiffHeldBytes);
        const std::string_view order = std::string_view(data).substr(0, 2);
        if (order != "II" && order != "MM") return false;
        // The first directory is taken at offset 8, whatever the header's offset field holds.
        walkFirst(data, 0, 8, order == "MM");
    } catch (const std::exception&) {
        error_ = kExifIllegal;
    }
    return !info_.entries().empty();
}

void TimgData::computeFocalLength35()
{
    // A value stored in the file is kept and nothing is derived.
    if (info_.find("FocalLengthin35mmFilm")) return;
    auto numberOf = [&](std::string_view name, double fallback) {
        const TImageInfoEntry* e = info_.find(name);
        return e && e->hasNumber ? e->number : fallback;
    };
    double unit = std::round(numberOf("FocalPlaneResolutionUnit", 0));
    if (unit <= 0) unit = std::round(numberOf("ResolutionUnit", 0));
    // Unit 2 is taken as inches and 3 as centimetres; any other unit gives 0 and ends the
    // calculation.
    const double mmPerUnit = unit == 2 ? 25.4 : unit == 3 ? 10.0 : 0.0;
    const double focal = numberOf("FocalLength", 0);
    if (mmPerUnit == 0 || focal == 0) return;
    const double xRes = std::round(numberOf("FocalPlaneXResolution", 0));
    const double yRes = std::round(numberOf("FocalPlaneYResolution", 0));
    // Sensor size is pixels times millimetres per unit divided by pixels per unit. Example: 3000 x
    // 2000 pixels at 4000 per inch give 19.05 x 12.7 mm, a diagonal of about 22.90 mm, and a focal
    // length of 10 then gives about 18.90, shown as "18.90".
    const double sensorWidth = xRes > 0 ? static_cast<double>(width_) * mmPerUnit / xRes : 0;
    const double sensorHeight = yRes > 0 ? static_cast<double>(height_) * mmPerUnit / yRes : 0;
    // A missing resolution, or a width or height of 0, leaves the entry out.
    if (!(sensorWidth * sensorHeight > 0)) return;
    // 43.26661531 mm: the diagonal of a 36 x 24 mm frame.
    const double value = focal * 43.26661531 / std::sqrt(sensorWidth * sensorWidth + sensorHeight * sensorHeight);
    TImageInfoEntry entry;
    entry.tag = 0xA405;
    entry.name = "FocalLengthin35mmFilm";
    entry.hasNumber = true;
    entry.number = value;
    entry.text = formatNumber("%5.2f", value);
    info_.add(std::move(entry));
}

}  // namespace mrv
