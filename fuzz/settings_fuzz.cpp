// The settings reader on any bytes: never crashes, and once a model has been
// written, writing and reading it again changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/TextFile.h"
#include "settings/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    mrv::AppSettings read;
    // No lang folder: a language file is never taken, so the model stays
    // independent of the machine.
    (void)mrv::applySettingsLines(mrv::decodeTextLines(bytes), "/nonexistent-lang/", read);
    auto roundTrip = [](const mrv::AppSettings& model) {
        mrv::AppSettings back;
        std::string bytes = mrv::encodeUtf16Lines(mrv::settingsLines(model));
        if (!mrv::applySettingsLines(mrv::decodeTextLines(bytes), "/nonexistent-lang/", back)) __builtin_trap();
        return back;
    };
    mrv::AppSettings once = roundTrip(read);
    if (!(roundTrip(once) == once)) __builtin_trap();
    return 0;
}
