/*
 * Sets out the text layout of Databases.ini and converts between it and DatabaseEntry. A file has
 * a header (title line, count line, empty line), then entries made of kEntryFieldLines
 * label-and-value lines in CatalogueField order, each followed by an empty line. Every label is
 * kLabelWidth characters wide, so a value is whatever follows that column. Writers build or patch
 * lines in place with entryLines, findEntryFirstLine and updateFieldLine. parseCatalogueLines
 * reads a whole file into entries and collects its problems, marking those that make the text
 * malformed.
 */
#include "catalogue/CatalogueLayout.h"

#include <algorithm>
#include <array>
#include <map>

#include "catalogue/IndexFilePaths.h"
#include "core/Format.h"

namespace mrv {

namespace {

// The labels follow CatalogueField order, because catalogueLabel indexes this array by the field's
// numeric value and entry lines are laid out in that order.
constexpr std::array<std::u16string_view, kEntryFieldLines> kLabels = {
    u"         Active:", u"   NameDatabase:", u"        Include:", u"        Exclude:",
    u"     TotalItems:", u"   SizeDatabase:", u"      TimeIndex:", u"     LastUpdate:",
    u"       UpdateDB:", u"    ScheduledDB:", u"          Every:", u"      TimeEvery:",
    u"      StartDate:", u"      StartTime:", u"       RealName:",
};
// These compile-time checks make every label, and the count label, exactly kLabelWidth wide, which
// lets lineValue and updateFieldLine cut at a fixed column.
static_assert(std::all_of(kLabels.begin(), kLabels.end(),
                          [](std::u16string_view l) { return l.size() == kLabelWidth && l.back() == u':'; }));
static_assert(kCountLabel.size() == kLabelWidth);

Text flagText(bool value) { return value ? u"True" : u"False"; }

// A value must stay on its line: the reader ends lines at CR, LF and U+2028.
Text oneLine(TextView value) {
    Text out(value);
    for (char16_t& c : out)
        if (c == u'\r' || c == u'\n' || c == u'\u2028') c = u' ';
    return out;
}

// Dates are written as the packed DOS number in decimal; the parser reads it back with parseInt32
// and checks it with isValidDosDateTime.
Text dosText(DateTime value) { return numberText(packDosDateTime(value)); }

std::string quoted(TextView text) { return quotedUtf8(text); }

}  // namespace

// std::array::at throws std::out_of_range for a value beyond the table instead of reading past it.
TextView catalogueLabel(CatalogueField field) { return kLabels.at(static_cast<size_t>(field)); }

Text countLine(int64_t count) { return Text(kCountLabel) + numberText(count); }

Lines catalogueHeader(int64_t count) { return {Text(kCatalogueTitleLine), countLine(count), Text()}; }

Text fieldValueText(const DatabaseEntry& e, CatalogueField field) {
    switch (field) {
        case CatalogueField::Active: return flagText(e.Active);
        case CatalogueField::NameDatabase: return oneLine(e.NameDatabase);
        case CatalogueField::Include: return oneLine(e.Include);
        case CatalogueField::Exclude: return oneLine(e.Exclude);
        case CatalogueField::TotalItems: return numberText(e.TotalItems);
        case CatalogueField::SizeDatabase: return numberText(e.SizeDatabase);
        case CatalogueField::TimeIndex: return oneLine(e.TimeIndex);
        case CatalogueField::LastUpdate: return dosText(e.LastUpdate);
        case CatalogueField::UpdateDB: return flagText(e.UpdateDB);
        case CatalogueField::ScheduledDB: return flagText(e.ScheduledDB);
        case CatalogueField::Every: return numberText(e.Every);
        case CatalogueField::TimeEvery: return numberText(e.TimeEvery);
        case CatalogueField::StartDate: return dosText(e.StartDate);
        case CatalogueField::StartTime: return dosText(e.StartTime);
        case CatalogueField::RealName: return oneLine(e.RealName);
    }
    // Reached only for a value outside the enum's named fields, which gets an empty value.
    return Text();
}

Lines entryLines(const DatabaseEntry& entry) {
    Lines lines;
    // The reserve covers the field lines plus the empty separator added after the loop.
    lines.reserve(kEntryLines);
    for (int f = 0; f < kEntryFieldLines; ++f) {
        auto field = static_cast<CatalogueField>(f);
        lines.push_back(Text(catalogueLabel(field)) + fieldValueText(entry, field));
    }
    lines.emplace_back();
    return lines;
}

Text lineValue(TextView line) {
    // A line no longer than the label has no value. Otherwise the value is everything after the
    // label column, trimmed, so "          Every:  12" gives "12".
    if (line.size() <= static_cast<size_t>(kLabelWidth)) return Text();
    return trimmed(line.substr(kLabelWidth));
}

int findEntryFirstLine(const Lines& lines, TextView realName) {
    // An empty name never matches, so an entry with a blank RealName cannot be found for editing
    // or deletion.
    if (realName.empty()) return -1;
    constexpr TextView kRealNameKey = u"RealName:";
    const int rnOffset = static_cast<int>(CatalogueField::RealName);
    // The scan runs from the bottom, so when two entries share a RealName the later one is found.
    // The lower bound keeps a match out of the header, so the returned start, i minus the RealName
    // offset, is never inside the header. Only the end of the label is compared, so leading spaces
    // may differ.
    for (int i = static_cast<int>(lines.size()) - 1; i >= kCatalogueHeaderLines + rnOffset; --i) {
        const Text& line = lines[static_cast<size_t>(i)];
        TextView label = TextView(line).substr(0, std::min<size_t>(line.size(), kLabelWidth));
        if (!label.ends_with(kRealNameKey)) continue;
        if (lineValue(line) == realName) return i - rnOffset;
    }
    return -1;
}

void updateFieldLine(Lines& lines, int firstLine, CatalogueField field, TextView value) {
    size_t at = static_cast<size_t>(firstLine + static_cast<int>(field));
    // A negative start or a field line past the end leaves the lines unchanged without any report.
    if (firstLine < 0 || at >= lines.size()) return;
    Text& line = lines[at];
    // The label as found is kept when the line is long enough, so only the value part is replaced;
    // a shorter line gets the standard label.
    Text label = line.size() >= static_cast<size_t>(kLabelWidth) ? line.substr(0, kLabelWidth)
                                                                 : Text(catalogueLabel(field));
    line = label + oneLine(value);
}

ParsedCatalogue parseCatalogueLines(const Lines& lines, std::string_view fileName) {
    ParsedCatalogue out;
    const std::string file(fileName);
    // Value damage is gathered by kind, so each kind is reported once.
    std::map<std::string, std::vector<std::string>> byKind;
    // Every problem is prefixed with the file name. Once any note marks the text malformed, the
    // flag stays set.
    auto note = [&](std::string message, bool malformed) {
        out.problems.push_back(file + ": " + std::move(message));
        if (malformed) out.malformed = true;
    };

    if (lines.empty()) {
        note("the file is empty; no database was read", true);
        return out;
    }
    // A wrong title line is reported but does not make the text malformed.
    if (lines[0] != kCatalogueTitleLine)
        note("the first line is not \"" + toUtf8(kCatalogueTitleLine) + "\"; read as a catalogue all the same",
             false);

    const int64_t available = static_cast<int64_t>(lines.size()) - kCatalogueHeaderLines;
    int64_t count = 0;
    bool countKnown = lines.size() >= 2 && parseInt64(lineValue(lines[1]), count) && count >= 0;
    if (!countKnown) {
        // Read what is there rather than nothing: the entries keep their positions.
        count = available > 0 ? (available + kEntryLines - 1) / kEntryLines : 0;
        note("line 2 holds no valid number of databases; the " + std::to_string(count) +
                 " entries found were read",
             true);
    }

    int64_t read = 0;
    bool separatorNoted = false;
    for (int64_t i = 0; i < count; ++i) {
        // Entries sit at fixed strides after the header, so one missing separator shifts every
        // later entry; that is why a non-empty separator is reported.
        const int64_t start = kCatalogueHeaderLines + kEntryLines * i;
        // An entry needs all its field lines, while the separator may be missing at the very end.
        // The loop stops at the first incomplete entry and keeps those already read.
        if (start + kEntryFieldLines > static_cast<int64_t>(lines.size())) {
            bool cut = start < static_cast<int64_t>(lines.size());
            note("it says " + std::to_string(count) + " databases but holds only " + std::to_string(read) +
                     " complete ones" + (cut ? " (the file is cut off inside an entry)" : "") + "; " +
                     std::to_string(read) + " were read",
                 true);
            break;
        }
        auto value = [&](CatalogueField f) {
            return lineValue(lines[static_cast<size_t>(start + static_cast<int>(f))]);
        };
        DatabaseEntry e;
        e.RealName = value(CatalogueField::RealName);
        e.NameDatabase = value(CatalogueField::NameDatabase);
        e.Include = value(CatalogueField::Include);
        e.Exclude = value(CatalogueField::Exclude);
        e.TimeIndex = value(CatalogueField::TimeIndex);
        const std::string who = "of " + quoted(e.NameDatabase);

        // Only the exact, case-sensitive words "True" and "False" are taken.
        auto flag = [&](CatalogueField f, bool& target) {
            Text v = value(f);
            if (v == u"True") target = true;
            else if (v == u"False") target = false;  // anything else leaves the default
        };
        flag(CatalogueField::Active, e.Active);
        flag(CatalogueField::UpdateDB, e.UpdateDB);
        flag(CatalogueField::ScheduledDB, e.ScheduledDB);

        auto fieldName = [](CatalogueField f) { return toUtf8(trimmed(catalogueLabel(f))); };
        auto int32Field = [&](CatalogueField f, int32_t& target) {
            Text v = value(f);
            // A field that fails to parse is set to 0 and listed under one shared kind.
            if (!parseInt32(v, target)) {
                target = 0;
                byKind["numbers that do not parse were read as 0"].push_back(fieldName(f) + " " + who + " (" +
                                                                              quoted(v) + ")");
            }
        };
        int32Field(CatalogueField::TotalItems, e.TotalItems);
        int32Field(CatalogueField::Every, e.Every);
        int32Field(CatalogueField::TimeEvery, e.TimeEvery);
        {
            Text v = value(CatalogueField::SizeDatabase);
            if (!parseInt64(v, e.SizeDatabase)) {
                e.SizeDatabase = 0;
                byKind["numbers that do not parse were read as 0"].push_back(
                    fieldName(CatalogueField::SizeDatabase) + " " + who + " (" + quoted(v) + ")");
            }
            e.SizeText = e.SizeDatabase > 0 ? sizeText(e.SizeDatabase) : Text(u"0");
        }
        // Units outside EveryMinute..EveryMonth become EveryHour and are reported, but they do not
        // make the text malformed.
        if (e.TimeEvery < EveryMinute || e.TimeEvery > EveryMonth) {
            byKind["schedule units out of 0-3 were read as hours"].push_back(who);
            e.TimeEvery = EveryHour;
        }
        // There are three outcomes: text that does not parse gives 0 and counts as malformed; a
        // number that is not a valid DOS date gives 0 as "no date"; anything else is unpacked.
        auto dateField = [&](CatalogueField f, DateTime& target) {
            Text v = value(f);
            int32_t packed = 0;
            if (!parseInt32(v, packed)) {
                byKind["numbers that do not parse were read as 0"].push_back(fieldName(f) + " " + who + " (" +
                                                                              quoted(v) + ")");
                target = 0;
            } else if (!isValidDosDateTime(packed)) {
                byKind["dates that are 0 or invalid were read as no date"].push_back(fieldName(f) + " " + who);
                target = 0;
            } else {
                target = unpackDosDateTime(packed);
            }
        };
        dateField(CatalogueField::LastUpdate, e.LastUpdate);
        dateField(CatalogueField::StartDate, e.StartDate);
        dateField(CatalogueField::StartTime, e.StartTime);

        // An unusable or duplicate RealName is reported, but the entry still loads. Duplicates are
        // compared with the entries already read, so the second and later holders are the ones
        // named.
        if (!isSafeFileStem(e.RealName))
            byKind["databases without a usable RealName (their index files are not touched)"].push_back(who);
        else if (std::any_of(out.entries.begin(), out.entries.end(),
                             [&](const DatabaseEntry& o) { return o.RealName == e.RealName; }))
            byKind["databases that share a RealName, and so their index files"].push_back(toUtf8(e.RealName));

        const int64_t separator = start + kEntryFieldLines;
        // A missing separator is reported only after the last entry. Of the non-empty separators,
        // only the first is reported, through separatorNoted.
        if (separator >= static_cast<int64_t>(lines.size())) {
            if (i + 1 == count)
                note("the last entry is not followed by its empty line (the file looks cut off)", true);
        } else if (!lines[static_cast<size_t>(separator)].empty() && !separatorNoted) {
            separatorNoted = true;
            note("the entry " + who + " is not followed by an empty line; the entries may be out of place",
                 true);
        }
        out.entries.push_back(std::move(e));
        ++read;
    }

    if (countKnown) {
        // A count far beyond the lines present must not overflow the product.
        const int64_t lineCount = static_cast<int64_t>(lines.size());
        // When the count exceeds lineCount / kEntryLines + 1, the entries cannot all be present,
        // so the scan for extra lines starts at the end and finds nothing.
        const size_t end = count > lineCount / kEntryLines + 1
                               ? lines.size()
                               : static_cast<size_t>(std::min<int64_t>(kCatalogueHeaderLines + kEntryLines * count, lineCount));
        bool more = std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(end), lines.end(),
                                [](const Text& l) { return !trimmed(l).empty(); });
        // Extra non-blank lines are reported only when every counted entry was read; a short file
        // has already been noted as cut off.
        if (more && read == count)
            note("it holds more lines than its " + std::to_string(count) +
                     " databases; only those were read",
                 true);
    }

    // std::map orders the kinds alphabetically. Each kind becomes one problem that lists up to
    // five items and then "and N more", so 7 items give 5 plus " and 2 more". Only the kinds
    // starting with "numbers" mark the text malformed.
    for (auto& [kind, items] : byKind) {
        std::string text = kind + ": ";
        constexpr size_t kShown = 5;
        for (size_t k = 0; k < items.size() && k < kShown; ++k) text += (k ? ", " : "") + items[k];
        if (items.size() > kShown) text += " and " + std::to_string(items.size() - kShown) + " more";
        note(text, kind.starts_with("numbers"));
    }
    return out;
}

}  // namespace mrv
