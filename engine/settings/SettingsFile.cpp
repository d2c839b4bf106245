/*
 * Reads and writes the numbered-key settings file against the AppSettings model. Three tables map
 * each grid column to its width, position and visibility keys, and gridsOf pairs them with the
 * model's column lists, so reading and writing walk the same pairs. Reading trims each line, takes
 * the 8-digit key and the value after the 9th character, and applies it; a bad integer stops the
 * reading at that line and keeps the earlier keys. Writing emits the groups with their comment
 * lines in a fixed order, and small helpers turn window states and tick lists into stored text.
 */
#include "settings/SettingsFile.h"

#include <algorithm>
#include <span>
#include <type_traits>

#include "settings/LanguageFile.h"

namespace mrv {

namespace {

// The three settings keys of one grid column; the tables below list them in the grid's column
// order, so table row c pairs with model column c.
struct ColumnKeys {
    int32_t width, position, visible;
    bool startsHidden = false;  // "True" shows it; for the others only "False" counts
};

// Keys of each grid's columns, in column order.
constexpr ColumnKeys kResultKeys[8] = {
    {80, 160, 660}, {90, 170, 670}, {100, 180, 600}, {110, 190, 610},
    {120, 200, 620}, {130, 210, 630}, {140, 220, 640}, {150, 230, 650},
};
constexpr ColumnKeys kChooserKeys[5] = {
    {240, 280, 800}, {250, 290, 810}, {260, 300, 820}, {270, 310, 830}, {275, 315, 840},
};
// Keys here are not contiguous (402 and 404 fall between 400 and 410), so lookups match each key
// exactly, never by range.
constexpr ColumnKeys kCatalogueKeys[11] = {
    {320, 410, 770}, {330, 420, 780}, {340, 430, 700}, {350, 440, 710}, {360, 450, 720},
    {370, 460, 730}, {380, 470, 740}, {390, 480, 750}, {400, 490, 760},
    {402, 492, 790, true}, {404, 494, 795, true},
};

// The three grids in key order (results, chooser, catalogue): their keys beside
// the model's columns.
template <class Settings>
auto gridsOf(Settings& s) {
    using Column = std::conditional_t<std::is_const_v<Settings>, const ColumnSettings, ColumnSettings>;
    // Column is const when Settings is, so the const writer and the mutable reader share this one
    // pairing.
    struct Grid {
        std::span<const ColumnKeys> keys;
        std::span<Column> columns;
    };
    // Each model column list is indexed by its key table's rows and must hold at least as many
    // columns as that table has rows.
    return std::array<Grid, 3>{{{kResultKeys, s.ResultColumns},
                                 {kChooserKeys, s.ChooserColumns},
                                 {kCatalogueKeys, s.CatalogueColumns}}};
}

// Accepts exactly 8 decimal digits; the largest, 99999999, fits in int32_t.
bool keyNumber(TextView key, int32_t& number) {
    if (key.size() != 8) return false;
    number = 0;
    for (char16_t c : key) {
        if (c < u'0' || c > u'9') return false;
        number = number * 10 + (c - u'0');
    }
    return true;
}

// Left-pads with zeros to 8 digits: key 40 becomes "00000040".
Text keyText(int32_t key) {
    Text digits = numberText(key);
    return Text(8 - digits.size(), u'0') + digits;
}

// Key 40 with value 1024 gives the line "00000040:1024".
Text entry(int32_t key, TextView value) { return keyText(key) + u":" + Text(value); }
Text entry(int32_t key, int32_t value) { return entry(key, numberText(value)); }
Text boolText(bool value) { return value ? u"True" : u"False"; }

}  // namespace

Status applySettingsLines(const Lines& lines, const LanguageFolders& langFolders, AppSettings& s,
                          const std::string& fileName) {
    auto grids = gridsOf(s);
    for (size_t lineNo = 0; lineNo < lines.size(); ++lineNo) {
        Text line = trimmed(lines[lineNo]);
        int32_t key;
        // Lines shorter than 8 characters or not starting with 8 digits, comment lines included,
        // are skipped.
        if (line.size() < 8 || !keyNumber(TextView(line).substr(0, 8), key)) continue;
        // The 9th character is skipped unchecked.
        Text value = line.size() > 9 ? trimmed(TextView(line).substr(9)) : Text();
        // Booleans match "True" exactly; "true" or any other text reads as false.
        bool isTrue = value == u"True";

        int32_t number = 0;
        auto integer = [&]() -> Status {
            if (parseInt32(value, number)) return Status::success();
            return Status::failure(fileName + " line " + std::to_string(lineNo + 1) + ": '" + toUtf8(value) +
                                   "' is not a valid integer value; the settings before this line are "
                                   "applied, the rest of the file is not read");
        };
        // The target changes only when the value parses, so a bad number leaves the model's value
        // as it was.
        auto setInteger = [&](int32_t& target) -> Status {
            Status ok = integer();
            if (ok) target = number;
            return ok;
        };
        Status converted = Status::success();

        // Text and boolean cases end with continue because they cannot fail; integer cases break
        // so that the converted status is checked below.
        switch (key) {
        case 0: s.FontName = value; continue;
        case 10:
            // Taken only if that language file is there.
            if (!languageFolderOf(langFolders, value).empty()) s.LanguageFile = value;
            continue;
        case 20:
            converted = integer();
            // The font size stays stored as text, and only after it has parsed as an integer.
            if (converted) s.FontSize = value;
            break;
        case 30: s.ExitState = value; continue;
        case 35: s.RestoreState = value; continue;
        case 40: converted = setInteger(s.Bounds.width); break;
        case 50: converted = setInteger(s.Bounds.height); break;
        case 60: converted = setInteger(s.Bounds.top); break;
        case 70: converted = setInteger(s.Bounds.left); break;
        case 500: s.SearchSplitterCollapsed = isTrue; continue;
        case 520: s.PreviewSplitterCollapsed = isTrue; continue;
        case 525: s.PreviewAtSide = isTrue; continue;
        case 530:
            converted = setInteger(s.PreviewSize);
            // Records which layout the size belongs to; this relies on key 525 coming before 530
            // in the file, which is the order the writer uses.
            if (converted) s.PreviewSizeReadAtSide = s.PreviewAtSide;
            break;
        case 540: s.ChooserChecks = value; continue;
        case 550: s.CatalogueChecks = value; continue;
        case 560: s.MinimizeToTray = isTrue; continue;
        case 570: s.ColoredLines = isTrue; continue;
        case 580: s.OriginalIcons = isTrue; continue;
        case 590: s.SearchWhileTyping = isTrue; continue;
        default:
            // Every table is searched because a column key does not say which grid it belongs to;
            // a key found in no table matches nothing and the line is ignored.
            for (auto& grid : grids) {
                for (size_t c = 0; c < grid.keys.size(); ++c) {
                    ColumnSettings& column = grid.columns[c];
                    if (key == grid.keys[c].width || key == grid.keys[c].position) {
                        converted = integer();
                        if (converted) (key == grid.keys[c].width ? column.width : column.position) = number;
                    } else if (key == grid.keys[c].visible && value == u"False") {
                        column.visible = false;
                    } else if (key == grid.keys[c].visible && grid.keys[c].startsHidden && isTrue) {
                        column.visible = true;
                    }
                }
            }
            break;
        }
        // Stops at the first failed integer; entries earlier in the file stay applied.
        if (!converted) return converted;
    }
    return Status::success();
}

Status readSettingsFile(const std::string& path, const LanguageFolders& langFolders, AppSettings& settings) {
    // No file is success and leaves the model untouched; a read error returns before any key is
    // applied.
    if (!fileExists(path)) return Status::success();
    Lines lines;
    Status read = readTextLines(path, lines);
    if (!read) return read;
    return applySettingsLines(lines, langFolders, settings, path);
}

Lines settingsLines(const AppSettings& settings) {
    const AppSettings& s = settings;
    Lines out;
    auto comment = [&out](const char16_t* text) { out.emplace_back(text); };
    comment(u";Morvane INI");
    comment(u";Font MRV");
    out.push_back(entry(0, s.FontName));
    comment(u";Language File");
    out.push_back(entry(10, s.LanguageFile));
    comment(u";Size");
    out.push_back(entry(20, s.FontSize));
    comment(u";Windows State wsNormal - wsMaximized - wsMinimized");
    // Empty window states are left out, so the reader keeps the model's own values for them.
    if (!s.ExitState.empty()) out.push_back(entry(30, s.ExitState));
    if (!s.RestoreState.empty()) out.push_back(entry(35, s.RestoreState));
    comment(u";Size Form");
    out.push_back(entry(40, s.Bounds.width));
    out.push_back(entry(50, s.Bounds.height));
    comment(u";Location Form");
    out.push_back(entry(60, s.Bounds.top));
    out.push_back(entry(70, s.Bounds.left));

    const char16_t* sizeComments[3] = {u";Size NG01", u";Size NG02", u";Size NG03"};
    const char16_t* positionComments[3] = {u";Position NG01", u";Position NG02", u";Position NG03"};
    auto grids = gridsOf(s);
    for (size_t g = 0; g < grids.size(); ++g) {
        comment(sizeComments[g]);
        for (size_t c = 0; c < grids[g].keys.size(); ++c)
            if (grids[g].columns[c].width) out.push_back(entry(grids[g].keys[c].width, *grids[g].columns[c].width));
        comment(positionComments[g]);
        for (size_t c = 0; c < grids[g].keys.size(); ++c)
            if (grids[g].columns[c].position)
                out.push_back(entry(grids[g].keys[c].position, *grids[g].columns[c].position));
    }

    comment(u";Status SplitterSearch");
    out.push_back(entry(500, boolText(s.SearchSplitterCollapsed)));
    // This comment line has no entry after it; key 510 is neither written nor read.
    comment(u";Status SplitterButton");
    comment(u";Status SplitterPreview");
    out.push_back(entry(520, boolText(s.PreviewSplitterCollapsed)));
    comment(u";Status Layout");
    out.push_back(entry(525, boolText(s.PreviewAtSide)));
    comment(u";Position SplitterPreview");
    out.push_back(entry(530, s.PreviewSize));
    comment(u";Check DbSearch");
    // An unset tick list is written as an empty value.
    out.push_back(entry(540, s.ChooserChecks.value_or(Text())));
    comment(u";Check DbIndex");
    out.push_back(entry(550, s.CatalogueChecks.value_or(Text())));
    comment(u";MinimizeToTray");
    out.push_back(entry(560, boolText(s.MinimizeToTray)));
    comment(u";ColorIcons");
    out.push_back(entry(570, boolText(s.ColoredLines)));
    comment(u";OriginalIcons");
    out.push_back(entry(580, boolText(s.OriginalIcons)));
    comment(u";SearchWhileTyping");
    out.push_back(entry(590, boolText(s.SearchWhileTyping)));

    // Visibility: results, catalogue, chooser, each in ascending key order.
    struct VisibilityGroup {
        const char16_t* comment;
        size_t grid;
    };
    // The visibility groups go results, catalogue, chooser, unlike the grid order used by the
    // width groups.
    for (VisibilityGroup group : {VisibilityGroup{u";ShowColumsResults", 0}, VisibilityGroup{u";ShowColumsIndex", 2},
                                  VisibilityGroup{u";ShowColumsSelectDB", 1}}) {
        comment(group.comment);
        const auto& grid = grids[group.grid];
        std::vector<std::pair<int32_t, bool>> keys;
        for (size_t c = 0; c < grid.keys.size(); ++c) keys.emplace_back(grid.keys[c].visible, grid.columns[c].visible);
        // Sorting puts the keys in ascending order: the catalogue table starts with 770 and 780,
        // but 700 to 760 are written before them, and 790 and 795 come last.
        std::sort(keys.begin(), keys.end());
        for (auto [key, visible] : keys) out.push_back(entry(key, boolText(visible)));
    }
    return out;
}

Status writeSettingsFile(const std::string& path, const AppSettings& settings) {
    return writeTextLines(path, settingsLines(settings));
}

void setExitWindowState(AppSettings& s, WindowState state, bool hiddenInTray) {
    // Any state other than normal or maximized gives an empty restore state; maximized while
    // hidden in the tray stores RestoreState "wsMaximized" and ExitState "wsMinimized".
    Text restore = state == WindowState::Normal ? u"wsNormal" : state == WindowState::Maximized ? u"wsMaximized" : u"";
    s.RestoreState = restore;
    s.ExitState = hiddenInTray ? Text(u"wsMinimized") : restore;
}

// One character per entry: ticks {true, false, true} give "tft".
Text checkString(const std::vector<bool>& ticked) {
    Text out;
    for (bool t : ticked) out.push_back(t ? u't' : u'f');
    return out;
}

void applyCheckString(TextView value, std::vector<bool>& ticked) {
    // Only 'f' unticks an entry; extra characters are ignored and entries beyond the value keep
    // their state, so "tfx" on four entries gives true, false, true and leaves the fourth
    // unchanged.
    for (size_t i = 0; i < value.size() && i < ticked.size(); ++i) ticked[i] = value[i] != u'f';
}

}  // namespace mrv
