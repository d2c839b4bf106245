#include "support/HostileTree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace mrv::test {

using namespace std::string_literals;

const std::set<std::string> kHostileFileNames = {
    "\xF0\x9F\x8E\xB5 song.mp3",            // U+1F3B5, outside the BMP
    // Outside the BMP with a low surrogate in U+DC01..U+DCFF, the range of
    // kept bytes: U+1F44D, U+1F4F7, U+1F40D, U+20041 (CJK extension B).
    "\xF0\x9F\x91\x8D thumbs.txt",
    "\xF0\x9F\x93\xB7 camera.jpg",
    "\xF0\x9F\x90\x8D snake.py",
    "\xF0\xA0\x81\x81 ext-b.txt",
    "caf\xE9.txt",                          // Latin-1, not UTF-8
    "nl\nname.txt",
    "cr\rname.txt",
    "tab\tname.txt",
    "u2028\xE2\x80\xA8x.txt",               // LINE SEPARATOR
    "para\xE2\x80\xA9x.txt",                // PARAGRAPH SEPARATOR
    "c1\xC2\x85.txt",                       // NEXT LINE, a C1 control
    "del\x7F.txt",
    "bell\x07.txt",
    "e\xCC\x81 combining.txt",              // e + COMBINING ACUTE
    " lead and trail ",
    "\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE4\xBB\xB6.txt",  // CJK
    std::string(251, 'x') + ".txt",         // 255 bytes, the longest name
    "back\\slash.txt",
    "quote\"s.txt",
    "percent%41.txt",
    ".hidden",
    "UPPER.TXT",
};

std::set<std::string> makeHostileTree(const std::string& root) {
    namespace fs = std::filesystem;
    std::set<std::string> all;
    auto file = [&](const std::string& path) {
        std::ofstream(path, std::ios::binary) << "pizza and more";
        all.insert(path);
    };
    auto folder = [&](const std::string& path) {
        fs::create_directories(path);
        all.insert(path);
    };
    fs::create_directories(root);
    for (const std::string& name : kHostileFileNames) file(root + name);
    // Names that differ only in case, with equal size and time: index
    // lines that differ in nothing else.
    for (const char* name : {"Report.txt", "report.txt"}) file(root + name);
    for (const char* name : {"Patch", "patch"}) folder(root + name);
    const timespec sameTime[2] = {{.tv_sec = 1271941200, .tv_nsec = 0}, {.tv_sec = 1271941200, .tv_nsec = 0}};
    for (const char* name : {"Report.txt", "report.txt", "Patch", "patch"})
        ::utimensat(AT_FDCWD, (root + name).c_str(), sameTime, 0);
    folder(root + "dir\nwith lf");
    folder(root + "dir\nwith lf/sub\tfolder");
    file(root + "dir\nwith lf/sub\tfolder/inner.txt");
    std::string deep = root;
    for (int i = 0; i < 40; ++i) {
        deep += "level" + std::to_string(i);
        folder(deep);
        deep += "/";
    }
    file(deep + "bottom.txt");
    ::symlink("nowhere", (root + "dangling").c_str());
    all.insert(root + "dangling");
    ::mkfifo((root + "fifo").c_str(), 0644);
    all.insert(root + "fifo");
    return all;
}

}  // namespace mrv::test
