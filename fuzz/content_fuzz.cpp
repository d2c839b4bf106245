// Content search: any query text against any file bytes, with every option,
// the file both held whole and streamed in small blocks.
// Byte 0: bit 0 case sensitive, bit 1 whole word, bits 2-7 the block size
// less 3; byte 1: query length in UTF-16 units; then the query (UTF-16LE),
// then the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "FuzzSeeds.h"
#include "core/Text.h"
#include "search/ContentQuery.h"
#include "search/ContentScan.h"

using namespace mrv;

namespace {

std::string seed(int options, std::u16string_view query, std::string_view file)
{
    std::string out;
    out += static_cast<char>(options);
    out += static_cast<char>(query.size());
    for (char16_t c : query) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out + std::string(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::writeSeeds({
        seed(0, u"pizza cola / x", "I like pizza and cola"),
        seed(2, u"cola", "Coca_cola"),
        seed(1, u"\u00E9cole", "\xFF\xFE\xC9\x00" "c\0o\0l\0e\0"),
        seed(0, u"\u043F\u0440", "\xEF\xBB\xBF\xD0\x9F\xD0\xA0"),
        seed(3, u"ab", "\xFE\xFF\x00" "a\x00" "b"),
        seed(2, u"/ a", "a\0b\0"),
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const int options = data[0];
    const size_t units = data[1];
    if (size < 2 + 2 * units) return 0;
    Text query;
    for (size_t i = 0; i < units; ++i) query.push_back(static_cast<char16_t>(data[2 + 2 * i] | data[3 + 2 * i] << 8));
    const std::string_view file(reinterpret_cast<const char*>(data) + 2 + 2 * units, size - 2 - 2 * units);

    const ContentQuery parsed = parseContentQuery(query);
    for (const auto& group : parsed.groups)
        for (const Text& phrase : group)
            if (phrase.empty() || phrase.find(u' ') != Text::npos) __builtin_trap();

    const ContentOptions chosen{.caseSensitive = (options & 1) != 0, .wholeWord = (options & 2) != 0};
    const ContentMatcher matcher(parsed, chosen);
    const int verdict = matcher.testBytes(file);
    if (verdict >= static_cast<int>(parsed.groups.size())) __builtin_trap();
    // Streamed, the same text gives the same verdict wherever the blocks end.
    size_t at = 0;
    const int streamed = matcher.testSource(
        [&](unsigned char* buffer, size_t capacity) {
            const size_t n = std::min(capacity, file.size() - at);
            std::memcpy(buffer, file.data() + at, n);
            at += n;
            return n;
        },
        3 + (static_cast<size_t>(options) >> 2));
    if (streamed != verdict) __builtin_trap();
    // Loosening an option can only find more: case folded finds what the
    // exact case finds, and any position finds what whole words find.
    if (verdict == 0 && parsed.groups.size() == 1) {
        const ContentOptions looser{.caseSensitive = false, .wholeWord = false};
        if (ContentMatcher(parsed, looser).testBytes(file) != 0) __builtin_trap();
    }
    return 0;
}
