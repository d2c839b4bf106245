// Index file readers: entry list lines, the header's layout test, folder
// table lines and lookups, stored dates, walk locations and exclusion masks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSeeds.h"
#include "core/TextFile.h"
#include "indexing/FolderTable.h"
#include "indexing/IndexEntry.h"
#include "indexing/MaskMatch.h"
#include "indexing/WalkTarget.h"

namespace {

// Gives the byte-order mark followed by little-endian units, the form every seed below is written
// in; "ab" becomes FF FE 61 00 62 00.
std::string utf16le(std::u16string_view text) {
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// This target has no LLVMFuzzerInitialize, so the seeds are written during static initialisation,
// which runs before libFuzzer reads the corpus; the bool itself is never read.
const bool seeded = [] {
    // Two entry lists with different header lines, a folder table, and a seed whose last two lines
    // meet in the pairwise maskMatch step.
    mrv::fuzz::writeSeeds({
        utf16le(u"Morvane v5.0.0.4 - Database\r\n0000000/a.txt/a/5/1614837968\r\n0000001/sub/f/0/-1\r\n"),
        utf16le(u"Morvane v5.0.0.3 - Database\r\n0000000/x/a/1/1348927360\r\n"),
        utf16le(u"0000000//home/ann/\r\n0000001//home/ann/Music/\r\n12345678//x/\r\n"),
        utf16le(u"2>/data;</tmp;1-3>rel/../x;/data/;\r\n/data/tmp/a.txt\r\n/data/tmp/*.*\r\n"),
    });
    return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    mrv::Lines lines = mrv::decodeTextLines(bytes);
    if (lines.empty()) return 0;
    // The layout comes from the first line only and is reused for every entry's date in the loop.
    mrv::EntryDateLayout layout = mrv::entryDateLayout(lines[0]);
    mrv::FolderTable table = mrv::folderTableFromLines(lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        const mrv::Text& line = lines[i];
        mrv::IndexEntry entry;
        if (mrv::parseIndexLine(line, entry)) {
            // What was read writes back to a line that reads the same.
            mrv::IndexEntry again;
            // parseIndexLine, then indexLine, then parseIndexLine must give an equal entry; a
            // failed second parse or any changed field traps.
            if (!mrv::parseIndexLine(mrv::indexLine(entry), again) || !(again == entry)) __builtin_trap();
            mrv::DateTime when = 0;
            (void)mrv::dateTimeOfIndexDate(entry.date, layout, when);
        }
        mrv::IndexLineFields fields;
        // Only lines that split into fields get a folder lookup, and the lookup's result is
        // ignored.
        if (mrv::IndexLineView(line).fields(fields)) (void)table.find(fields.folderNumber);
        (void)mrv::parseWalkLocation(line, u"/base");
        // Each line is paired with the next one, so n lines give n-1 mask tests, and the last line
        // is never the first argument.
        if (i + 1 < lines.size()) (void)mrv::maskMatch(line, lines[i + 1]);
    }
    return 0;
}
