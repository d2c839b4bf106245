#pragma once
// Builds TIFF structures, EXIF segments and JPEG files in memory for the
// photo reader tests. Directory 0 is the first directory at offset 8; an
// entry may point to another directory of the list by its index.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mrv::test {

struct ExifEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::string value{};    // bytes in the structure's byte order
    int directory = -1;     // >= 0: a LONG holding that directory's offset
    long offsetOverride = -1;  // >= 0: the value field holds this offset
};

class ExifBuilder {
public:
    explicit ExifBuilder(bool bigEndian = false) : big_(bigEndian) {}

    std::string u16(uint32_t v) const
    {
        const char a = static_cast<char>(v & 0xFF), b = static_cast<char>(v >> 8 & 0xFF);
        return big_ ? std::string{b, a} : std::string{a, b};
    }
    std::string u32(uint32_t v) const
    {
        return big_ ? u16(v >> 16) + u16(v & 0xFFFF) : u16(v & 0xFFFF) + u16(v >> 16);
    }

    ExifEntry ascii(uint16_t tag, std::string_view text) const
    {
        return {.tag = tag, .type = 2, .count = static_cast<uint32_t>(text.size()), .value = std::string(text)};
    }
    ExifEntry shorts(uint16_t tag, std::vector<uint32_t> values) const
    {
        ExifEntry e{.tag = tag, .type = 3, .count = static_cast<uint32_t>(values.size())};
        for (uint32_t v : values) e.value += u16(v);
        return e;
    }
    ExifEntry longs(uint16_t tag, std::vector<uint32_t> values) const
    {
        ExifEntry e{.tag = tag, .type = 4, .count = static_cast<uint32_t>(values.size())};
        for (uint32_t v : values) e.value += u32(v);
        return e;
    }
    ExifEntry rationals(uint16_t tag, std::vector<std::pair<uint32_t, uint32_t>> values) const
    {
        ExifEntry e{.tag = tag, .type = 5, .count = static_cast<uint32_t>(values.size())};
        for (auto [n, d] : values) e.value += u32(n) + u32(d);
        return e;
    }
    ExifEntry undefined(uint16_t tag, std::string_view bytes) const
    {
        return {.tag = tag, .type = 7, .count = static_cast<uint32_t>(bytes.size()), .value = std::string(bytes)};
    }
    static ExifEntry pointer(uint16_t tag, int directory)
    {
        return {.tag = tag, .type = 4, .count = 1, .directory = directory};
    }

    // The TIFF structure: header, then each directory followed by its values.
    // headerOffset: the first-directory offset written in the header.
    std::string tiff(const std::vector<std::vector<ExifEntry>>& directories, uint32_t headerOffset = 8) const
    {
        std::vector<uint32_t> at;
        uint32_t pos = 8;
        for (const auto& d : directories) {
            at.push_back(pos);
            pos += 2 + 12 * static_cast<uint32_t>(d.size()) + 4;
            for (const auto& e : d)
                if (e.directory < 0 && e.value.size() > 4) pos += static_cast<uint32_t>((e.value.size() + 1) & ~std::size_t{1});
        }
        std::string out = big_ ? "MM" : "II";
        out += u16(42) + u32(headerOffset);
        for (std::size_t i = 0; i < directories.size(); ++i) {
            const auto& d = directories[i];
            uint32_t dataPos = at[i] + 2 + 12 * static_cast<uint32_t>(d.size()) + 4;
            std::string data;
            out += u16(static_cast<uint32_t>(d.size()));
            for (const auto& e : d) {
                out += u16(e.tag) + u16(e.type) + u32(e.count);
                if (e.directory >= 0) {
                    out += u32(at[static_cast<std::size_t>(e.directory)]);
                } else if (e.offsetOverride >= 0) {
                    out += u32(static_cast<uint32_t>(e.offsetOverride));
                } else if (e.value.size() <= 4) {
                    out += e.value + std::string(4 - e.value.size(), '\0');
                } else {
                    out += u32(dataPos);
                    std::string v = e.value;
                    if (v.size() % 2) v += '\0';
                    data += v;
                    dataPos += static_cast<uint32_t>(v.size());
                }
            }
            out += u32(0);  // no next directory
            out += data;
        }
        return out;
    }

private:
    bool big_;
};

// The payload of an APP1 EXIF segment holding this TIFF structure.
inline std::string exifPayload(std::string_view tiff) { return std::string("Exif\0\0", 6) + std::string(tiff); }

struct JpegSection {
    unsigned char marker;
    std::string payload;
};

// FF D8, the sections (FF marker, length, payload), then FF D9.
inline std::string jpeg(const std::vector<JpegSection>& sections)
{
    std::string out = "\xFF\xD8";
    for (const auto& s : sections) {
        const std::size_t len = s.payload.size() + 2;
        out += '\xFF';
        out += static_cast<char>(s.marker);
        out += static_cast<char>(len >> 8 & 0xFF);
        out += static_cast<char>(len & 0xFF);
        out += s.payload;
    }
    return out + "\xFF\xD9";
}

}  // namespace mrv::test
