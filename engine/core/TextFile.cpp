#include "core/TextFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

namespace mrv {
namespace {

std::string errnoText(int err) { return std::strerror(err); }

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
        if (c != u'\r' && c != u'\n' && c != u'\u2028') continue;
        lines.emplace_back(text, start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text, start, text.size() - start);
    return lines;
}

std::string encodeUtf16Lines(const Lines& lines, bool withBom) {
    size_t total = withBom ? 2 : 0;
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
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Status::failure("cannot open " + path + ": " + errnoText(errno));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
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
    lines = s ? decodeTextLines(bytes) : Lines{};
    return s;
}

Status writeFileAtomic(const std::string& path, std::string_view bytes) {
    // The temporary file lives in the target's folder, so the rename cannot
    // cross file systems and is atomic.
    static thread_local std::mt19937 rng{std::random_device{}()};
    std::string tmp = path + ".tmp" + std::to_string(rng() % 1000000);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return Status::failure("cannot write " + path + ": " + errnoText(errno) +
                               "; the previous file is unchanged");
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return Status::failure("cannot write " + path + ": " + errnoText(err) +
                               "; the previous file is unchanged");
    };
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return Status::failure("cannot write " + path + ": " + errnoText(err) +
                               "; the previous file is unchanged");
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return Status::failure("cannot replace " + path + ": " + errnoText(err) +
                               "; the previous file is unchanged");
    }
    return Status::success();
}

Status writeTextLines(const std::string& path, const Lines& lines) {
    return writeFileAtomic(path, encodeUtf16Lines(lines));
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool folderExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace mrv
