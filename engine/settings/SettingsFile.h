#pragma once
// The settings file ini/MRV.INI.
//
// Layout: UTF-16LE text with the byte order mark FF FE, every line (the last
// one too) ending with CR LF. A line is a comment (";...") or an entry: an
// 8-digit key, ":" and the value with nothing around it. Numbers are plain
// decimal ("-" before a negative one), booleans "True" or "False". Written in
// this order, each group after its comment line:
//   ;Morvane INI
//   ;Font MRV                00000000 FontName
//   ;Language File           00000010 LanguageFile
//   ;Size                    00000020 FontSize
//   ;Windows State wsNormal - wsMaximized - wsMinimized
//                            00000030 ExitState, 00000035 RestoreState (each only when set)
//   ;Size Form               00000040 width, 00000050 height
//   ;Location Form           00000060 top, 00000070 left
//   ;Size NG01 / ;Position NG01   result grid widths 00000080-00000150, positions 00000160-00000230
//   ;Size NG02 / ;Position NG02   chooser widths 00000240-00000275, positions 00000280-00000315
//   ;Size NG03 / ;Position NG03   catalogue widths 00000320-00000400, positions 00000410-00000490;
//                            then the disk size and free space columns: widths 00000402,
//                            00000404, positions 00000492, 00000494 (visible 00000790, 00000795,
//                            hidden unless "True")
//   ;Status SplitterSearch   00000500
//   ;Status SplitterButton   (no entry; key 00000510 is not used)
//   ;Status SplitterPreview  00000520
//   ;Status Layout           00000525 PreviewAtSide (before the size, so the size reads with it)
//   ;Position SplitterPreview 00000530 PreviewSize
//   ;Check DbSearch          00000540   ;Check DbIndex  00000550
//   ;MinimizeToTray 00000560  ;ColorIcons 00000570  ;OriginalIcons 00000580
//   ;SearchWhileTyping 00000590
//   ;ShowColumsResults 00000600-00000670  ;ShowColumsIndex 00000700-00000795
//   ;ShowColumsSelectDB 00000800-00000840   (each group in ascending key order)
//
// Reading: each line is stripped of the characters 0..32 at both ends; the key
// is its first 8 characters (compared exactly), the value the text from the
// 10th character on, stripped again; the 9th character is not checked. Lines
// with no known key are ignored; a key read twice is applied twice.
#include <string>

#include "core/Status.h"
#include "core/TextFile.h"
#include "settings/AppSettings.h"
#include "settings/LanguageFile.h"

namespace mrv {

// Reads the file into the model. No file: success, nothing changes. A value
// that is no decimal integer where one is expected stops the reading at that
// line: the keys before it stay applied, and the error names the file, the
// line and the value. `langFolders` are where a language file named by the
// settings must exist (in one of them) to be taken.
Status readSettingsFile(const std::string& path, const LanguageFolders& langFolders, AppSettings& settings);
// The same on lines already read; `fileName` only names the file in errors.
Status applySettingsLines(const Lines& lines, const LanguageFolders& langFolders, AppSettings& settings,
                          const std::string& fileName = "MRV.INI");
// With one lang folder.
inline Status readSettingsFile(const std::string& path, const std::string& langFolder, AppSettings& settings) {
    return readSettingsFile(path, LanguageFolders{langFolder}, settings);
}
inline Status applySettingsLines(const Lines& lines, const std::string& langFolder, AppSettings& settings,
                                 const std::string& fileName = "MRV.INI") {
    return applySettingsLines(lines, LanguageFolders{langFolder}, settings, fileName);
}

// The lines of the file for this model, in the order above.
Lines settingsLines(const AppSettings& settings);
// Replaces the file atomically (temporary file in the same folder, flushed,
// renamed): a failed write leaves the previous file as it was.
Status writeSettingsFile(const std::string& path, const AppSettings& settings);

}  // namespace mrv
