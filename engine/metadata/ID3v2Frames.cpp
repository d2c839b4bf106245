/*
 * Decodes the texts inside ID3v2 frames and turns genre numbers into names. The frame getters pass
 * their data to decodeId3Text, which picks a decoder by the encoding byte and trims the result.
 * Comment frames are first split at the description's terminator, and genre texts are resolved
 * against the fixed list by number.
 */
#include "metadata/ID3v2Frames.h"

#include <array>

namespace mrv {
namespace {

// The genre list of the ID3v1 standard and its Winamp extension, spelled as
// the tags in the wild spell them ("Psychadelic", "Progessive Rock").
constexpr std::array<const char16_t*, kId3GenreCount> kGenres = {
    u"Blues", u"Classic Rock", u"Country", u"Dance", u"Disco", u"Funk", u"Grunge",
    u"Hip-Hop", u"Jazz", u"Metal", u"New Age", u"Oldies", u"Other", u"Pop", u"R&B",
    u"Rap", u"Reggae", u"Rock", u"Techno", u"Industrial", u"Alternative", u"Ska",
    u"Death Metal", u"Pranks", u"Soundtrack", u"Euro-Techno", u"Ambient", u"Trip-Hop",
    u"Vocal", u"Jazz+Funk", u"Fusion", u"Trance", u"Classical", u"Instrumental", u"Acid",
    u"House", u"Game", u"Sound Clip", u"Gospel", u"Noise", u"AlternRock", u"Bass", u"Soul",
    u"Punk", u"Space", u"Meditative", u"Instrumental Pop", u"Instrumental Rock", u"Ethnic",
    u"Gothic", u"Darkwave", u"Techno-Industrial", u"Electronic", u"Pop-Folk", u"Eurodance",
    u"Dream", u"Southern Rock", u"Comedy", u"Cult", u"Gangsta", u"Top 40", u"Christian Rap",
    u"Pop/Funk", u"Jungle", u"Native American", u"Cabaret", u"New Wave", u"Psychadelic",
    u"Rave", u"Showtunes", u"Trailer", u"Lo-Fi", u"Tribal", u"Acid Punk", u"Acid Jazz",
    u"Polka", u"Retro", u"Musical", u"Rock & Roll", u"Hard Rock", u"Folk", u"Folk-Rock",
    u"National Folk", u"Swing", u"Fast Fusion", u"Bebob", u"Latin", u"Revival", u"Celtic",
    u"Bluegrass", u"Avantgarde", u"Gothic Rock", u"Progessive Rock", u"Psychedelic Rock",
    u"Symphonic Rock", u"Slow Rock", u"Big Band", u"Chorus", u"Easy Listening", u"Acoustic",
    u"Humour", u"Speech", u"Chanson", u"Opera", u"Chamber Music", u"Sonata", u"Symphony",
    u"Booty Bass", u"Primus", u"Porn Groove", u"Satire", u"Slow Jam", u"Club", u"Tango",
    u"Samba", u"Folklore", u"Ballad", u"Power Ballad", u"Rhythmic Soul", u"Freestyle",
    u"Duet", u"Punk Rock", u"Drum Solo", u"A capella", u"Euro-House", u"Dance Hall"};

Text utf16(std::string_view bytes, bool bigEndian)
{
    Text out;
    out.reserve(bytes.size() / 2);
    // Each pair of bytes becomes one UTF-16 code unit; an odd trailing byte is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        out.push_back(static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a)));
    }
    return out;
}

bool isWide(unsigned char encoding) { return encoding == 1 || encoding == 2; }

}  // namespace

Text decodeId3Text(unsigned char encoding, std::string_view bytes)
{
    switch (encoding) {
    case 1: {
        // Fewer than two bytes cannot hold the mark, so nothing is decoded; otherwise the two mark
        // bytes are skipped whatever they hold.
        if (bytes.size() < 2) return {};
        const bool bigEndian = static_cast<unsigned char>(bytes[0]) == 0xFE
                               && static_cast<unsigned char>(bytes[1]) == 0xFF;
        return trimmed(utf16(bytes.substr(2), bigEndian));
    }
    case 2:
        return trimmed(utf16(bytes, true));
    case 3:
        return trimmed(fromUtf8(bytes));
    default:
        return trimmed(fromWindows1252(bytes));
    }
}

Text TID3v2Frame::text() const
{
    if (!usable || data.empty()) return {};
    return decodeId3Text(static_cast<unsigned char>(data[0]), std::string_view(data).substr(1));
}

bool TID3v2Frame::comment(Text& description, Text& commentText) const
{
    description.clear();
    commentText.clear();
    // Four bytes or fewer leave nothing after the encoding byte and the three language bytes.
    if (!usable || data.size() <= 4) return false;
    const auto encoding = static_cast<unsigned char>(data[0]);
    const std::string_view rest = std::string_view(data).substr(4);  // after encoding and language
    std::size_t end = std::string_view::npos;  // where the description's terminator starts
    std::size_t textAt = rest.size();
    if (isWide(encoding)) {
        // The search steps two bytes at a time from the description's start, so in the bytes 41 00
        // 00 42 the zero pair at offsets 1 and 2 belongs to two characters and is passed over.
        for (std::size_t i = 0; i + 1 < rest.size(); i += 2)
            if (rest[i] == '\0' && rest[i + 1] == '\0') {
                end = i;
                textAt = i + 2;
                break;
            }
    } else {
        // Example for the 8-bit encodings: a rest of "abc\0hello" gives end 3 and textAt 4, so the
        // description is "abc" and the text "hello".
        end = rest.find('\0');
        if (end != std::string_view::npos) textAt = end + 1;
    }
    // Without a terminator the whole rest is the description.
    description = decodeId3Text(encoding, rest.substr(0, end == std::string_view::npos ? rest.size() : end));
    commentText = decodeId3Text(encoding, rest.substr(textAt));
    return true;
}

Text id3GenreName(int number)
{
    // Numbers outside 0-125 have no name.
    if (number < 0 || number >= kId3GenreCount) return {};
    return kGenres[static_cast<std::size_t>(number)];
}

Text resolveId3Genre(TextView genre)
{
    // Positions counted from 1, 0 when absent, as the genre references
    // "(17)" of ID3v2.3 are written: "17)" with no "(" reads the same way.
    const std::size_t open = genre.find(u'(');
    const std::size_t close = genre.find(u')');
    // Example "(17)Rock": open 0 and close 3 give a 1 and b 4, so the two characters from position
    // 1 are "17", and list entry 17 is "Rock". ")(" gives a 2 and b 1 and is kept as written.
    const std::size_t a = open == TextView::npos ? 0 : open + 1;
    const std::size_t b = close == TextView::npos ? 0 : close + 1;
    if (!(a < b)) return Text(genre);
    int32_t number = 0;
    // The characters after position a and before position b.
    if (!parseInt32(genre.substr(a, b - a - 1), number)) number = 255;
    // Parsed numbers wrap to one byte: "(300)" gives 44, "Space". A negative number stays negative
    // after % and falls outside the list.
    number %= 256;
    if (number >= 0 && number < kId3GenreCount) return id3GenreName(number);
    return Text(genre);
}

}  // namespace mrv
