// mrv export --format ncdu: the export read back by ncdu itself and compared
// with ncdu's own scan of the same tree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/HostileTree.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

// The entries of an ncdu export: path below the top -> "d" for a folder, or
// the apparent size of anything else. Enough JSON for what ncdu writes.
class NcduReader {
public:
    explicit NcduReader(std::string text) : s_(std::move(text)) {}
    // Skips the leading version numbers and header without looking at them, then reads the top
    // folder into out; the top's own name is left out, so keys are paths below the top. Returns
    // false at the first thing that does not fit, and out may already hold some entries by then.
    bool read(std::map<std::string, std::string>& out) {
        // [1,2,{header},[top...]]
        if (!expect('[') || !skipValue() || !expect(',') || !skipValue() || !expect(',') || !skipValue() ||
            !expect(','))
            return false;
        return folder("", true, out) && expect(']');
    }

private:
    void blanks() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t')) ++at_;
    }
    // Blanks before c are always skipped; c is consumed only when it matches, so a failed expect
    // leaves at_ on the unexpected character.
    bool expect(char c) {
        blanks();
        if (at_ >= s_.size() || s_[at_] != c) return false;
        ++at_;
        return true;
    }
    // The closing quote is the first unescaped one, and the text between is decoded into out. A
    // backslash followed by a quote, a backslash or a slash keeps that character as it is.
    bool string(std::string& out) {
        if (!expect('"')) return false;
        out.clear();
        while (at_ < s_.size() && s_[at_] != '"') {
            char c = s_[at_++];
            if (c == '\\') {
                c = s_[at_++];
                switch (c) {
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 't': c = '\t'; break;
                case 'b': c = '\b'; break;
                case 'f': c = '\f'; break;
                case 'u': {
                    const unsigned v = std::stoul(s_.substr(at_, 4), nullptr, 16);
                    at_ += 4;
                    if (v >= 0x80) return false;  // ncdu escapes control bytes only
                    c = static_cast<char>(v);
                    break;
                }
                default: break;  // \" \\ \/
                }
            }
            out.push_back(c);
        }
        return expect('"');
    }
    // Each kind of value is skipped by its own way. Strings go through string(). Objects and
    // arrays are walked recursively, and an object's keys must be strings followed by ':'.
    // Anything else is a bare word or number that runs to the next ',', ']' or '}'.
    bool skipValue() {
        blanks();
        if (at_ >= s_.size()) return false;
        if (s_[at_] == '"') {
            std::string ignored;
            return string(ignored);
        }
        if (s_[at_] == '{' || s_[at_] == '[') {
            const char close = s_[at_] == '{' ? '}' : ']';
            ++at_;
            // An empty {} or [] closes at once, before any element is read.
            if (expect(close)) return true;
            do {
                if (close == '}') {
                    std::string key;
                    if (!string(key) || !expect(':')) return false;
                }
                if (!skipValue()) return false;
            } while (expect(','));
            return expect(close);
        }
        while (at_ < s_.size() && std::string_view(",]}").find(s_[at_]) == std::string_view::npos) ++at_;
        return true;
    }
    // {"name":..., "asize":N, ...}
    bool object(std::string& name, std::string& asize) {
        if (!expect('{')) return false;
        // When the key is absent the size reads as "0". Otherwise asize holds the value's text as
        // written, e.g. 12345 for the 12345-byte file.bin.
        asize = "0";
        do {
            std::string key;
            if (!string(key) || !expect(':')) return false;
            if (key == "name") {
                if (!string(name)) return false;
            } else if (key == "asize") {
                blanks();
                const size_t start = at_;
                if (!skipValue()) return false;
                asize = s_.substr(start, at_ - start);
            } else if (!skipValue()) {
                return false;
            }
        } while (expect(','));
        return expect('}');
    }
    // A folder is an array whose first element is its own object, followed by objects for files
    // and arrays for subfolders. For example, sub holding deeper holding file.bin yields "sub" ->
    // "d", "sub/deeper" -> "d" and "sub/deeper/file.bin" -> "12345". A folder's own asize is read
    // but dropped.
    bool folder(const std::string& path, bool top, std::map<std::string, std::string>& out) {
        if (!expect('[')) return false;
        std::string name, asize;
        if (!object(name, asize)) return false;
        const std::string here = top ? "" : path + name + "/";
        if (!top) out[path + name] = "d";
        while (expect(',')) {
            blanks();
            // A '[' here opens a subfolder, which recurses with this folder's path as its prefix;
            // anything else must be a file's object.
            if (s_[at_] == '[') {
                if (!folder(here, false, out)) return false;
            } else {
                if (!object(name, asize)) return false;
                out[here + name] = asize;
            }
        }
        return expect(']');
    }

    std::string s_;
    size_t at_ = 0;
};

// A parse failure counts as a test failure that shows the start of the text, but whatever was read
// so far is still returned.
std::map<std::string, std::string> entries(const std::string& json) {
    std::map<std::string, std::string> out;
    EXPECT_TRUE(NcduReader(json).read(out)) << json.substr(0, 400);
    return out;
}

constexpr const char* kNcdu = "/usr/bin/ncdu";

// Both sides are compared as ncdu writes them. ncdu -f loads the export and -o writes it again,
// and ncdu's own scan of the same disk goes through the same reader.
TEST(NcduExport, NcduReadsItAsItScansTheTree) {
    if (::access(kNcdu, X_OK) != 0) {
        if (std::getenv("CI")) FAIL() << "CI must have ncdu";
        GTEST_SKIP() << "no ncdu here";
    }
    TempDir home, dir;
    const std::string disk = dir / "disk";
    makeHostileTree(disk + "/");
    makeDirs(disk + "/empty");
    writeFile(disk + "/sub/deeper/file.bin", std::string(12345, 'x'));
    const auto mrv = [&](std::vector<std::string> args) { return runMrv(MRV_EXECUTABLE, home.path(), std::move(args)); };
    ASSERT_EQ(mrv({"add", "--title", "Disk", "--include", disk + "/;"}).exit, 0);
    ASSERT_EQ(mrv({"index"}).exit, 0);

    ProcessResult r = mrv({"export", "--format", "ncdu", "--out", dir / "disk.json", "Disk"});
    ASSERT_EQ(r.exit, 0) << r.err;
    // ncdu reads the export and writes it again as it understood it.
    r = runProcess(kNcdu, {"-f", dir / "disk.json", "-o", dir / "again.json"});
    ASSERT_EQ(r.exit, 0) << r.err;
    r = runProcess(kNcdu, {"-o", dir / "scan.json", disk});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::map<std::string, std::string> scanned = entries(readFile(dir / "scan.json"));
    const std::map<std::string, std::string> exported = entries(readFile(dir / "again.json"));
    // More than 20 entries shows that the scan really saw the hostile tree, so an equal pair of
    // maps means something.
    ASSERT_GT(scanned.size(), 20u);
    EXPECT_EQ(exported, scanned);
    // The top folder is named by its path, as ncdu names it.
    EXPECT_NE(readFile(dir / "again.json").find("\n[{\"name\":\"" + disk + "\""), std::string::npos);
}

TEST(NcduExport, OneDatabaseOnlyAndKnownFormats) {
    TempDir home, dir;
    writeFile(dir / "a/x", "x");
    const auto mrv = [&](std::vector<std::string> args) { return runMrv(MRV_EXECUTABLE, home.path(), std::move(args)); };
    ASSERT_EQ(mrv({"add", "--title", "A", "--include", dir / "a/;"}).exit, 0);
    ASSERT_EQ(mrv({"add", "--title", "B", "--include", dir / "a/;"}).exit, 0);
    ASSERT_EQ(mrv({"index"}).exit, 0);
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {"two databases", {"export", "--format", "ncdu", "--out", dir / "x.json", "A", "B"}, "one database"},
        {"unknown format", {"export", "--format", "zip", "--out", dir / "x.zip", "A"}, "exp or ncdu"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = mrv(c.args);
        // Both refusals are usage errors, exit 2, and each message names what is allowed.
        EXPECT_EQ(r.exit, 2) << c.name;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << ": " << r.err;
    }
    // The two-databases case asked for x.json. Its absence shows that the command refused before
    // it created the output file.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.json"));
}

}  // namespace
}  // namespace mrv::test
