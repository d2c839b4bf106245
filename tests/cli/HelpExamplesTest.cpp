// Every example line of every command's help, run as a user would paste it
// into a shell, against a small catalogue: none is a usage error or a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

// The lines of `text` that follow the line `heading`, each without its two
// leading blanks, up to the first line that does not start with two blanks.
std::vector<std::string> indentedLinesAfter(const std::string& text, const std::string& heading) {
    std::vector<std::string> lines;
    size_t at = text.find("\n" + heading + "\n");
    if (at == std::string::npos) return lines;
    at += heading.size() + 2;
    for (size_t end; at < text.size() && text.compare(at, 2, "  ") == 0; at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at + 2, end - at - 2));
    }
    return lines;
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size()) text.replace(at, what.size(), with);
}

TEST(HelpExamples, EveryExampleOfEveryCommandRuns) {
    TempDir dir;
    const std::string root = dir.path();
    const std::string home = root + "home/ann/";  // $HOME, for "~"
    const std::string data = root + "data/";      // the catalogue
    makeDirs(data);
    // The disks the examples name, below the test's folder.
    const std::vector<std::string> files = {
        "media/ann/Archive/Photos/beach 2024.jpg", "media/ann/Archive/Photos/beach 2024 copy/beach 2024.jpg",
        "media/ann/Archive/Music/song.mp3",        "media/ann/Archive/invoice 2023.pdf",
        "media/ann/Archive/disk.iso",              "home/ann/Music/Podcasts/talk.mp3",
        "home/ann/notes.txt",                      "media/ann/USB stick/to do.txt"};
    for (const std::string& f : files) writeFile(root + f, "to do: 100 MB of pizza\n");
    const std::vector<std::vector<std::string>> databases = {
        {"Music", home + "Music;" + root + "media/ann/Archive/Music;"},
        {"Photos", root + "media/ann/Archive/Photos;"},
        {"Photos backup", root + "media/ann/Archive/Photos/beach 2024 copy;"},
        {"Archive", root + "media/ann/Archive;"},
        {"USB stick", root + "media/ann/USB stick;"},
        {"USB backup", root + "media/ann/USB stick;"},
    };
    for (const auto& db : databases) {
        // With fingerprints, which the examples of verify and dupes --by content need.
        const ProcessResult r =
            runMrv(MRV_EXECUTABLE, data, {"add", "--title", db[0], "--include", db[1], "--fingerprints", "on"});
        ASSERT_EQ(r.exit, 0) << r.err;
    }
    // Twice, so each database has an index before the last (mrv diff).
    for (int run = 0; run < 2; ++run) {
        const ProcessResult r = runMrv(MRV_EXECUTABLE, data, {"index"});
        ASSERT_EQ(r.exit, 0) << r.err;
    }

    const ProcessResult list = runMrv(MRV_EXECUTABLE, data, {"help"});
    ASSERT_EQ(list.exit, 0) << list.err;
    std::vector<std::string> commands;
    for (const std::string& line : indentedLinesAfter(list.out, "commands:"))
        commands.push_back(line.substr(0, line.find(' ')));
    ASSERT_NE(std::find(commands.begin(), commands.end(), "search"), commands.end()) << list.out;

    const std::string mrvFolder = std::filesystem::path(MRV_EXECUTABLE).parent_path().string();
    for (const std::string& command : commands) {
        const ProcessResult help = runMrv(MRV_EXECUTABLE, data, {"help", command});
        ASSERT_EQ(help.exit, 0) << command << ": " << help.err;
        const std::vector<std::string> lines = indentedLinesAfter(help.out, "examples:");
        EXPECT_FALSE(lines.empty()) << "mrv help " << command << " shows no example";
        for (std::string line : lines) {
            // The examples' disks lie below the test's folder.
            replaceAll(line, "/media/ann/", root + "media/ann/");
            replaceAll(line, "/home/ann", root + "home/ann");
            // A command that runs until it is stopped is stopped after a
            // moment, as Ctrl-C would.
            replaceAll(line, "mrv watch", "timeout --preserve-status -s INT 1 mrv watch");
            // Each on a copy of the catalogue, in a folder of its own that
            // holds the archive "mrv import" reads.
            const std::string copy = root + "copy/", work = root + "work/";
            std::filesystem::remove_all(copy);
            std::filesystem::remove_all(work);
            std::filesystem::copy(data, copy, std::filesystem::copy_options::recursive);
            makeDirs(work);
            const ProcessResult exported =
                runMrv(MRV_EXECUTABLE, data, {"export", "--out", work + "disks.exp", "Music", "Photos"});
            ASSERT_EQ(exported.exit, 0) << exported.err;
            // The status of mrv, the first command of a pipe.
            const std::string script = "cd '" + work + "' && export HOME='" + home + "' MORVANE_HOME='" + copy +
                                       "' PATH='" + mrvFolder + ":'\"$PATH\" && " + line + "; exit ${PIPESTATUS[0]}";
            const ProcessResult r = runProcess("/bin/bash", {"-c", script});
            EXPECT_TRUE(r.exit == 0 || r.exit == 1) << line << "\nexit " << r.exit << ": " << r.err;
            EXPECT_EQ(r.err.find("usage"), std::string::npos) << line << ": " << r.err;
        }
    }
}

}  // namespace
}  // namespace mrv::test
