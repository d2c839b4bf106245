// The arithmetic of the photo ranges: any text as a bound and as a value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSeeds.h"
#include "search/FilePassExpression.h"
#include "search/FilePassMedia.h"

using namespace mrv;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::writeSeeds({"1/160", "10/1600, 1/200", "(2+3)*-4.5.6", " 8.00", "1/0", "((((1", "+-+-7"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto value = evaluatePhotoExpression(text);
    if (value && !std::isfinite(*value)) __builtin_trap();
    // Split at the first ";" into a range and a value.
    const size_t cut = text.find(';');
    if (cut != std::string_view::npos) {
        const PreparedPhotoRange range{std::string(text.substr(0, cut / 2)), std::string(text.substr(cut / 2, cut - cut / 2))};
        (void)photoRangeHolds(range, text.substr(cut + 1));
    }
    return 0;
}
