#pragma once
// Language files: lang/<Name>.lng, with an optional flag picture
// lang/<Name>.ico beside it.
//
// Layout of a language file. A text file in any of the program's text
// encodings (UTF-16 LE/BE or UTF-8 with a byte order mark, else Windows-1252),
// lines ending at CR LF, CR, LF or U+2028. Each line, after the characters
// 0..32 are stripped from both ends, is read by position (counted from 1):
//   1-8    the text number, compared as text with the numbers of the table;
//   9-10   two separator characters, not checked;
//   11..   the text, up to the next-to-last character, stripped at both ends;
//   last   a closing character, not checked and always dropped.
// A line of 11 characters or fewer gives an empty text. Lines whose first 8
// characters are no text number (comments, blank lines, retired numbers) are
// ignored. Lines are applied in file order, so a later line wins.
// The files we ship are written as  01000000="Search"  (see englishLanguageLines).
#include <string>
#include <vector>

#include "core/Status.h"
#include "core/TextFile.h"
#include "settings/InterfaceTexts.h"

namespace mrv {

struct LanguageLine {
    TextId id;
    Text text;
};

// One line of a language file; false when its first 8 characters are no text
// number of the table.
bool parseLanguageLine(TextView line, LanguageLine& out);
// All lines that name a text number, in file order.
std::vector<LanguageLine> parseLanguageLines(const Lines& lines);

struct LanguageChange {
    // The file exists in the lang folder: the caller sets LanguageFile to its
    // name. When false nothing was changed.
    bool found = false;
    // The lines applied, in file order, for the window code to set its
    // controls in the same order (a later line wins also between numbers that
    // set the same control).
    std::vector<LanguageLine> applied;
};

// ChangeLanguage: applies lang/<fileName> (a name with its ".lng" extension)
// to the texts. A name that is no regular file in the lang folder (a folder
// named "x.lng" included, and any name with a "/") changes nothing and is no
// error. A file that exists but cannot be read is an error, and nothing is
// changed.
Status changeLanguage(const std::string& langFolder, TextView fileName, InterfaceTexts& texts,
                      LanguageChange& result);

// True when lang/<fileName> is a regular file (not a folder) right in the
// lang folder: the test of ChangeLanguage and of the settings reader.
bool languageFileExists(const std::string& langFolder, TextView fileName);

struct LanguageInfo {
    Text name;             // the file name without its last four characters
    Text fileName;         // name + ".lng", the argument of changeLanguage
    std::string flagPath;  // lang/<name>.ico when that file exists, else empty
};

// Every entry of the lang folder whose name ends in ".lng", of any kind, in
// the order the file system returns them; a missing folder gives none.
std::vector<LanguageInfo> listLanguages(const std::string& langFolder);

// The folders languages come from, in the order they count: the data
// folder's lang/ (a file of the user's own wins) and the one shipped with the
// program (AppPaths::shippedLang), which may be the same or empty.
using LanguageFolders = std::vector<std::string>;
// The languages of all the folders, each name once, the first folder's first.
std::vector<LanguageInfo> listLanguages(const LanguageFolders& folders);
// The first folder that holds lang/<fileName> as a regular file; empty when
// none does.
std::string languageFolderOf(const LanguageFolders& folders, TextView fileName);

// The complete English language file, generated from the built-in table: a
// comment header and one line  NNNNNNNN="text"  per text number. This is the
// content of the shipped lang/English.lng.
Lines englishLanguageLines();

}  // namespace mrv
