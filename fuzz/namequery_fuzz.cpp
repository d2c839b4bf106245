// The name query: parsing any text, testing any name and folder path, and
// the pattern short cuts agreeing with WildcardMatch.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSeeds.h"

#include "core/Text.h"
#include "indexing/IndexEntry.h"
#include "search/EntryFilter.h"
#include "search/NameQuery.h"
#include "search/WildcardMatch.h"

namespace {

// One input: the case flag, then query, name and folder path in UTF-16LE
// joined by zero units.
std::string seed(bool caseSensitive, const char* query, const char* name, const char* path) {
    std::string out(1, caseSensitive ? '\1' : '\0');
    auto add = [&](const char* utf8) {
        for (char16_t c : mrv::fromUtf8(utf8)) {
            out.push_back(static_cast<char>(c & 0xFF));
            out.push_back(static_cast<char>(c >> 8));
        }
    };
    add(query);
    out.append(2, '\0');
    add(name);
    out.append(2, '\0');
    add(path);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mrv::fuzz::writeSeeds({
        seed(false, "peter doc / mike jpg", "doc by peter.odt", "/home/"),
        seed(false, "*.jpg <Canon> <Nikon>", "a.jpg", "/photos/Canon vs Nikon/"),
        seed(true, "*?is???t*", "This is a test", "/"),
        seed(false, "a*.* / b*.* / <>", "beta", "/x/"),
        seed(false, "*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", ""),
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // Byte 0: case mode; then query, name and path as UTF-16LE units split at
    // the first two zero units.
    const bool caseSensitive = data[0] & 1;
    mrv::Text units;
    for (size_t k = 1; k + 1 < size; k += 2)
        units.push_back(static_cast<char16_t>(data[k] | (data[k + 1] << 8)));
    const size_t a = units.find(u'\0');
    const size_t b = a == mrv::Text::npos ? mrv::Text::npos : units.find(u'\0', a + 1);
    const mrv::TextView all = units;
    const mrv::TextView query = all.substr(0, a);
    const mrv::TextView name = a == mrv::Text::npos ? mrv::TextView() : all.substr(a + 1, b - a - 1);
    const mrv::TextView path = b == mrv::Text::npos ? mrv::TextView() : all.substr(b + 1);

    // The search's filter against the query's meaning spelt out with the
    // plain matcher. A name with "/" or a line end cannot be in an index line.
    if (name.find_first_of(u"/\r\n") != mrv::TextView::npos) return 0;
    const mrv::NameQuery q = mrv::NameQuery::parse(query, caseSensitive);
    const mrv::Text prepared = mrv::preparedEntryName(name, caseSensitive);
    const mrv::Text comparablePath = caseSensitive ? mrv::Text(path) : mrv::lowered(path);
    bool expected = false;
    for (const mrv::QueryGroup& g : q.Groups) {
        bool holds = true;
        for (const mrv::Text& p : g.Patterns) holds = holds && mrv::WildcardMatch(prepared, p);
        for (const mrv::Text& w : g.PathWords) holds = holds && !w.empty() && comparablePath.find(w) != mrv::Text::npos;
        expected = expected || holds;
    }
    mrv::SearchRequest request;
    request.QueryText = mrv::Text(query);
    request.CaseSensitive = caseSensitive;
    const mrv::EntryFilter filter(request, mrv::EntryDateLayout::WallClockSeconds);
    mrv::FolderTable folders;
    folders.add(u"0000000", path);
    mrv::Text line;
    mrv::appendIndexLine(line, u"0000000", name, false, 1, 1);
    mrv::EntryFilter::Scratch scratch;
    if (filter.accepts(line, folders, scratch) != expected) __builtin_trap();
    // The query text itself as a pattern, against the name.
    if (mrv::WildcardPattern(mrv::Text(query)).matches(name) != mrv::WildcardMatch(name, query)) __builtin_trap();
    return 0;
}
