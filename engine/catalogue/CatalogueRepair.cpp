#include "catalogue/CatalogueRepair.h"

#include <map>

#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueLayout.h"
#include "catalogue/RealName.h"

namespace mrv {

namespace {

// A line holding only what trimmed removes counts as empty, both as a separator and as trailing
// matter after the last entry.
bool isBlank(const Text& line) { return trimmed(line).empty(); }

std::string quoted(TextView text) { return "\"" + toUtf8(text) + "\""; }

// Appended right after the closing period of each Damaged message, hence its leading blank.
constexpr const char* kHowToMend =
    " Open the file in a text editor and mend it (each database is 15 lines and an empty line; line 2 "
    "counts them), or move it away to start an empty catalogue; then try again.";

}  // namespace

// The first fault found decides, in this order: block layout, RealName form, shared RealNames;
// only a file passing all three can be Repairable or Sound.
CatalogueCheck checkCatalogueLines(const Lines& lines, const std::string& fileName) {
    CatalogueCheck check;
    if (lines.empty()) return check;  // an empty file reads as no catalogue
    const int64_t total = static_cast<int64_t>(lines.size());
    // The last line that holds anything: blank lines after it are no entry.
    int64_t end = total;
    while (end > kCatalogueHeaderLines && isBlank(lines[static_cast<size_t>(end - 1)])) --end;

    std::vector<int64_t> starts;  // first line of each complete entry
    std::string cut;
    // Set when the file ends right after a RealName line, with no line at all where the empty line
    // belongs.
    bool lastSeparatorMissing = false;
    // E.g. a header, two full entries and two extra blank lines (37 lines) trim to end 34; the
    // block at 19 passes since 19 + 15 = 34, and its separator index 34 lies past end, so it is
    // not checked.
    for (int64_t start = kCatalogueHeaderLines; start < end; start += kEntryLines) {
        // Fewer than 15 lines left means no RealName can be read, so a repair drops the fragment
        // rather than refusing; e.g. end 29 with a block at 19 notes 10 of 15 lines.
        if (start + kEntryFieldLines > end) {
            cut = "it ends inside an entry (" + std::to_string(end - start) + " of its 15 lines, no RealName)";
            break;
        }
        const Text& rnLine = lines[static_cast<size_t>(start + static_cast<int>(CatalogueField::RealName))];
        // Only the label part is compared, so a value that contains "RealName:" cannot pass; a
        // line shorter than 16 is compared whole.
        if (!TextView(rnLine).substr(0, std::min<size_t>(rnLine.size(), kLabelWidth)).ends_with(u"RealName:")) {
            check.state = CatalogueCheck::Damaged;
            check.problem = fileName + " is damaged: the entry at line " + std::to_string(start + 1) +
                            " has no RealName line where it must be (line " +
                            std::to_string(start + kEntryFieldLines) + "); lines were added or removed by hand." +
                            kHowToMend;
            return check;
        }
        starts.push_back(start);
        const int64_t separator = start + kEntryFieldLines;
        // A non-blank line where the separator must be means the blocks have drifted.
        if (separator < end && !isBlank(lines[static_cast<size_t>(separator)])) {
            check.state = CatalogueCheck::Damaged;
            check.problem = fileName + " is damaged: the entry at line " + std::to_string(start + 1) +
                            " is not followed by an empty line; the entries are out of place." + kHowToMend;
            return check;
        }
        // Compared with total, not end, so a trailing blank line trimmed above still counts as the
        // separator.
        if (separator >= total) lastSeparatorMissing = true;
    }

    // The map is sorted by RealName, so with several shared names the one that sorts first is
    // reported.
    std::map<Text, std::vector<Text>> titlesByName;
    for (int64_t start : starts) {
        auto value = [&](CatalogueField f) { return lineValue(lines[static_cast<size_t>(start + static_cast<int>(f))]); };
        const Text realName = value(CatalogueField::RealName);
        // Runs before the duplicate check, so any shared name reported already has the 13-letter
        // form.
        if (!isRealName(realName)) {
            check.state = CatalogueCheck::Damaged;
            check.problem = fileName + " is damaged: the database " + quoted(value(CatalogueField::NameDatabase)) +
                            " has the RealName " + quoted(realName) +
                            ", which is not 13 letters a to y; its index files cannot be told apart." + kHowToMend;
            return check;
        }
        titlesByName[realName].push_back(value(CatalogueField::NameDatabase));
    }
    for (const auto& [realName, titles] : titlesByName) {
        if (titles.size() < 2) continue;
        std::string who;
        // Titles are joined as "a", "b" and "c", in file order.
        for (size_t k = 0; k < titles.size(); ++k) who += (k ? (k + 1 == titles.size() ? " and " : ", ") : "") + quoted(titles[k]);
        check.state = CatalogueCheck::Damaged;
        check.problem = fileName + " is damaged: the databases " + who + " share the RealName " + toUtf8(realName) +
                        ", and so their index files; a change to one would act on the other. Delete all but one "
                        "of these entries in the file (or give the others new RealNames of 13 letters a to y), "
                        "fix the count in line 2, then index them again.";
        return check;
    }

    int64_t count = -1;
    // A one-line file has no count line; a count that does not parse is reported as "held no
    // count".
    const bool countRead = lines.size() >= 2 && parseInt64(lineValue(lines[1]), count);
    const int64_t complete = static_cast<int64_t>(starts.size());
    std::vector<std::string> mended;
    if (!countRead || count != complete)
        mended.push_back("line 2 " + (countRead ? "counted " + std::to_string(count) : std::string("held no count")) +
                         " databases, where the file holds " + std::to_string(complete));
    if (!cut.empty()) mended.push_back(cut + "; that fragment was left out");
    if (lastSeparatorMissing && cut.empty()) mended.push_back("the last entry lacked its empty line");
    // A matching count, no cut and a present last separator mean Sound: the file is not rewritten,
    // even with extra trailing blank lines.
    if (mended.empty()) return check;

    check.state = CatalogueCheck::Repairable;
    check.problem = fileName + " was damaged: ";
    for (size_t k = 0; k < mended.size(); ++k) check.problem += (k ? "; " : "") + mended[k];
    // The header gets the true count but keeps the stored first line; each block's 15 field lines
    // are copied unchanged with a fresh empty line, and blank lines after the last entry are
    // dropped.
    check.repaired = catalogueHeader(complete);
    check.repaired[0] = lines[0];
    for (int64_t start : starts) {
        for (int f = 0; f < kEntryFieldLines; ++f) check.repaired.push_back(lines[static_cast<size_t>(start + f)]);
        check.repaired.emplace_back();
    }
    return check;
}

Status prepareCatalogueForWriting(const AppPaths& paths, Catalogue& catalogue, std::string* note) {
    const std::string path = catalogueFilePath(paths);
    if (!fileExists(path)) return Status::success();
    std::string bytes;
    if (Status s = readFileBytes(path, bytes); !s) return Status::failure(s.message() + "; the catalogue was not changed");
    const CatalogueCheck check = checkCatalogueLines(decodeTextLines(bytes), path);
    if (check.state == CatalogueCheck::Sound) return Status::success();
    if (check.state == CatalogueCheck::Damaged) return Status::failure(check.problem + " Nothing was changed.");
    // The original bytes go to the backup first; if that write fails, Databases.ini is left as it
    // was.
    const std::string backup = path + ".bak";
    if (Status s = writeFileAtomic(backup, bytes); !s)
        return Status::failure(check.problem + "; it could not be repaired: " + s.message());
    if (Status s = writeTextLines(path, check.repaired); !s)
        return Status::failure(check.problem + "; it could not be repaired: " + s.message());
    CatalogueLoadReport report;
    // Reloads so the in-memory catalogue matches the rewritten file before the caller changes it;
    // the load report is not passed on.
    if (Status s = loadCatalogue(paths, catalogue, report); !s) return s;
    if (note) *note = check.problem + ". It was repaired; the file as it was is kept as " + backup + ".";
    return Status::success();
}

}  // namespace mrv
