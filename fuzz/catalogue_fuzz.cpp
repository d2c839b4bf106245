// The catalogue reader on any bytes (Databases.ini and the catalogue text of
// exchange archives): never crashes, never reads more entries than it found.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "catalogue/CatalogueLayout.h"
#include "core/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    mrv::Lines lines = mrv::decodeTextLines(bytes);
    mrv::ParsedCatalogue parsed = mrv::parseCatalogueLines(lines);
    if (parsed.entries.size() * mrv::kEntryFieldLines > lines.size()) __builtin_trap();
    return 0;
}
