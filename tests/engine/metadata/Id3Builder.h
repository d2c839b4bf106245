#pragma once
// Builds ID3v1 blocks and ID3v2 tags in memory for the tag reader tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mrv::test {

inline std::string padded(std::string_view text, std::size_t size, char fill = '\0')
{
    std::string out(text.substr(0, size));
    out.resize(size, fill);
    return out;
}

struct Id3v1Fields {
    std::string title{}, artist{}, album{}, year{}, comment{};
    int genre = 255;
    int track = -1;   // >= 0: ID3v1.1 (byte 125 zero, byte 126 the track)
    char fill = '\0'; // padding of the text fields
};

inline std::string id3v1(const Id3v1Fields& f)
{
    std::string b = "TAG";
    b += padded(f.title, 30, f.fill);
    b += padded(f.artist, 30, f.fill);
    b += padded(f.album, 30, f.fill);
    b += padded(f.year, 4, f.fill);
    if (f.track >= 0) {
        b += padded(f.comment, 28, f.fill);
        b += '\0';
        b += static_cast<char>(f.track);
    } else {
        b += padded(f.comment, 30, f.fill);
    }
    b += static_cast<char>(f.genre);
    return b;
}

inline std::string syncSafe(uint32_t v)
{
    return {static_cast<char>(v >> 21 & 0x7F), static_cast<char>(v >> 14 & 0x7F),
            static_cast<char>(v >> 7 & 0x7F), static_cast<char>(v & 0x7F)};
}

inline std::string bigEndian(uint32_t v, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i) & 0xFF);
    return out;
}

// FF followed by 00 or by a byte >= E0 gets a 00 inserted, as writers do.
inline std::string unsynchronise(std::string_view bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        const auto b = static_cast<unsigned char>(bytes[i]);
        const bool last = i + 1 == bytes.size();
        if (b == 0xFF && (last || static_cast<unsigned char>(bytes[i + 1]) >= 0xE0 || bytes[i + 1] == '\0'))
            out += '\0';
    }
    return out;
}

struct Id3Frame {
    std::string id{};
    std::string data{};        // exactly as it goes into the frame
    unsigned char flags2 = 0;  // format flags (v2.3, v2.4)
    long sizeOverride = -1;    // >= 0: the size written in the header instead
};

// A text frame's data: encoding byte and the encoded text.
inline std::string textData(unsigned char encoding, std::string_view encoded)
{
    return std::string(1, static_cast<char>(encoding)) + std::string(encoded);
}

inline std::string utf16le(std::u16string_view text, bool bom)
{
    std::string out = bom ? "\xFF\xFE" : "";
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

inline std::string utf16be(std::u16string_view text, bool bom)
{
    std::string out = bom ? "\xFE\xFF" : "";
    for (char16_t c : text) {
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

inline std::string frameBytes(int version, const Id3Frame& f)
{
    const uint32_t size = f.sizeOverride >= 0 ? static_cast<uint32_t>(f.sizeOverride)
                                              : static_cast<uint32_t>(f.data.size());
    std::string out = f.id;
    if (version == 2) {
        out += bigEndian(size, 3);
    } else {
        out += version == 3 ? bigEndian(size, 4) : syncSafe(size);
        out += '\0';
        out += static_cast<char>(f.flags2);
    }
    return out + f.data;
}

struct Id3v2Options {
    int version = 3;
    unsigned char flags = 0;
    std::size_t padding = 0;
    std::string extendedHeader{};// bytes placed right after the header
    long sizeOverride = -1;      // >= 0: the tag size written in the header
    bool unsynchronise = false;  // v2.2/2.3: whole-tag unsynchronisation
};

inline std::string id3v2(const std::vector<Id3Frame>& frames, const Id3v2Options& o = {})
{
    std::string body = o.extendedHeader;
    std::string framesPart;
    for (const Id3Frame& f : frames) framesPart += frameBytes(o.version, f);
    framesPart += std::string(o.padding, '\0');
    unsigned char flags = o.flags;
    if (o.unsynchronise) {
        framesPart = unsynchronise(framesPart);
        flags |= 0x80;
    }
    body += framesPart;
    const uint32_t size = o.sizeOverride >= 0 ? static_cast<uint32_t>(o.sizeOverride)
                                              : static_cast<uint32_t>(body.size());
    std::string out = "ID3";
    out += static_cast<char>(o.version);
    out += '\0';
    out += static_cast<char>(flags);
    out += syncSafe(size);
    return out + body;
}

}  // namespace mrv::test
