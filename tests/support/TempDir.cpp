/*
 * TempDir makes a unique folder under the system temporary directory with mkdtemp. On destruction
 * it gives the owner full rights on every folder inside, then removes the whole tree, ignoring all
 * errors. Free helpers write, read and create files and folders. utf16le turns UTF-8 into
 * little-endian UTF-16 bytes through fromUtf8.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/Text.h"

namespace mrv::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mrvtest-XXXXXX").string();
    // mkdtemp fills in XXXXXX in place, so pattern then holds the created path; throwing keeps a
    // test from running without a folder.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may make folders unreadable; give the rights back before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Symlinks are skipped so that rights are never changed on a target outside the folder.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    // The iterator does not visit the top folder itself, so it gets its rights back here.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void makeDirs(const std::string& path) {
    std::filesystem::create_directories(path);
}

void writeFile(const std::string& path, std::string_view bytes) {
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write throws with the path.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string utf16le(std::string_view utf8) {
    std::u16string text = fromUtf8(utf8);
    std::string out;
    for (char16_t c : text) {
        // Low byte first: U+00E9 becomes E9 00, and each half of a surrogate pair is written the
        // same way.
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

}  // namespace mrv::test
