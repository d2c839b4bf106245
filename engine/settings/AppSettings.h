#pragma once
// AppSettings: the user's choices kept in ini/MRV.INI from one run to the
// next. A plain data model: the main window fills it from its own state and
// its widgets before writing, and applies it back after reading. Reading only
// changes the fields whose keys the file holds; every other field keeps what
// it had (the defaults below at start).
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Text.h"

namespace mrv {

// One column of a grid of the main window. Width and position (the column's
// place in the display order) are absent until read or filled in; the
// visibility follows the check mark of the column's item in the header menu.
// Reading only ever clears `visible` (the exact value "False"); anything else
// leaves the column as it is.
struct ColumnSettings {
    std::optional<int32_t> width;
    std::optional<int32_t> position;
    bool visible = true;
    friend bool operator==(const ColumnSettings&, const ColumnSettings&) = default;
};

struct WindowBounds {
    int32_t width = 0, height = 0, top = 0, left = 0;
    friend bool operator==(const WindowBounds&, const WindowBounds&) = default;
};

struct AppSettings {
    Text FontName = u"Arial";
    Text FontSize = u"8";      // a decimal integer, applied as the point size
    Text LanguageFile;         // a file name inside lang/, with extension; empty: built-in texts
    Text ExitState;            // "wsNormal", "wsMaximized", "wsMinimized" or empty
    Text RestoreState;         // "wsNormal", "wsMaximized" or empty
    WindowBounds Bounds;       // not applied unless a state says so
    bool PreviewAtSide = true;
    int32_t PreviewSize = 1;   // the preview panel's design width: collapsed
    // The layout in effect when the preview size was read (true: side). The
    // size applies to that layout, which is the saved one because the file
    // names the layout first; empty when the file had no preview size.
    std::optional<bool> PreviewSizeReadAtSide;
    bool MinimizeToTray = false;
    bool ColoredLines = false;
    bool OriginalIcons = false;
    // Off: the window searches only when asked (Enter, the search button),
    // as it always did; a user turns it on in Setup.
    bool SearchWhileTyping = false;

    bool SearchSplitterCollapsed = false;   // the splitter beside the search panel
    bool PreviewSplitterCollapsed = true;   // written for the record; the splitter starts collapsed

    // One "t" or "f" per row of the grid, in row order; absent until read or
    // filled in (see applyCheckString).
    std::optional<Text> ChooserChecks;    // nxtgrdSelectDBSearch
    std::optional<Text> CatalogueChecks;  // NextGrid3

    std::array<ColumnSettings, 8> ResultColumns;     // nxtgrdResult, columns 0..7
    std::array<ColumnSettings, 5> ChooserColumns;    // nxtgrdSelectDBSearch: "#", check box, "Database", "Items", "Last Update"
    // NextGrid3, columns 0..8, then the disk's size and free space (hidden
    // unless the user shows them).
    std::array<ColumnSettings, 11> CatalogueColumns{{{}, {}, {}, {}, {}, {}, {}, {}, {},
                                                     {.width = {}, .position = {}, .visible = false},
                                                     {.width = {}, .position = {}, .visible = false}}};

    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

enum class WindowState { Normal, Maximized, Minimized };

// Sets ExitState and RestoreState from the main window at close: hidden in the
// tray gives "wsMinimized" (and the state it will come back in); a window that
// is minimised without being in the tray gives neither.
void setExitWindowState(AppSettings& settings, WindowState state, bool hiddenInTray);

// The check string of a grid's check boxes, one "t"/"f" per row.
Text checkString(const std::vector<bool>& ticked);
// Applies a check string by row position: character i sets row i ("f"
// unticks, anything else ticks); characters beyond the rows are ignored and
// rows beyond the string keep their state.
void applyCheckString(TextView value, std::vector<bool>& ticked);

}  // namespace mrv
