#pragma once
// A temporary folder for one test, removed with everything in it afterwards.
#include <string>
#include <string_view>

namespace mrv::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, ending with "/".
    const std::string& path() const { return path_; }
    std::string operator/(std::string_view relative) const { return path_ + std::string(relative); }

private:
    std::string path_;
};

// Creates the file (and missing parent folders) holding exactly these bytes.
void writeFile(const std::string& path, std::string_view bytes);
std::string readFile(const std::string& path);
void makeDirs(const std::string& path);
// UTF-16LE bytes of an ASCII/UTF-8 literal, for building expected file bytes.
std::string utf16le(std::string_view utf8);

}  // namespace mrv::test
