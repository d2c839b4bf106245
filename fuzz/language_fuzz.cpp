// The language-file reader on any bytes: never crashes, every applied text is
// stripped at both ends, and only language-file numbers are applied.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/TextFile.h"
#include "settings/LanguageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    mrv::InterfaceTexts texts;
    for (const mrv::LanguageLine& line : mrv::parseLanguageLines(mrv::decodeTextLines(bytes))) {
        if (!texts.set(line.id, line.text)) __builtin_trap();
        if (line.text != mrv::trimmed(line.text)) __builtin_trap();
        if (texts.get(line.id) != line.text) __builtin_trap();
    }
    return 0;
}
