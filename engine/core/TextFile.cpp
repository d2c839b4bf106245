/*
 * Reads and writes the program's text files. On reading, readFileBytes loads the whole file,
 * decodeText picks UTF-16LE, UTF-16BE or UTF-8 by the leading mark and otherwise falls back to
 * Windows-1252, and decodeTextLines splits the text into lines. On writing, encodeUtf16Lines
 * builds UTF-16LE bytes with CR LF after every line. writeFileAtomic then passes them through
 * AtomicFile's open, write and commit, in that order, stopping at the first failure.
 */
#include "core/TextFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/AtomicFile.h"
#include "core/DataFileOpen.h"

namespace mrv {
namespace {

std::string errnoText(int err) { return std::strerror(err); }

// Takes two bytes per unit, so an odd last byte is dropped: 5 bytes give 2 units. In big-endian
// order, bytes 00 41 give the unit 0x0041.
Text decodeUtf16(std::string_view bytes, bool bigEndian) {
    Text out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto a = static_cast<unsigned char>(bytes[i]);
        auto b = static_cast<unsigned char>(bytes[i + 1]);
        out.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
    }
    return out;
}

}  // namespace

// The mark is cut off before decoding. Without any mark, even valid UTF-8 is read as Windows-1252.
Text decodeText(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        return decodeUtf16(bytes.substr(2), false);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
        static_cast<unsigned char>(bytes[1]) == 0xFF)
        return decodeUtf16(bytes.substr(2), true);
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return fromUtf8(bytes.substr(3));
    return fromWindows1252(bytes);
}

Lines decodeTextLines(std::string_view bytes) {
    Text text = decodeText(bytes);
    Lines lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // Consecutive breaks make empty lines: "a\n\nb" gives "a", "", "b".
        if (c != u'\r' && c != u'\n' && c != u'\u2028') continue;
        lines.emplace_back(text, start, i - start);
        // Skipping the LF makes CR LF a single break, so "a\r\nb" gives two lines, not three.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // Text after the last break becomes the final line; a trailing break adds none.
    if (start < text.size()) lines.emplace_back(text, start, text.size() - start);
    return lines;
}

std::string encodeUtf16Lines(const Lines& lines, bool withBom) {
    size_t total = withBom ? 2 : 0;
    // Each line needs its units plus CR and LF, two bytes apiece: a 3-unit line reserves 10 bytes.
    for (const Text& l : lines) total += (l.size() + 2) * 2;
    std::string out;
    out.reserve(total);
    if (withBom) out.append("\xFF\xFE", 2);
    auto put = [&out](char16_t c) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    };
    for (const Text& l : lines) {
        for (char16_t c : l) put(c);
        put(u'\r');
        put(u'\n');
    }
    return out;
}

Status readFileBytes(const std::string& path, std::string& bytes) {
    bytes.clear();
    int fd = openDataFile(path, O_RDONLY);
    if (fd < 0) return Status::failure("cannot open " + path + ": " + dataFileErrorText(errno));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A read interrupted by a signal is retried. errno is saved before close, which could
            // overwrite it.
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return Status::failure("cannot read " + path + ": " + errnoText(err));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return Status::success();
}

Status readTextLines(const std::string& path, Lines& lines) {
    std::string bytes;
    Status s = readFileBytes(path, bytes);
    // On failure the caller gets no lines, never a partial result.
    lines = s ? decodeTextLines(bytes) : Lines{};
    return s;
}

Status writeFileAtomic(const std::string& path, std::string_view bytes) {
    // Checked before anything is written, so the message describes the file as it stood.
    const bool existed = fileExists(path);
    AtomicFile file;
    Status s = file.open(path);
    if (s) s = file.write(bytes);
    if (s) s = file.commit();
    if (s) return s;
    // Say what became of the old file only when there was one.
    return Status::failure(s.message() + (existed ? "; the previous file is unchanged" : ""));
}

Status writeTextLines(const std::string& path, const Lines& lines) {
    return writeFileAtomic(path, encodeUtf16Lines(lines));
}

// stat follows symbolic links; a folder counts as no file.
bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool folderExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace mrv
