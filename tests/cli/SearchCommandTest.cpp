// mrv search, run as a process on a temporary program folder whose index
// files the test writes itself.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/CatalogueFile.h"
#include "catalogue/IndexFilePaths.h"
#include "core/DateTime.h"
#include "core/TextFile.h"
#include "core/Zip.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

// Outcome of one run of the executable: its exit status (-1 when it did not exit normally) and
// everything it wrote to standard output and standard error.
struct SearchRun {
    int exit = -1;
    std::string out, err;
};

// Builds the bytes of an index text file: the two leading bytes, then each line passed through
// utf16le and ended by an encoded "\r\n", so the last line is terminated too. An empty list gives
// only the two leading bytes.
std::string utf16Lines(const std::vector<std::string>& lines) {
    std::string out = "\xFF\xFE";
    for (const std::string& l : lines) out += utf16le(l) + utf16le("\r\n");
    return out;
}

class SearchCommand : public ::testing::Test {
protected:
    // Both databases share one program folder. An entry line holds folder number, name, attribute
    // letter, size and time. A folder line holds the number and then the path, whose leading slash
    // makes the double slash. So "0000001/report.pdf" lies in folder 0000001,
    // /home/ann/Documents/, and is expected as /home/ann/Documents/report.pdf. Times are offsets
    // in seconds from apr22, which the date and format tests rely on.
    void SetUp() override {
        makeDirs(paths.databases);
        home_ = addDatabase("Home", {"0000000/Documents/f/0/" + std::to_string(apr22),
                                     "0000001/report.pdf/a/2048/" + std::to_string(apr22 + 3600),
                                     "0000001/Notes.txt/a/10/" + std::to_string(apr22 + 7200),
                                     "0000002/a, b.txt/a/0/" + std::to_string(apr22 + 10)},
                            {"0000000//home/ann/", "0000001//home/ann/Documents/", "0000002//home/ann/x y/"});
        music_ = addDatabase("Music", {"0000000/song.mp3/a/5000000/" + std::to_string(apr22),
                                       "0000000/report.PDF/a/1/" + std::to_string(apr22)},
                             {"0000000//srv/music/"});
    }

    // createDatabase hands back the real name that the index files are named by, and it may differ
    // from the title. The index is then marked finished with as many items as entries, and the
    // entry list and folder table are written by hand. Returns the real name, which --db also
    // accepts.
    std::string addDatabase(const std::string& title, const std::vector<std::string>& entries,
                            const std::vector<std::string>& folders) {
        DatabaseSettings s;
        s.title = fromUtf8(title);
        s.include = u"/srv/;";
        Text realName;
        EXPECT_TRUE(createDatabase(paths, catalogue, s, &realName).ok());
        IndexFinish finish;
        finish.totalItems = static_cast<int32_t>(entries.size());
        EXPECT_TRUE(finishIndexEntry(paths, catalogue, realName, finish).ok());
        // The entry list's first line is its header; entries start on the second line.
        std::vector<std::string> all{"Morvane v5.0.0.4 - Database"};
        all.insert(all.end(), entries.begin(), entries.end());
        writeFile(entryListPath(paths, realName), utf16Lines(all));
        writeFile(folderTablePath(paths, realName), utf16Lines(folders));
        return toUtf8(realName);
    }

    // Runs the executable through the shell with a fixed locale and time zone, so dates and times
    // print the same on every machine. Standard input comes from /dev/null, so the program cannot
    // wait for input. Output goes to two files in scratch, which each call overwrites and reads
    // back once the process has ended.
    SearchRun mrv(const std::vector<std::string>& args) {
        std::string cmd = "LC_ALL=C.UTF-8 TZ=Europe/Berlin " + shellQuoted(MRV_EXECUTABLE) + " --home " + shellQuoted(home.path());
        for (const std::string& a : args) cmd += " " + shellQuoted(a);
        cmd += " >" + shellQuoted(scratch / "out") + " 2>" + shellQuoted(scratch / "err") + " </dev/null";
        SearchRun r;
        const int status = std::system(cmd.c_str());
        // A process ended by a signal reports -1, which no expected status matches.
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(scratch / "out");
        r.err = readFile(scratch / "err");
        return r;
    }

    // home is the program folder passed as --home; scratch keeps the captured output out of it.
    TempDir home, scratch;
    // Initialised after home, since members are built in declaration order and home is declared
    // first.
    AppPaths paths = AppPaths::forFolder(home.path());
    Catalogue catalogue;
    std::string home_, music_;
    const int64_t apr22 = wallClockSeconds(dateTimeFromCivil(CivilTime{2010, 4, 22}));
};

TEST_F(SearchCommand, PathsInMatchListOrderAndExitStatus) {
    // With no pattern, every entry of every database matches, folders included. The count goes to
    // standard error, so standard output holds paths only.
    SearchRun all = mrv({"search"});
    EXPECT_EQ(all.exit, 0) << all.err;
    EXPECT_EQ(all.out,
              "/home/ann/Documents\n/home/ann/Documents/Notes.txt\n/home/ann/Documents/report.pdf\n"
              "/home/ann/x y/a, b.txt\n/srv/music/report.PDF\n/srv/music/song.mp3\n");
    EXPECT_NE(all.err.find("Found: 6"), std::string::npos) << all.err;

    // Without --case the pattern also matches report.PDF; with it, only the lower-case name
    // matches.
    SearchRun pdf = mrv({"search", "*.pdf"});
    EXPECT_EQ(pdf.out, "/home/ann/Documents/report.pdf\n/srv/music/report.PDF\n");
    SearchRun cased = mrv({"search", "--case", "*.pdf"});
    EXPECT_EQ(cased.out, "/home/ann/Documents/report.pdf\n");
    SearchRun one = mrv({"search", "--db", "Music", "report"});
    EXPECT_EQ(one.out, "/srv/music/report.PDF\n");
    // --db accepts the real name returned by addDatabase as well as a title such as "Music". The
    // expected output holds the files inside Documents but not the folder itself.
    SearchRun byName = mrv({"search", "--db", home_, "<documents>"});
    EXPECT_EQ(byName.out, "/home/ann/Documents/Notes.txt\n/home/ann/Documents/report.pdf\n");

    // No match gives exit status 1 and nothing on standard output.
    SearchRun none = mrv({"search", "zzz"});
    EXPECT_EQ(none.exit, 1);
    EXPECT_EQ(none.out, "");
}

TEST_F(SearchCommand, DateAndSizeOptions) {
    // Only report.pdf, at 2048 bytes, lies between 1KB and 2KB; Notes.txt at 10 bytes and song.mp3
    // at 5000000 fall outside.
    SearchRun kb = mrv({"search", "--size", "2KB", "1KB"});  // reversed: used in order
    EXPECT_EQ(kb.exit, 0) << kb.err;
    EXPECT_EQ(kb.out, "/home/ann/Documents/report.pdf\n");
    // In Home, only the Documents folder and a, b.txt have size 0; Notes.txt at 10 bytes is left
    // out.
    SearchRun zero = mrv({"search", "--size", "0", "0KB", "--db", "Home"});
    EXPECT_EQ(zero.out, "/home/ann/Documents\n/home/ann/x y/a, b.txt\n");
    // Notes.txt at apr22 plus 7200 s and a, b.txt at plus 10 s both fall on that day; report.pdf
    // is dropped by the pattern.
    SearchRun day = mrv({"search", "--date", "2010-04-22", "2010-04-22", "*.txt"});
    EXPECT_EQ(day.out, "/home/ann/Documents/Notes.txt\n/home/ann/x y/a, b.txt\n");
    // Every entry is dated on the 22nd, so a range ending the day before matches nothing.
    SearchRun before = mrv({"search", "--date", "2010-04-20", "2010-04-21"});
    EXPECT_EQ(before.exit, 1);
}

TEST_F(SearchCommand, TsvAndCsvFormats) {
    // Each tsv row is number, name, folder, extension ("Folder" for folders), size, date and
    // database, in UTF-8 with a plain line end and no header. Documents, dated exactly apr22,
    // shows the date alone. a, b.txt, ten seconds later, also shows its time.
    SearchRun tsv = mrv({"search", "--db", "Home", "--format", "tsv", "a, / docu"});
    EXPECT_EQ(tsv.exit, 0) << tsv.err;
    EXPECT_EQ(tsv.out,
              "1\tDocuments\t/home/ann/\tFolder\t0\t4/22/10\tHome\n"
              "2\ta, b.txt\t/home/ann/x y/\t.txt\t0\t4/22/10 12:00:10\xE2\x80\xAF" "AM\tHome\n");
    // The csv format is expected as UTF-16 text that starts with the same two bytes as the index
    // files, with a header line, tab separators and "\r\n" line ends.
    SearchRun csv = mrv({"search", "--db", "Home", "--format", "csv", "*.pdf"});
    EXPECT_EQ(csv.out, "\xFF\xFE" + utf16le("#\tName\tFolder\tExtension\tSize \tDate\tDatabase\r\n") +
                           utf16le("1\treport.pdf\t/home/ann/Documents/\t.pdf\t2048\t4/22/10 1:00:00\xE2\x80\xAF"
                                   "AM\tHome\r\n"));
}

// Batches large enough to be printed in chunks on two threads (one and a
// half chunks; several pairs, the last one cut short): every row once, in
// order, numbered on across the chunks and into the next database.
TEST_F(SearchCommand, LargeBatchesPrintEveryRowInOrder) {
    // Spreads rows over 400 folders: folder f holds rows f, f + 400, f + 800 and so on. Entries
    // are written folder by folder, so the entry list runs through folder 0's rows first; with
    // 50000 rows that is f000000, f000400, up to f049600. Entry k has size k, and expected lists
    // the paths in the same order as the entries.
    const auto addLarge = [&](const std::string& title, int rows) {
        constexpr int kFolders = 400;
        std::vector<std::string> entries, folders, expected;
        for (int f = 0; f < kFolders; ++f) {
            char number[16];
            std::snprintf(number, sizeof number, "%07d", f);
            folders.push_back(std::string(number) + "//" + title + "/d" + std::to_string(f) + "/");
            for (int k = f; k < rows; k += kFolders) {
                char name[32];
                std::snprintf(name, sizeof name, "f%06d.txt", k);
                entries.push_back(std::string(number) + "/" + name + "/a/" + std::to_string(k) + "/" +
                                  std::to_string(apr22));
                expected.push_back("/" + title + "/d" + std::to_string(f) + "/" + name);
            }
        }
        addDatabase(title, entries, folders);
        return expected;
    };
    constexpr int kRows = 100000;
    // Mid is added first and Big second; only Big's expected paths are kept for the format checks
    // below.
    const std::vector<std::string> mid = addLarge("Mid", 50000), expected = addLarge("Big", kRows);
    for (const auto& [db, want] : {std::pair{"Mid", mid}, std::pair{"Big", expected}}) {
        // Each database is searched alone: every path must come out exactly once, in entry list
        // order.
        SearchRun paths = mrv({"search", "--db", db, "f*"});
        EXPECT_EQ(paths.exit, 0) << paths.err;
        std::string text;
        for (const std::string& e : want) text += e + "\n";
        EXPECT_EQ(paths.out, text) << db;
    }

    // The big database, then Home's two text files, numbered on.
    for (const char* format : {"tsv", "csv"}) {
        // All 100000 of Big's rows match *.txt, followed by Home's Notes.txt and a, b.txt, so
        // numbering must run from 1 to 100002 across both databases.
        SearchRun r = mrv({"search", "--db", "Big", "--db", "Home", "--format", format, "*.txt"});
        ASSERT_EQ(r.exit, 0) << r.err;
        std::string text = r.out;
        if (std::string(format) == "csv") {
            text.clear();
            // Keeping every even byte after the two leading ones turns the UTF-16 text back into
            // one byte per character. Each line still ends in "\r", which the checks below never
            // reach, since they look only at the number and the name.
            for (size_t i = 2; i + 1 < r.out.size(); i += 2) text.push_back(r.out[i]);  // all ASCII here
        }
        std::vector<std::string> lines;
        // Only lines ended by "\n" are kept; any text after the last line end would be dropped.
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(text.substr(at, end - at));
        const size_t first = std::string(format) == "csv" ? 1 : 0;  // the header line
        ASSERT_EQ(lines.size(), first + kRows + 2) << format;
        for (size_t i = 0; i < kRows + 2u; ++i) {
            const std::string& line = lines[first + i];
            // The first field is the running number: row i holds i + 1.
            ASSERT_EQ(line.substr(0, line.find('\t')), std::to_string(i + 1)) << format << " " << line;
            if (i < kRows) {
                const std::string name = expected[i].substr(expected[i].rfind('/') + 1);
                // The name follows the number and its tab: for row 0, "1\t" puts the name at
                // position 2.
                ASSERT_EQ(line.find(name), std::to_string(i + 1).size() + 1) << format << " " << line;
            }
        }
        EXPECT_NE(lines[lines.size() - 2].find("Notes.txt"), std::string::npos) << format;
        EXPECT_NE(lines.back().find("a, b.txt"), std::string::npos) << format;
    }
}

// A file-size limit (ulimit -f) below the size of the names copy a search
// makes: the copy is not written, the search still answers. The signal of
// the limit killed the search.
TEST_F(SearchCommand, FileSizeLimitCostsOnlyTheNamesCopy) {
    std::vector<std::string> entries;
    // 60000 long names plus pizza.txt make an entry list of at least 4 MiB, well above the 1-2 MB
    // limit, so a whole copy of it can never be written. Only the last entry matches the search.
    for (int k = 0; k < 60000; ++k) {
        char name[48];
        std::snprintf(name, sizeof name, "a-file-with-a-longer-name-%06d.txt", k);
        entries.push_back(std::string("0000000/") + name + "/a/1/" + std::to_string(apr22));
    }
    entries.push_back("0000000/pizza.txt/a/1/" + std::to_string(apr22));
    const std::string big = addDatabase("Big", entries, {"0000000//srv/big/"});
    ASSERT_GE(std::filesystem::file_size(entryListPath(paths, fromUtf8(big))), 4u << 20);  // enough for a copy

    // dash counts the limit in 512-byte blocks, bash in kilobytes: 1-2 MB.
    const std::string cmd = "ulimit -f 2048; exec " + shellQuoted(MRV_EXECUTABLE) + " --home " + shellQuoted(home.path()) +
                            " search --db Big pizza >" + shellQuoted(scratch / "out") + " 2>" + shellQuoted(scratch / "err") +
                            " </dev/null";
    // The command execs the executable after ulimit, so the limit applies to it and the status
    // seen here is its own rather than the shell's.
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << readFile(scratch / "err");
    // The answer must still be complete under the limit.
    EXPECT_EQ(readFile(scratch / "out"), "/srv/big/pizza.txt\n");
    // Nothing half-written is left in the cache folder.
    for (const auto& e : std::filesystem::recursive_directory_iterator(home / "cache"))
        EXPECT_FALSE(e.path().filename().string().find(".tmp") != std::string::npos) << e.path();

    // The same search without the limit gives the same single path.
    SearchRun unlimited = mrv({"search", "--db", "Big", "pizza"});
    EXPECT_EQ(unlimited.exit, 0) << unlimited.err;
    EXPECT_EQ(unlimited.out, "/srv/big/pizza.txt\n");
}

TEST_F(SearchCommand, UnpacksMissingIndexFilesAndReportsUsageErrors) {
    // The desktop program removes the unpacked pair at close; the packed
    // file is all that is left.
    const std::string dbt = entryListPath(paths, fromUtf8(music_)), prt = folderTablePath(paths, fromUtf8(music_));
    // The packed file is written while both index files still exist, each stored under the real
    // name with its own extension. Only then are the files removed, so the search below can reach
    // song.mp3 only by unpacking them again.
    ASSERT_TRUE(zipWrite(packedFilePath(paths, fromUtf8(music_)),
                         {{music_ + ".dbt", dbt}, {music_ + ".prt", prt}}).ok());
    std::remove(dbt.c_str());
    std::remove(prt.c_str());
    SearchRun r = mrv({"search", "--db", "Music", "song"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "/srv/music/song.mp3\n");

    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each case is a usage error that must end with exit status 2 and a message on standard error
    // containing the given words. The option after "search" labels a failure.
    const Case cases[] = {
        {{"search", "--db", "Nope"}, "no database"},
        {{"search", "--size", "1", "2TB"}, "--size"},
        {{"search", "--date", "2010-04-22"}, "--date"},
        {{"search", "--format", "xml"}, "--format"},
        {{"search", "--bogus"}, "unknown option"},
        {{"search", "--mp3", "band=x"}, "--mp3"},
        {{"search", "--photo", "iso=100"}, "MIN:MAX"},
        {{"search", "--content", "x", "--mp3", "title=y"}, "one kind"},
    };
    for (const Case& c : cases) {
        SearchRun bad = mrv(c.args);
        EXPECT_EQ(bad.exit, 2) << c.args[1];
        EXPECT_NE(bad.err.find(c.message), std::string::npos) << bad.err;
    }
}

}  // namespace
}  // namespace mrv::test
