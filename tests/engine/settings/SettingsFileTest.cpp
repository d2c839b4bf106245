/*
 * Checks how AppSettings is written to and read from the settings file. settingsLines turns the
 * model into comment lines and "NNNNNNNN:value" lines in a fixed order, and writeSettingsFile
 * stores them as UTF-16 little-endian with CRLF ends. readSettingsFile decodes a file and passes
 * its lines to applySettingsLines, which sets fields key by key and needs the lang folder to
 * accept a language file name. The tests cover the round trip, key order, window state at exit,
 * the reading rule for each kind of value, stopping at a conversion error, encodings and the
 * check-string helpers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "core/TextFile.h"
#include "settings/SettingsFile.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

using test::TempDir;

// A model with every field away from its default, as the main window fills it.
AppSettings filledSettings() {
    AppSettings s;
    s.FontName = u"DejaVu Sans";
    s.FontSize = u"11";
    s.LanguageFile = u"Deutsch.lng";
    // Maximised and hidden in the tray, which records ExitState "wsMinimized" and RestoreState
    // "wsMaximized", as WindowStateAtExit shows.
    setExitWindowState(s, WindowState::Maximized, true);
    s.Bounds = {.width = 900, .height = 700, .top = -20, .left = 35};
    s.PreviewAtSide = false;
    s.PreviewSize = 240;
    s.MinimizeToTray = true;
    s.ColoredLines = true;
    s.OriginalIcons = true;
    s.SearchWhileTyping = true;
    s.SearchSplitterCollapsed = true;
    s.PreviewSplitterCollapsed = false;
    s.ChooserChecks = u"tft";
    s.CatalogueChecks = u"fttf";
    int32_t n = 10;
    // Each column takes the next counter value as its width and the following value modulo 7 as
    // its position, and is visible unless the counter is then a multiple of three. The first
    // result column gets width 10 and position 11 % 7 = 4, and with n now 12 it is hidden. The
    // second gets width 12 and position 13 % 7 = 6, and is visible since 14 % 3 = 2.
    auto fill = [&n](std::span<ColumnSettings> columns) {
        for (ColumnSettings& c : columns) {
            c.width = n++;
            c.position = n++ % 7;
            c.visible = n % 3 != 0;
        }
    };
    // The counter runs on across the three lists, so no two columns share a width.
    fill(s.ResultColumns);
    fill(s.ChooserColumns);
    fill(s.CatalogueColumns);
    return s;
}

TEST(SettingsFile, RoundTripRestoresTheModel) {
    TempDir dir;
    // The language file must exist in lang/ for its name to be read back.
    test::writeFile(dir / "lang/Deutsch.lng", "");
    test::makeDirs(dir / "ini/");
    AppSettings written = filledSettings();
    ASSERT_TRUE(writeSettingsFile(dir / "ini/MRV.INI", written));
    std::string bytes = test::readFile(dir / "ini/MRV.INI");
    ASSERT_GE(bytes.size(), 4u);
    // The file starts with the UTF-16 little-endian mark, and its last line ends in CR and LF
    // encoded as two-byte units.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4));

    AppSettings read;
    ASSERT_TRUE(readSettingsFile(dir / "ini/MRV.INI", dir / "lang/", read));
    // The writer puts the layout key 00000525 before the size key 00000530, so on reading, the
    // size is recorded against a PreviewAtSide that is already false.
    written.PreviewSizeReadAtSide = false;  // the saved layout, read before the size
    EXPECT_EQ(read, written);
    // Catalogue widths sit under keys 00000320 to 00000400 in steps of ten for the first nine
    // columns, followed by 00000402 and 00000404 for the next two; this check singles out the last
    // key of the ten-step run.
    EXPECT_EQ(read.CatalogueColumns[8].width, written.CatalogueColumns[8].width);  // key 00000400
}

// The comment lines and the order of the keys, for the model of a window
// hidden in the tray while maximised.
TEST(SettingsFile, WriterKeepsTheCommentLinesAndKeyOrder) {
    Lines lines = settingsLines(filledSettings());
    Lines shape;
    // Comment lines are compared whole and key lines only by their first nine characters, so the
    // values do not affect the shape.
    for (const Text& l : lines) shape.push_back(l[0] == u';' ? l : l.substr(0, 9));
    // Result columns have eight width keys (00000080 to 00000150), eight position keys and eight
    // visibility keys, while the chooser and catalogue lists have five and eleven of each.
    // ";Status SplitterButton" carries no key, and 00000510 is never written.
    const char16_t* expected[] = {
        u";Morvane INI", u";Font MRV", u"00000000:", u";Language File", u"00000010:", u";Size", u"00000020:",
        u";Windows State wsNormal - wsMaximized - wsMinimized", u"00000030:", u"00000035:", u";Size Form",
        u"00000040:", u"00000050:", u";Location Form", u"00000060:", u"00000070:", u";Size NG01", u"00000080:",
        u"00000090:", u"00000100:", u"00000110:", u"00000120:", u"00000130:", u"00000140:", u"00000150:",
        u";Position NG01", u"00000160:", u"00000170:", u"00000180:", u"00000190:", u"00000200:", u"00000210:",
        u"00000220:", u"00000230:", u";Size NG02", u"00000240:", u"00000250:", u"00000260:", u"00000270:",
        u"00000275:", u";Position NG02", u"00000280:", u"00000290:", u"00000300:", u"00000310:", u"00000315:",
        u";Size NG03", u"00000320:", u"00000330:", u"00000340:", u"00000350:", u"00000360:", u"00000370:",
        u"00000380:", u"00000390:", u"00000400:", u"00000402:", u"00000404:", u";Position NG03", u"00000410:",
        u"00000420:", u"00000430:", u"00000440:", u"00000450:", u"00000460:", u"00000470:", u"00000480:",
        u"00000490:", u"00000492:", u"00000494:",
        u";Status SplitterSearch", u"00000500:", u";Status SplitterButton", u";Status SplitterPreview",
        u"00000520:", u";Status Layout", u"00000525:", u";Position SplitterPreview", u"00000530:",
        u";Check DbSearch", u"00000540:", u";Check DbIndex", u"00000550:", u";MinimizeToTray", u"00000560:",
        u";ColorIcons", u"00000570:", u";OriginalIcons", u"00000580:", u";SearchWhileTyping", u"00000590:",
        u";ShowColumsResults", u"00000600:",
        u"00000610:", u"00000620:", u"00000630:", u"00000640:", u"00000650:", u"00000660:", u"00000670:",
        u";ShowColumsIndex", u"00000700:", u"00000710:", u"00000720:", u"00000730:", u"00000740:",
        u"00000750:", u"00000760:", u"00000770:", u"00000780:", u"00000790:", u"00000795:",
        u";ShowColumsSelectDB", u"00000800:",
        u"00000810:", u"00000820:", u"00000830:", u"00000840:",
    };
    ASSERT_EQ(shape, Lines(std::begin(expected), std::end(expected)));
    // Indices count the comment lines too: index 8 is the exit state, index 9 the restore state,
    // and index 14 the top edge of -20 under ";Location Form".
    EXPECT_EQ(lines[8], u"00000030:wsMinimized");
    EXPECT_EQ(lines[9], u"00000035:wsMaximized");
    EXPECT_EQ(lines[14], u"00000060:-20");
}

TEST(SettingsFile, WindowStateAtExit) {
    struct Case {
        const char* name;
        WindowState state;
        bool hiddenInTray;
        const char16_t* exit;
        const char16_t* restore;
    };
    // Minimised outside the tray gives empty states. Hidden in the tray, the exit state is
    // minimised while the restore state keeps the real one.
    const Case cases[] = {
        {.name = "normal", .state = WindowState::Normal, .hiddenInTray = false, .exit = u"wsNormal",
         .restore = u"wsNormal"},
        {.name = "maximised", .state = WindowState::Maximized, .hiddenInTray = false, .exit = u"wsMaximized",
         .restore = u"wsMaximized"},
        {.name = "in tray, maximised", .state = WindowState::Maximized, .hiddenInTray = true,
         .exit = u"wsMinimized", .restore = u"wsMaximized"},
        {.name = "minimised, not in tray", .state = WindowState::Minimized, .hiddenInTray = false,
         .exit = u"", .restore = u""},
    };
    for (const Case& c : cases) {
        AppSettings s;
        setExitWindowState(s, c.state, c.hiddenInTray);
        EXPECT_EQ(s.ExitState, c.exit) << c.name;
        EXPECT_EQ(s.RestoreState, c.restore) << c.name;
        Lines lines = settingsLines(s);
        bool has30 = false, has35 = false;
        for (const Text& l : lines) {
            has30 |= l.starts_with(u"00000030:");
            has35 |= l.starts_with(u"00000035:");
        }
        // *c.exit != 0 is true for any non-empty expected text, so a key is written exactly when
        // its state is non-empty.
        EXPECT_EQ(has30, *c.exit != 0) << c.name;
        EXPECT_EQ(has35, *c.restore != 0) << c.name;
    }
}

struct ReadCase {
    const char* name;
    Lines lines;
    // When set, before prepares a field so a case can show whether a line leaves it unchanged or
    // overrides it.
    std::function<void(AppSettings&)> before;  // may be empty
    std::function<void(const AppSettings&)> check;
};

TEST(SettingsFile, ReadingRules) {
    // Each case applies its lines to a fresh model after the optional before step.
    const ReadCase cases[] = {
        {.name = "only \"True\" is true",
         .lines = {u"00000500:true", u"00000560:TRUE", u"00000570:True"},
         .before = [](AppSettings& s) { s.SearchSplitterCollapsed = true; s.MinimizeToTray = true; },
         .check = [](const AppSettings& s) {
             // "true" and "TRUE" both read as false, even over a field set true beforehand, since
             // only the exact text "True" counts.
             EXPECT_FALSE(s.SearchSplitterCollapsed);
             EXPECT_FALSE(s.MinimizeToTray);
             EXPECT_TRUE(s.ColoredLines);
         }},
        {.name = "visibility acts only on \"False\"",
         .lines = {u"00000600:false", u"00000610:x", u"00000620:False", u"00000840:False", u"00000700:True"},
         .before = [](AppSettings& s) { s.CatalogueColumns[2].visible = false; },
         .check = [](const AppSettings& s) {
             // Visibility lines follow a different rule: only the exact "False" hides a column,
             // and anything else, "True" included, leaves it as it was. In this case key 00000620
             // maps to ResultColumns[4], 00000840 to ChooserColumns[4] and 00000700 to
             // CatalogueColumns[2].
             EXPECT_TRUE(s.ResultColumns[2].visible);
             EXPECT_TRUE(s.ResultColumns[3].visible);
             EXPECT_FALSE(s.ResultColumns[4].visible);
             EXPECT_FALSE(s.ChooserColumns[4].visible);
             EXPECT_FALSE(s.CatalogueColumns[2].visible);  // "True" does not show it again
         }},
        {.name = "the disk columns start hidden and \"True\" shows them",
         .lines = {u"00000790:True", u"00000402:77", u"00000494:3"},
         .before = nullptr,
         .check = [](const AppSettings& s) {
             // CatalogueColumns[9] and [10] are hidden by default. "True" on 00000790 shows [9],
             // while 00000402 sets the width of [9] and 00000494 the position of [10].
             EXPECT_TRUE(s.CatalogueColumns[9].visible);
             EXPECT_EQ(s.CatalogueColumns[9].width, 77);
             EXPECT_FALSE(s.CatalogueColumns[10].visible);
             EXPECT_EQ(s.CatalogueColumns[10].position, 3);
         }},
        {.name = "9th character unchecked, blanks around",
         .lines = {u"00000040=812", u"   00000050:  640 \t", u"00000060x-7", u"00000000: Noto Sans "},
         .before = nullptr,
         .check = [](const AppSettings& s) {
             // The ninth character is not checked, and blanks around the line and the value are
             // trimmed, so "00000060x-7" sets the top to -7.
             EXPECT_EQ(s.Bounds.width, 812);
             EXPECT_EQ(s.Bounds.height, 640);
             EXPECT_EQ(s.Bounds.top, -7);
             EXPECT_EQ(s.FontName, u"Noto Sans");
         }},
        {.name = "comments, unknown keys and key 00000510 ignored; later line wins",
         .lines = {u";00000040:1", u"00000510:True", u"00000085:abc", u"0000004:12", u"00000020:9",
                   u"00000020:12", u""},
         .before = nullptr,
         .check = [](const AppSettings& s) {
             // The width stays 0 because the commented 00000040 line is skipped and "0000004:12"
             // has only seven digits before its separator. Of the two 00000020 lines, the later
             // one wins.
             EXPECT_EQ(s.Bounds.width, 0);
             EXPECT_EQ(s.FontSize, u"12");
         }},
        {.name = "preview size before the layout uses the layout in effect",
         .lines = {u"00000530:200", u"00000525:False"},
         .before = nullptr,
         .check = [](const AppSettings& s) {
             // 00000530 is read while PreviewAtSide still holds its default of true, so
             // PreviewSizeReadAtSide records true even though the later 00000525 turns the side
             // layout off.
             EXPECT_EQ(s.PreviewSize, 200);
             EXPECT_EQ(s.PreviewSizeReadAtSide, true);
             EXPECT_FALSE(s.PreviewAtSide);
         }},
        {.name = "preview size after the layout",
         .lines = {u"00000525:False", u"00000530:180"},
         .before = nullptr,
         .check = [](const AppSettings& s) { EXPECT_EQ(s.PreviewSizeReadAtSide, false); }},
        {.name = "language file taken only when it is in lang/",
         .lines = {u"00000010:Deutsch.lng", u"00000010:Missing.lng", u"00000010:sub"},
         .before = nullptr,
         .check = [](const AppSettings& s) { EXPECT_EQ(s.LanguageFile, u"Deutsch.lng"); }},
        {.name = "check strings and window states kept as text",
         .lines = {u"00000550:ftx", u"00000540:", u"00000030:wsMaximized", u"00000035:wsNormal"},
         .before = nullptr,
         .check = [](const AppSettings& s) {
             EXPECT_EQ(s.CatalogueChecks, Text(u"ftx"));
             EXPECT_EQ(s.ChooserChecks, Text(u""));
             EXPECT_EQ(s.ExitState, u"wsMaximized");
             EXPECT_EQ(s.RestoreState, u"wsNormal");
         }},
    };
    // The lang folder holds Deutsch.lng and a subfolder named sub. Missing.lng is absent and sub
    // is a folder, so both are ignored and the earlier Deutsch.lng stays.
    TempDir dir;
    test::writeFile(dir / "lang/Deutsch.lng", "");
    test::makeDirs(dir / "lang/sub/");
    for (const ReadCase& c : cases) {
        AppSettings s;
        if (c.before) c.before(s);
        ASSERT_TRUE(applySettingsLines(c.lines, dir / "lang/", s)) << c.name;
        // SCOPED_TRACE comes after the assert, so failures inside check carry the case name.
        SCOPED_TRACE(c.name);
        c.check(s);
    }
}

// A value that does not convert to an integer stops reading with a failed Status. Lines before it
// stay applied and lines after it are not read.
TEST(SettingsFile, ConversionErrorStopsAndKeepsWhatWasApplied) {
    struct Case {
        const char* name;
        Lines lines;
        const char* messagePart;
    };
    // An empty width fails rather than reading as zero. "8pt" fails even though FontSize is stored
    // as text, so that key is checked as a number. 99999999999 exceeds 2147483647 and fails as out
    // of range.
    const Case cases[] = {
        {.name = "not a number", .lines = {u"00000040:100", u"00000000:Sans", u"00000050:abc", u"00000060:5"},
         .messagePart = "line 3: 'abc' is not a valid integer value"},
        {.name = "empty width", .lines = {u"00000040:100", u"00000000:Sans", u"00000320:", u"00000060:5"},
         .messagePart = "line 3: '' is not a valid integer value"},
        {.name = "font size", .lines = {u"00000040:100", u"00000000:Sans", u"00000020:8pt", u"00000060:5"},
         .messagePart = "line 3: '8pt'"},
        {.name = "out of range", .lines = {u"00000040:100", u"00000000:Sans", u"00000530:99999999999",
                                           u"00000060:5"},
         .messagePart = "line 3: '99999999999'"},
    };
    for (const Case& c : cases) {
        AppSettings s;
        // The fourth argument names the file in the message, which gives the line number counted
        // from one and the quoted value. None of these lines is a language line.
        Status read = applySettingsLines(c.lines, "/nonexistent/", s, "ini/MRV.INI");
        ASSERT_FALSE(read) << c.name;
        EXPECT_NE(read.message().find("ini/MRV.INI " + std::string(c.messagePart)), std::string::npos)
            << c.name << ": " << read.message();
        // 00000040 and 00000000 on lines one and two stay applied, while 00000060 on line four is
        // not. The other fields keep their defaults: "8", 1 and 0.
        EXPECT_EQ(s.Bounds.width, 100) << c.name;
        EXPECT_EQ(s.FontName, u"Sans") << c.name;
        EXPECT_EQ(s.Bounds.top, 0) << c.name;  // the line after the error is not read
        EXPECT_EQ(s.FontSize, u"8") << c.name;
        EXPECT_EQ(s.PreviewSize, 1) << c.name;
        EXPECT_FALSE(s.CatalogueColumns[0].width) << c.name;
    }
}

TEST(SettingsFile, MissingFileKeepsDefaultsAndEncodingsAreRead) {
    TempDir dir;
    AppSettings s;
    // A missing file is not an error: the call succeeds and the model equals a default one.
    ASSERT_TRUE(readSettingsFile(dir / "ini/MRV.INI", dir / "lang/", s));
    EXPECT_EQ(s, AppSettings());

    // UTF-16 big-endian with CR line ends.
    std::string be = "\xFE\xFF";
    // After the FE FF mark, each ASCII character becomes a zero high byte followed by the
    // character, and CR alone ends each line.
    for (char c : std::string(";Morvane INI\r00000040:77\r00000560:True\r")) {
        be.push_back('\0');
        be.push_back(c);
    }
    test::writeFile(dir / "ini/MRV.INI", be);
    ASSERT_TRUE(readSettingsFile(dir / "ini/MRV.INI", dir / "lang/", s));
    EXPECT_EQ(s.Bounds.width, 77);
    EXPECT_TRUE(s.MinimizeToTray);
}

// 'f' clears a row and any other character sets it. Rows beyond the string keep their state, and
// characters beyond the rows are ignored.
TEST(SettingsFile, CheckStringsGoByRowPosition) {
    struct Case {
        const char* name;
        const char16_t* value;
        std::vector<bool> before, after;
    };
    // Trace for "ftx" on {T,F,F,T,F}: row 0 becomes false, row 1 true, row 2 true from 'x', and
    // rows 3 and 4 stay as they were.
    const Case cases[] = {
        {.name = "f t x on five rows", .value = u"ftx", .before = {true, false, false, true, false},
         .after = {false, true, true, true, false}},
        {.name = "eight t on two rows", .value = u"tttttttt", .before = {false, false}, .after = {true, true}},
        {.name = "empty", .value = u"", .before = {true, false}, .after = {true, false}},
    };
    for (const Case& c : cases) {
        std::vector<bool> rows = c.before;
        applyCheckString(c.value, rows);
        EXPECT_EQ(rows, c.after) << c.name;
    }
    // checkString writes 't' or 'f' for each row, and an empty string for no rows.
    EXPECT_EQ(checkString({true, false, true}), u"tft");
    EXPECT_EQ(checkString({}), u"");
}

TEST(SettingsFile, FailedWriteLeavesNothingBehind) {
    TempDir dir;
    // A target that is a folder with files in it cannot be replaced.
    test::writeFile(dir / "ini/MRV.INI/keep", "x");
    // With a file inside it, ini/MRV.INI is a non-empty folder, so the write fails.
    EXPECT_FALSE(writeSettingsFile(dir / "ini/MRV.INI", filledSettings()));
    // The failed write leaves the folder's content untouched.
    EXPECT_EQ(test::readFile(dir / "ini/MRV.INI/keep"), "x");
    EXPECT_FALSE(writeSettingsFile(dir / "missing/MRV.INI", filledSettings()));
    // Without its parent folder, the write fails and does not create that folder.
    EXPECT_FALSE(folderExists(dir / "missing/"));
}

}  // namespace
}  // namespace mrv
