// Every name a disk can hold, indexed and listed once and exactly by every
// output format of mrv search.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/Text.h"
#include "support/HostileTree.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

// Text after the last separator is kept only if it is not empty, so "a\0b\0" gives {"a","b"} with
// no empty last part, and empty text gives no part.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t next; (next = text.find(separator, at)) != std::string::npos; at = next + separator.size())
        parts.push_back(text.substr(at, next - at));
    if (at < text.size()) parts.push_back(text.substr(at));
    return parts;
}

// Undoes the field escapes of tsv and csv: \\ \t \n \r \xHH.
std::string unescapeField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash at the very end has nothing to escape and is copied as it is.
        if (field[i] != '\\' || i + 1 >= field.size()) {
            out.push_back(field[i]);
            continue;
        }
        const char c = field[++i];
        if (c == 't') out.push_back('\t');
        else if (c == 'n') out.push_back('\n');
        else if (c == 'r') out.push_back('\r');
        else if (c == 'x' && i + 2 < field.size()) {
            out.push_back(static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else out.push_back(c);
    }
    return out;
}

// A JSON string value starting at `at` (at its opening quote), as bytes:
// \udcXX stands for the byte XX.
std::string jsonValue(const std::string& line, const std::string& member) {
    // The pattern is "member":" so the value starts member.size() + 4 characters on: two quotes,
    // the colon and the opening quote.
    size_t at = line.find("\"" + member + "\":\"");
    // The marker can never equal a tree path, so the set comparison fails and shows it.
    if (at == std::string::npos) return "<missing " + member + ">";
    at += member.size() + 4;
    std::string out;
    for (; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] != '\\') {
            out.push_back(line[at]);
            continue;
        }
        const char c = line[++at];
        if (c == 'u') {
            const unsigned cp = static_cast<unsigned>(std::stoul(line.substr(at + 1, 4), nullptr, 16));
            at += 4;
            if (cp >= 0xDC80 && cp <= 0xDCFF) out.push_back(static_cast<char>(cp - 0xDC00));
            else out += toUtf8(Text(1, static_cast<char16_t>(cp)));
        } else {
            // An escaped quote or backslash gives that character itself.
            out.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c);
        }
    }
    return out;
}

// Each pair of bytes is one UTF-16 unit, low byte first; an odd last byte is ignored.
std::string utf16leToUtf8(const std::string& bytes) {
    Text text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return toUtf8(text);
}

// A path listed twice is there twice.
using PathSet = std::multiset<std::string>;

// What one set holds more often than the other, for a failure's message.
std::string difference(const PathSet& listed, const PathSet& expected) {
    // Each distinct path is checked once, with its counts in both sets compared.
    std::string text;
    for (const std::string& p : std::set<std::string>(listed.begin(), listed.end()))
        if (listed.count(p) > expected.count(p)) text += "\n  listed more often: " + p;
    for (const std::string& p : std::set<std::string>(expected.begin(), expected.end()))
        if (expected.count(p) > listed.count(p)) text += "\n  missing: " + p;
    return text;
}

// The paths a format lists, back to their bytes.
const struct Format {
    const char* name;
    std::vector<std::string> args;
    std::function<PathSet(const std::string& out)> paths;
} kFormats[] = {
    {.name = "paths -0",
     .args = {"-0"},
     .paths = [](const std::string& out) {
         // Paths are separated by NUL bytes, which no file name can hold.
         const std::vector<std::string> v = split(out, std::string(1, '\0'));
         return PathSet(v.begin(), v.end());
     }},
    {.name = "tsv",
     .args = {"--format", "tsv"},
     .paths = [](const std::string& out) {
         PathSet s;
         for (const std::string& line : split(out, "\n")) {
             const std::vector<std::string> f = split(line, "\t");
             // A line must have seven fields; the path is field 2 (the folder) followed by field 1
             // (the name), and any other line becomes a marker that fails the comparison.
             s.insert(f.size() == 7 ? unescapeField(f[2]) + unescapeField(f[1]) : "<bad line " + line + ">");
         }
         return s;
     }},
    {.name = "csv",
     .args = {"--format", "csv"},
     .paths = [](const std::string& out) {
         PathSet s;
         // The first two bytes are dropped before the UTF-16LE text is decoded; lines end in
         // "\r\n".
         std::vector<std::string> lines = split(utf16leToUtf8(out.substr(2)), "\r\n");
         lines.erase(lines.begin());  // the header
         for (const std::string& line : lines) {
             const std::vector<std::string> f = split(line, "\t");
             s.insert(f.size() == 7 ? unescapeField(f[2]) + unescapeField(f[1]) : "<bad line " + line + ">");
         }
         return s;
     }},
    {.name = "json",
     .args = {"--format", "json"},
     .paths = [](const std::string& out) {
         PathSet s;
         // One JSON object per line, its folder and name joined back into the path.
         for (const std::string& line : split(out, "\n")) s.insert(jsonValue(line, "Folder") + jsonValue(line, "Name"));
         return s;
     }},
};

// Each test builds the hostile tree and indexes it once into its own program folder.
class HostileNames : public ::testing::Test {
protected:
    void SetUp() override {
        // The returned set holds the paths as created, and is the reference every query is checked
        // against.
        tree = makeHostileTree(dir / "tree/");
        makeDirs(home.path());
        ProcessResult r = runMrv(MRV_EXECUTABLE, home.path(), {"add", "--title", "Hostile", "--include", dir / "tree/;"});
        ASSERT_EQ(r.exit, 0) << r.err;
        r = runMrv(MRV_EXECUTABLE, home.path(), {"index"});
        ASSERT_EQ(r.exit, 0) << r.err;
    }
    TempDir dir, home;
    std::set<std::string> tree;
};

TEST_F(HostileNames, EveryFormatListsEveryEntryOnceAndExactly) {
    // A query and what it must find, told from the tree's own paths.
    const struct Query {
        const char* query;
        std::function<bool(const std::string& path)> wanted;
    } queries[] = {
        {"*", [](const std::string&) { return true; }},
        {"song", [](const std::string& p) { return p.ends_with(" song.mp3"); }},
        {"caf*", [](const std::string& p) { return p.ends_with("caf\xE9.txt"); }},
        {"nl*", [](const std::string& p) { return p.ends_with("nl\nname.txt"); }},
        {"inner <lf>", [](const std::string& p) { return p.ends_with("inner.txt"); }},
        {"bottom.txt", [](const std::string& p) { return p.ends_with("bottom.txt"); }},
        // Low surrogates in the range of kept bytes; names that differ only
        // in case, of one size and time.
        {"*.txt / *.jpg / *.py", [](const std::string& p) {
             return p.ends_with(".txt") || p.ends_with(".TXT") || p.ends_with(".jpg") || p.ends_with(".py");
         }},
        {"report / patch", [](const std::string& p) {
             return p.ends_with("/Report.txt") || p.ends_with("/report.txt") || p.ends_with("/Patch") ||
                    p.ends_with("/patch");
         }},
    };
    // The expected set is the tree filtered by the query's predicate; each format must list
    // exactly that multiset, so a path listed twice also fails.
    for (const Query& q : queries) {
        PathSet expected;
        for (const std::string& p : tree)
            if (q.wanted(p)) expected.insert(p);
        for (const Format& f : kFormats) {
            // The format's options come before the query.
            std::vector<std::string> args{"search"};
            args.insert(args.end(), f.args.begin(), f.args.end());
            args.push_back(q.query);
            const ProcessResult r = runMrv(MRV_EXECUTABLE, home.path(), args);
            ASSERT_EQ(r.exit, 0) << f.name << " " << q.query << ": " << r.err;
            const PathSet listed = f.paths(r.out);
            // The difference names each path listed too often or missing.
            EXPECT_EQ(listed, expected) << f.name << ", query " << q.query << difference(listed, expected);
        }
    }
    // The plain paths format is -0 with line feeds.
    const ProcessResult zero = runMrv(MRV_EXECUTABLE, home.path(), {"search", "-0"});
    // Turning every NUL into a line feed must give byte for byte what search prints without -0.
    std::string lines = zero.out;
    for (char& c : lines)
        if (c == '\0') c = '\n';
    EXPECT_EQ(runMrv(MRV_EXECUTABLE, home.path(), {"search"}).out, lines);
}

// Every .txt and .TXT path of the tree must be found, so each such file has to be opened and read
// under its exact name.
TEST_F(HostileNames, ContentSearchReadsFilesUnderEveryName) {
    const ProcessResult r = runMrv(MRV_EXECUTABLE, home.path(), {"search", "-0", "--content", "pizza", "*.txt"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::vector<std::string> found = split(r.out, std::string(1, '\0'));
    PathSet expected;
    for (const std::string& p : tree)
        if (p.ends_with(".txt") || p.ends_with(".TXT")) expected.insert(p);
    const PathSet listed(found.begin(), found.end());
    EXPECT_EQ(listed, expected) << difference(listed, expected);
}

}  // namespace
}  // namespace mrv::test
