// The language files that come with the program, in lang/ of the source tree.
#include <gtest/gtest.h>

#include <dirent.h>

#include <map>
#include <string>
#include <vector>

#include "core/TextFile.h"
#include "settings/LanguageFile.h"

namespace mrv {
namespace {

// MRV_SOURCE_DIR comes from the build; the trailing slash lets callers append a file name
// directly.
std::string langFolder() {
    return std::string(MRV_SOURCE_DIR) + "/lang/";
}

// Keeps only names ending in ".lng" that are longer than the suffix, so an entry named just ".lng"
// is skipped. The order is whatever readdir gives. A folder that cannot be opened yields an empty
// list, which the first test's count check then rejects.
std::vector<std::string> shippedLanguageFiles() {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(langFolder().c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() > 4 && name.ends_with(".lng")) names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

// Left-pads the digits with zeros to eight places, so id 42 is shown as "00000042" in failure
// messages.
std::string numberOf(TextId id) {
    std::string digits = toUtf8(numberText(id.value));
    return std::string(8 - digits.size(), '0') + digits;
}

// The %-placeholders of a text, in order: "%", "%1", "%s" and the like.
std::vector<Text> placeholders(TextView text) {
    // Each '%' starts a placeholder that runs over the following lowercase letters and digits. So
    // "%1s of %d" gives "%1s" and "%d", "100%%" gives "%" twice, and "%D" gives just "%".
    std::vector<Text> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') continue;
        size_t end = i + 1;
        while (end < text.size() && ((text[end] >= u'0' && text[end] <= u'9') || (text[end] >= u'a' && text[end] <= u'z')))
            ++end;
        found.emplace_back(text.substr(i, end - i));
        // Resumes at the first character after the placeholder, because the loop's ++i follows.
        i = end - 1;
    }
    return found;
}

// For each shipped file, checks its encoding and line endings first, then its lines against the
// built-in English table.
TEST(ShippedLanguages, EveryFileCoversEveryTextWithTheSamePlaceholders) {
    const std::vector<std::string> files = shippedLanguageFiles();
    ASSERT_GE(files.size(), 4u) << "English, German, French and Spanish are shipped";
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        std::string bytes;
        ASSERT_TRUE(readFileBytes(langFolder() + name, bytes));
        // Written as the program writes its text files: UTF-16LE with a mark,
        // every line ended by CR LF.
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        EXPECT_EQ(bytes.size() % 2, 0u);
        Text text;
        // Joins each little-endian byte pair after the two-byte mark into one code unit; for
        // example, 0x41 0x00 becomes u'A'.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 static_cast<unsigned char>(bytes[i + 1]) << 8));
        EXPECT_TRUE(text.ends_with(u"\r\n"));
        for (size_t i = 0; i < text.size(); ++i) {
            // Every LF must follow a CR, and every CR must precede an LF.
            const bool lineFeed = text[i] == u'\n', carriageReturn = text[i] == u'\r';
            EXPECT_FALSE(lineFeed && (i == 0 || text[i - 1] != u'\r')) << "a line feed without CR at " << i;
            EXPECT_FALSE(carriageReturn && (i + 1 == text.size() || text[i + 1] != u'\n')) << "a lone CR at " << i;
        }

        std::map<TextId, Text> lines;
        // A repeated id is reported once per extra copy; the later text replaces the earlier one.
        for (LanguageLine& line : parseLanguageLines(decodeTextLines(bytes))) {
            EXPECT_FALSE(lines.contains(line.id)) << numberOf(line.id) << " twice";
            lines[line.id] = std::move(line.text);
        }
        for (const BuiltInText& row : languageTextTable()) {
            const std::string number = numberOf(row.id);
            auto it = lines.find(row.id);
            if (it == lines.end()) {
                ADD_FAILURE() << "no line for " << number;
                continue;
            }
            // Placeholders are compared as an ordered list, so a translation that swaps "%1" and
            // "%2" fails here.
            EXPECT_EQ(placeholders(it->second), placeholders(row.english)) << number << ": " << toUtf8(it->second);
            // Only the text that is empty in English may be empty.
            EXPECT_EQ(it->second.empty(), row.english.empty()) << number;
        }
        // Every table row was found above, so equal sizes mean the file holds no ids outside the
        // table.
        EXPECT_EQ(lines.size(), languageTextTable().size());
    }
}

TEST(ShippedLanguages, EveryFileHasASixteenPixelFlag) {
    for (const std::string& name : shippedLanguageFiles()) {
        // The flag shares the language file's base name: "de.lng" needs "de.ico".
        const std::string flag = langFolder() + name.substr(0, name.size() - 4) + ".ico";
        std::string bytes;
        ASSERT_TRUE(readFileBytes(flag, bytes)) << flag;
        // An icon file: reserved 0, type 1, at least one image of 16 by 16.
        ASSERT_GE(bytes.size(), 22u) << flag;
        EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\1\0", 4)) << flag;
        // The first directory entry starts at offset 6, and its first two bytes are the image
        // width and height.
        EXPECT_EQ(bytes[6], 16) << flag;
        EXPECT_EQ(bytes[7], 16) << flag;
    }
}

}  // namespace
}  // namespace mrv
