// ID3v1 and ID3v2 tags: any bytes as an MP3 file; every getter is read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../tests/engine/metadata/Id3Builder.h"
#include "FuzzSeeds.h"
#include "metadata/Mp3FileUtils.h"

using namespace mrv;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace mrv::test;
    // Sixty-four repeated bytes separate an ID3v2 tag at the front from an ID3v1 tag at the end.
    const std::string audio(64, '\x55');
    const std::vector<Id3Frame> frames = {
        {.id = "TIT2", .data = textData(1, utf16le(u"Title", true))},
        {.id = "TPE1", .data = textData(3, "Artist")},
        {.id = "TCON", .data = textData(0, "(17)Rock")},
        {.id = "COMM", .data = std::string("\x00" "eng" "\x00" "text", 9)},
    };
    // Five seeds: version 3 with a v1 tag after the audio, version 3 unsynchronised, version 4
    // with header flags, an extended header and frame flags, version 2 with three-letter ids and
    // padding, and a v1 tag alone at the end.
    fuzz::writeSeeds({
        id3v2(frames, {.version = 3}) + audio + id3v1({.title = "T", .genre = 17}),
        id3v2(frames, {.version = 3, .unsynchronise = true}) + audio,
        id3v2({{.id = "TIT2", .data = bigEndian(3, 4) + textData(0, "ab"), .flags2 = 0x03}}, {.version = 4, .flags = 0x50, .extendedHeader = syncSafe(6) + std::string("\x01\x00", 2)}),
        id3v2({{.id = "TT2", .data = textData(2, utf16be(u"x", false))}, {.id = "COM", .data = std::string("\x00" "eng" "\x00" "c", 6)}}, {.version = 2, .padding = 16}),
        audio + id3v1({.title = "T", .comment = "c", .track = 3}),
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const FileBytes file = FileBytes::view(bytes);
    TID3v1Tag v1;
    // The getters run only after a successful read; their values are discarded, so only a crash or
    // a trap fails the run.
    if (v1.read(file)) {
        (void)v1.Title(), (void)v1.Artist(), (void)v1.Album(), (void)v1.Year(), (void)v1.Comment(), (void)v1.Genre();
    }
    TID3v2Tag v2;
    if (v2.read(file)) {
        (void)v2.Title(), (void)v2.Artist(), (void)v2.Album(), (void)v2.Year(), (void)v2.Genre(), (void)v2.Comment();
        // A frame list can never hold more bytes than the file.
        size_t total = 0;
        // The sizes of every frame's data are summed, so the bound below covers the whole frame
        // list and not just one frame.
        for (const TID3v2Frame& f : v2.frames()) total += f.data.size();
        // The limit is the whole input size. A frame whose length ran past the end of the file
        // would push the total over it.
        if (total > size) __builtin_trap();
    }
    return 0;
}
