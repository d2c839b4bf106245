// EXIF: any bytes as a JPEG file and as a TIFF file; the eight values the
// photo search reads are looked up.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../tests/engine/metadata/ExifBuilder.h"
#include "FuzzSeeds.h"
#include "metadata/dEXIF.h"

using namespace mrv;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace mrv::test;
    std::vector<std::string> seeds;
    // Both values of the builder's flag are seeded, so the three seeds built in the loop body
    // appear twice, six in all.
    for (bool big : {false, true}) {
        const ExifBuilder b(big);
        // One TIFF block serves all three seeds of a pass, so the JPEG and TIFF readers start from
        // the same directories and values.
        const std::string tiff = b.tiff({
            {b.ascii(0x010F, std::string("Canon\0\0", 7)), b.ascii(0x0110, "EOS"), b.shorts(0x0128, {2}),
             ExifBuilder::pointer(0x8769, 1), ExifBuilder::pointer(0x8825, 2)},
            {b.rationals(0x829A, {{1, 160}}), b.rationals(0x829D, {{28, 10}}), b.shorts(0x8827, {100, 200}),
             b.shorts(0x9209, {25}), b.rationals(0x920A, {{50, 1}}), b.longs(0xA002, {3600}), b.longs(0xA003, {2400}),
             b.rationals(0xA20E, {{1000, 1}}), b.rationals(0xA20F, {{1000, 1}}), b.shorts(0xA210, {3}),
             b.undefined(0x9000, "0220"), ExifBuilder::pointer(0xA005, 0)},
            {b.ascii(0x0001, "N"), b.rationals(0x0002, {{1, 1}, {2, 1}, {3, 1}})},
        });
        // Here the EXIF segment comes second; in the next seed it comes last, after several other
        // segments, so the reader must step past unrelated segments to reach it.
        seeds.push_back(jpeg({{0xE0, "JFIF"}, {0xE1, exifPayload(tiff)}, {0xE1, "xmp"}, {0xDB, "q"}}));
        seeds.push_back(jpeg({{0xE0, "J"}, {0xED, "iptc"}, {0xDB, "q"}, {0xC4, "h"}, {0xE1, exifPayload(tiff)}}));
        seeds.push_back(tiff);
    }
    fuzz::writeSeeds(seeds);
    return 0;
}

// Both readers get the same view of the input, and neither read's outcome is checked, so lookups
// also run on whatever state a failed read leaves.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const FileBytes file = FileBytes::view(bytes);
    static const char* const names[] = {"Make", "Model", "FNumber", "ExposureTime", "FocalLength",
                                        "FocalLengthin35mmFilm", "ISOSpeedRatings", "Flash"};
    TimgData jpeg;
    jpeg.readJpeg(file);
    TimgData tiff;
    tiff.readTiff(file);
    // Only the TIFF reader's results are held to the length limit; the JPEG lookups are run just
    // to reach that code, and their results are dropped.
    for (const char* name : names) {
        (void)jpeg.lookup(name);
        // Value texts are cut to 50 characters (the computed focal length
        // and the flash text are short anyway).
        if (tiff.lookup(name).size() > 50) __builtin_trap();
    }
    return 0;
}
