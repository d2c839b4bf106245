/*
 * Reading checks the byte-order mark: UTF-16 little or big endian, UTF-8, and Windows-1252 when
 * there is no mark. It then splits the text into lines at each line-end form the cases use.
 * Writing always produces UTF-16LE with a mark and CR LF after every line. A failed write leaves
 * the old file as it was and no extra file beside it. Read and write failures return a Status
 * whose message names the path.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <unistd.h>

#include "core/TextFile.h"
#include "support/TempDir.h"

namespace mrv {
namespace {

TEST(TextFileTest, DecodesEveryEncodingAndLineEnd) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"utf16le", std::string("\xFF\xFE", 2) + test::utf16le("a\xC3\xA9\r\nb\rc\nd\xE2\x80\xA8" "e")},
        {"utf16be", std::string("\xFE\xFF\0a\0\xE9\0\r\0\n\0b\0\r\0c\0\n\0d\x20\x28\0e", 24)},
        {"utf8 bom", "\xEF\xBB\xBF" "a\xC3\xA9\r\nb\rc\nd\xE2\x80\xA8" "e"},
    };
    for (const auto& c : cases) {
        // Every case encodes the same five lines in a different way, each with a mix of CR LF,
        // lone CR, lone LF and one more separator.
        Lines lines = decodeTextLines(c.bytes);
        EXPECT_EQ(lines, (Lines{u"a\u00e9", u"b", u"c", u"d", u"e"})) << c.name;
    }
}

TEST(TextFileTest, NoMarkMeansWindows1252) {
    EXPECT_EQ(decodeTextLines("caf\xE9 \x80\r\n"), Lines{u"caf\u00e9 \u20ac"});
    // A final line break starts no empty line; inner empty lines are kept.
    EXPECT_EQ(decodeTextLines("a\r\n\r\nb\r\n"), (Lines{u"a", u"", u"b"}));
}

TEST(TextFileTest, WritesUtf16LeWithBomAndCrLfAfterEveryLine) {
    test::TempDir dir;
    // The character outside the basic plane is written as a surrogate pair. The final CR LF does
    // not come back as an extra empty line.
    ASSERT_TRUE(writeTextLines(dir / "f.ini", {u"x", u"", u"\U0001F600"}));
    EXPECT_EQ(test::readFile(dir / "f.ini"),
              std::string("\xFF\xFE", 2) + test::utf16le("x\r\n\r\n\xF0\x9F\x98\x80\r\n"));
    Lines back;
    ASSERT_TRUE(readTextLines(dir / "f.ini", back));
    EXPECT_EQ(back, (Lines{u"x", u"", u"\U0001F600"}));
}

TEST(TextFileTest, FullDiskKeepsTheOldFile) {
    test::TempDir dir;
    const std::string target = dir / "Databases.ini";
    test::writeFile(target, "old");
    // A file-size limit makes the write fail the way a full disk does, also
    // for root (whom a read-only folder would not stop).
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // With SIGXFSZ ignored, going over the size limit makes the write fail with an error instead
    // of ending the process.
    auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // A 16-byte limit is far below 100 lines of text, so the write is bound to fail partway.
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    Status s = writeTextLines(target, Lines(100, u"a line of the new catalogue"));
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find(target), std::string::npos);
    // The old content survives, and the folder holds only the target afterwards. So the write went
    // to another file first, and that file was removed when the write failed.
    EXPECT_EQ(test::readFile(target), "old");
    int files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1) << "the temporary file is removed";
}

TEST(TextFileTest, ReadOnlyFolderKeepsTheOldFile) {
    test::TempDir dir;
    const std::string target = dir / "ro/Databases.ini";
    test::writeFile(target, "old");
    ::chmod((dir / "ro").c_str(), 0555);
    // When the folder is still writable after chmod, as it is for root or with matching
    // capabilities, the test cannot fail the write and is skipped.
    if (::access((dir / "ro").c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore modes";
    Status s = writeTextLines(target, {u"new"});
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find(target), std::string::npos);
    EXPECT_EQ(test::readFile(target), "old");
}

TEST(TextFileTest, MissingFileIsAnErrorNamingIt) {
    Lines lines;
    Status s = readTextLines("/nonexistent/x.ini", lines);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("/nonexistent/x.ini"), std::string::npos);
}

}  // namespace
}  // namespace mrv
