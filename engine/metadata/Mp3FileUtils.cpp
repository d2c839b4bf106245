/*
 * Reads the ID3v1 block at a file's end and the ID3v2 frame list at its start through FileBytes,
 * keeping the fields or frames for the getters. The v2 reader decodes the header and any extended
 * header to find where frames start and end, then walks frame headers one by one, loading data
 * only for text and comment frames, and stops at padding, damage or a read error. The v2 getters
 * then take the first frame whose identifier matches the tag's version and decode it with the
 * ID3v2Frames helpers.
 */
#include "metadata/Mp3FileUtils.h"

#include <algorithm>
#include <functional>

namespace mrv {
namespace {

unsigned byteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

uint64_t syncSafe(std::string_view s, std::size_t at)
{
    // As written: 7 significant bits per byte. A stray high bit is not masked
    // away; the sum is checked against the file like any other size.
    return uint64_t{byteAt(s, at)} << 21 | uint64_t{byteAt(s, at + 1)} << 14
           | uint64_t{byteAt(s, at + 2)} << 7 | uint64_t{byteAt(s, at + 3)};
}

uint64_t bigEndian(std::string_view s, std::size_t at, int count)
{
    uint64_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | byteAt(s, at + static_cast<std::size_t>(i));
    return v;
}

bool isFrameIdChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// Frames whose data the getters read. The data of other frames (pictures can
// be megabytes) is not loaded; they keep their place in the list.
bool dataNeeded(const std::string& id)
{
    // Every frame whose identifier starts with T is loaded, not only the ones the getters ask for.
    return id[0] == 'T' || id == "COM" || id == "COMM";
}

}  // namespace

std::string removeUnsynchronisation(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    // previous holds the byte just read even when it was dropped, so FF 00 00 becomes FF 00: only
    // the first 00 after an FF goes.
    unsigned previous = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned b = byteAt(bytes, i);
        if (!(b == 0x00 && previous == 0xFF && i > 0)) out.push_back(static_cast<char>(b));
        previous = b;
    }
    return out;
}

// ---------------------------------------------------------------------------

bool TID3v1Tag::readFromFile(const std::string& fsPath)
{
    return read(FileBytes::open(fsPath));
}

bool TID3v1Tag::read(const FileBytes& file)
{
    *this = TID3v1Tag();
    if (!file.isOpen() || file.size() < 128) return false;
    const std::string block = file.read(file.size() - 128, 128);
    // A short read of the last 128 bytes counts as no tag.
    if (block.size() < 128 || block.compare(0, 3, "TAG") != 0) return false;
    const std::string_view b(block);
    auto text = [&](std::size_t from, std::size_t count) { return trimmed(fromWindows1252(b.substr(from, count))); };
    present_ = true;
    // A zero track number cannot be told from padding, so such a block is read as plain v1 with a
    // 30-byte comment.
    v11_ = b[125] == '\0' && b[126] != '\0';
    title_ = text(3, 30);
    artist_ = text(33, 30);
    album_ = text(63, 30);
    year_ = fromWindows1252(b.substr(93, 4));
    comment_ = text(97, v11_ ? 28 : 30);
    track_ = v11_ ? static_cast<int>(byteAt(b, 126)) : 0;
    genre_ = static_cast<int>(byteAt(b, 127));
    return true;
}

// ---------------------------------------------------------------------------

bool TID3v2Tag::readFromFile(const std::string& fsPath)
{
    return read(FileBytes::open(fsPath));
}

bool TID3v2Tag::read(const FileBytes& file)
{
    *this = TID3v2Tag();
    if (!file.isOpen()) return false;
    const std::string header = file.read(0, 10);
    if (header.size() < 10 || header.compare(0, 3, "ID3") != 0) return false;
    const int version = static_cast<int>(byteAt(header, 3));
    if (version < 2 || version > 4) return false;
    present_ = true;
    version_ = version;
    revision_ = static_cast<int>(byteAt(header, 4));
    flags_ = byteAt(header, 5);
    // Example: size bytes 00 00 02 01 give 2 << 7 | 1 = 257, plus the 10 header bytes, 267.
    tagSize_ = syncSafe(header, 6) + 10;
    if (version == 4 && (flags_ & 0x10)) tagSize_ += 10;

    // The tag still counts as present, with an empty frame list.
    if (version == 2 && (flags_ & 0x40)) return true;  // compressed v2.2: no frames

    // Frames end at the tag's end or the file's, whichever comes first.
    const uint64_t tagEnd = std::min(tagSize_, file.size());
    uint64_t start = 10;
    if (version >= 3 && (flags_ & 0x40)) {
        const std::string ext = file.read(10, 4);
        if (ext.size() < 4) return true;
        // The v2.4 size is taken as including its own four bytes; the v2.3 size, a plain
        // big-endian number, is not, hence 14 + size.
        start = version == 4 ? 10 + syncSafe(ext, 0) : 14 + bigEndian(ext, 0, 4);
    }
    // The tag stays present but has no frames.
    if (start >= tagEnd) return true;

    // Where frames are read from: the file itself, or for a v2.2/v2.3 tag with
    // unsynchronisation a copy of the rest of the tag with it undone.
    std::string copy;
    uint64_t end = tagEnd;
    std::function<std::string(uint64_t, std::size_t)> readAt;
    if (version <= 3 && (flags_ & 0x80)) {
        copy = removeUnsynchronisation(file.read(start, static_cast<std::size_t>(tagEnd - start)));
        // From here on positions count from the copy's start, and end is shorter by every removed
        // 00, so frame sizes are checked against the undone bytes.
        end = copy.size();
        start = 0;
        readAt = [&copy](uint64_t at, std::size_t n) {
            return at >= copy.size() ? std::string() : copy.substr(static_cast<std::size_t>(at), n);
        };
    } else {
        readAt = [&file](uint64_t at, std::size_t n) { return file.read(at, n); };
    }

    const std::size_t idLength = version == 2 ? 3 : 4;
    const std::size_t headerLength = version == 2 ? 6 : 10;
    uint64_t pos = start;
    while (pos < end) {
        // A frame header needs 6 bytes in v2.2 and 10 in v2.3 and v2.4.
        if (end - pos < headerLength) break;  // no room for a frame header
        const std::string fh = readAt(pos, headerLength);
        if (fh.size() < headerLength) break;
        // A zero byte or a lowercase letter in the identifier ends the list; nothing after it is
        // looked at.
        if (!std::all_of(fh.begin(), fh.begin() + static_cast<std::ptrdiff_t>(idLength), isFrameIdChar))
            break;  // padding
        TID3v2Frame frame;
        frame.id = fh.substr(0, idLength);
        uint64_t size = 0;
        unsigned formatFlags = 0;
        if (version == 2) {
            size = bigEndian(fh, 3, 3);
        } else {
            size = version == 3 ? bigEndian(fh, 4, 4) : syncSafe(fh, 4);
            formatFlags = byteAt(fh, 9);
        }
        const uint64_t dataAt = pos + headerLength;
        // A frame that runs past the tag (or the file) is damage: the frames
        // before it stay, it and the rest are dropped.
        if (size > end - dataAt) break;
        // In v2.3 only the grouping bit 0x20 may be set; in v2.4 the bits 0x40, 0x02 and 0x01 are
        // allowed and undone below. Any other set bit leaves the frame unusable with empty data.
        if (version == 3) frame.usable = (formatFlags & (0x80 | 0x40 | 0x10 | 0x08 | 0x04 | 0x02 | 0x01)) == 0;
        if (version == 4) frame.usable = (formatFlags & (0x80 | 0x20 | 0x10 | 0x08 | 0x04)) == 0;
        if (frame.usable && dataNeeded(frame.id)) {
            std::string data = readAt(dataAt, static_cast<std::size_t>(size));
            if (data.size() < size) break;  // read error: the list ends here
            // The v2.4 order matters: unsynchronisation is undone first, then the group byte and
            // after it the 4-byte data length are cut from the front.
            if (version == 4 && (formatFlags & 0x02)) data = removeUnsynchronisation(data);
            const bool grouped = (version == 3 && (formatFlags & 0x20)) || (version == 4 && (formatFlags & 0x40));
            if (grouped) data.erase(0, std::min<std::size_t>(1, data.size()));
            if (version == 4 && (formatFlags & 0x01)) data.erase(0, std::min<std::size_t>(4, data.size()));
            frame.data = std::move(data);
        }
        frames_.push_back(std::move(frame));
        // Frames whose data is not loaded still advance pos by their size, which was checked
        // against end above.
        pos = dataAt + size;
    }
    return true;
}

const TID3v2Frame* TID3v2Tag::firstFrame(const char* v22, const char* v23, const char* v24) const
{
    const char* id = version_ == 2 ? v22 : version_ == 3 ? v23 : v24;
    for (const TID3v2Frame& f : frames_)
        if (f.id == id) return &f;
    return nullptr;
}

Text TID3v2Tag::frameText(const char* v22, const char* v23, const char* v24) const
{
    const TID3v2Frame* f = firstFrame(v22, v23, v24);
    return f ? f->text() : Text();
}

Text TID3v2Tag::Title() const { return frameText("TT2", "TIT2", "TIT2"); }
Text TID3v2Tag::Artist() const { return frameText("TP1", "TPE1", "TPE1"); }
Text TID3v2Tag::Album() const { return frameText("TAL", "TALB", "TALB"); }
Text TID3v2Tag::Year() const { return frameText("TYE", "TYER", "TDRC"); }
Text TID3v2Tag::Genre() const { return resolveId3Genre(frameText("TCO", "TCON", "TCON")); }

Text TID3v2Tag::Comment() const
{
    const char* id = version_ == 2 ? "COM" : "COMM";
    for (const TID3v2Frame& f : frames_) {
        if (f.id != id) continue;
        Text description, text;
        f.comment(description, text);
        // A frame that comment() rejects also leaves the description empty, so it ends the search
        // with an empty text.
        if (description.empty()) return text;
    }
    return {};
}

}  // namespace mrv
