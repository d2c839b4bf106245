/*
 * Reads language files into the interface text store and finds them across the language folders. A
 * line counts only when its first 8 characters are digits naming a language text, and its text is
 * cut out by position. changeLanguage reads a file, parses every line and applies them in order,
 * so a later line wins. Listing merges several folders, with the first folder's names taking
 * precedence, and englishLanguageLines writes the built-in table back out in the same layout.
 */
#include "settings/LanguageFile.h"

#include <dirent.h>

#include <algorithm>

namespace mrv {

namespace {

// Refuses anything but exactly 8 digits, and numbers missing from the language table, such as
// retired ones.
bool textNumber(TextView key, TextId& id) {
    if (key.size() != 8) return false;
    int32_t value = 0;
    for (char16_t c : key) {
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c - u'0');
    }
    id = TextId{value};
    return isLanguageText(id);
}

}  // namespace

bool parseLanguageLine(TextView line, LanguageLine& out) {
    Text l = trimmed(line);
    // Trimming first keeps leading blanks from shifting the positions.
    if (l.size() < 8 || !textNumber(TextView(l).substr(0, 8), out.id)) return false;
    // Positions 11 to next-to-last: the separators (9, 10) and the closing
    // character are never looked at.
    out.text = l.size() <= 11 ? Text() : trimmed(TextView(l).substr(10, l.size() - 11));
    return true;
}

std::vector<LanguageLine> parseLanguageLines(const Lines& lines) {
    std::vector<LanguageLine> parsed;
    // One LanguageLine is reused; each successful parse overwrites both fields before it is moved
    // into the list.
    LanguageLine one;
    for (const Text& line : lines)
        if (parseLanguageLine(line, one)) parsed.push_back(std::move(one));
    return parsed;
}

bool languageFileExists(const std::string& langFolder, TextView fileName) {
    std::string name = toFsName(fileName);
    // Empty names and names with a '/' are refused, so the file is always looked up directly in
    // the folder.
    return !name.empty() && name.find('/') == std::string::npos && fileExists(langFolder + name);
}

Status changeLanguage(const std::string& langFolder, TextView fileName, InterfaceTexts& texts,
                      LanguageChange& result) {
    // The result is reset first, so found is false and applied is empty on every early return.
    result = LanguageChange();
    if (!languageFileExists(langFolder, fileName)) return Status::success();
    std::string path = langFolder + toFsName(fileName);
    Lines lines;
    Status read = readTextLines(path, lines);
    // A read error returns before any text is set, so the store keeps its wording.
    if (!read) return read;
    result.found = true;
    result.applied = parseLanguageLines(lines);
    // Lines are set in file order; every parsed id is a language text, so set never refuses one.
    for (const LanguageLine& line : result.applied) texts.set(line.id, line.text);
    return Status::success();
}

std::vector<LanguageInfo> listLanguages(const std::string& langFolder) {
    std::vector<LanguageInfo> found;
    DIR* dir = ::opendir(langFolder.c_str());
    if (!dir) return found;
    while (dirent* entry = ::readdir(dir)) {
        std::string file = entry->d_name;
        // Names shorter than 4 characters or not ending in .lng are skipped, which also drops the
        // . and .. entries.
        if (file.size() < 4 || file.compare(file.size() - 4, 4, ".lng") != 0) continue;
        std::string base = file.substr(0, file.size() - 4);
        std::string flag = langFolder + base + ".ico";
        found.push_back({fromFsName(base), fromFsName(file), fileExists(flag) ? flag : std::string()});
    }
    ::closedir(dir);
    return found;
}

std::vector<LanguageInfo> listLanguages(const LanguageFolders& folders) {
    std::vector<LanguageInfo> all;
    for (size_t i = 0; i < folders.size(); ++i) {
        // Skips empty folders and any folder already listed earlier, so the same path is not read
        // twice.
        if (folders[i].empty() || std::find(folders.begin(), folders.begin() + i, folders[i]) != folders.begin() + i)
            continue;
        for (LanguageInfo& language : listLanguages(folders[i]))
            if (std::none_of(all.begin(), all.end(), [&](const LanguageInfo& l) { return l.name == language.name; }))
                all.push_back(std::move(language));
    }
    return all;
}

std::string languageFolderOf(const LanguageFolders& folders, TextView fileName) {
    for (const std::string& folder : folders)
        if (!folder.empty() && languageFileExists(folder, fileName)) return folder;
    return {};
}

Lines englishLanguageLines() {
    Lines lines = {
        u";Morvane language file: English, the built-in texts.",
        u";Each line: the 8-digit text number, two separator characters, the text and one",
        u";closing character, as in 01000000=\"Search\". Blanks around the text are dropped.",
        u";Copy this file under the name of your language (with a flag picture <Name>.ico",
        u";beside it, 16 by 16 pixels) and translate the texts between the quotes.",
    };
    for (const BuiltInText& row : languageTextTable()) {
        Text number = numberText(row.id.value);
        // Pads the number to 8 digits with zeros: 1000000 becomes 01000000, giving
        // 01000000="Search".
        lines.push_back(Text(8 - number.size(), u'0') + number + u"=\"" + Text(row.english) + u"\"");
    }
    return lines;
}

}  // namespace mrv
