// Text file decoding: byte-order marks, odd lengths, every line end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Text.h"
#include "core/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    mrv::Lines lines = mrv::decodeTextLines(bytes);
    for (const mrv::Text& l : lines) {
        std::string name = mrv::toFsName(l);
        (void)mrv::fromFsName(name);
        (void)mrv::trimmed(l);
    }
    // Names read back from the file system must give the same bytes.
    if (mrv::toFsName(mrv::fromFsName(bytes)) != bytes) __builtin_trap();
    return 0;
}
