#include "core/SystemInfo.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace mrv {
namespace {

// /proc/self/mountinfo escapes blanks and a few other bytes as \ooo; the
// labels under /dev/disk/by-label escape them as \xHH.
std::string unescapeOctal(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string oct = s.substr(i + 1, 3);
            if (oct.size() == 3 && oct.find_first_not_of("01234567") == std::string::npos) {
                out.push_back(static_cast<char>(std::stoi(oct, nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

std::string unescapeHex(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i + 4 <= s.size() && s.compare(i, 2, "\\x") == 0) {
            const std::string hex = s.substr(i + 2, 2);
            if (hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
                out.push_back(static_cast<char>(std::stoi(hex, nullptr, 16)));
                i += 3;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

std::string realPath(const std::string& p) {
    char buffer[PATH_MAX];
    return ::realpath(p.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The device mounted at the deepest mount point that holds the path.
std::string mountSourceOf(const std::string& path) {
    std::string target = realPath(path);
    if (target.empty()) return {};
    std::ifstream in("/proc/self/mountinfo");
    std::string line, best, bestSource;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, devno, root, mountPoint;
        if (!(fields >> id >> parent >> devno >> root >> mountPoint)) continue;
        mountPoint = unescapeOctal(mountPoint);
        std::string word;
        while (fields >> word && word != "-") {}
        std::string fsType, source;
        fields >> fsType >> source;
        bool inside = target == mountPoint || mountPoint == "/" ||
                      (target.compare(0, mountPoint.size(), mountPoint) == 0 && target[mountPoint.size()] == '/');
        if (inside && mountPoint.size() >= best.size()) {
            best = mountPoint;
            bestSource = unescapeOctal(source);
        }
    }
    return bestSource;
}

}  // namespace

int64_t fileSizeProbe(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return -1;
    return S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
}

Text volumeLabel(const std::string& path) {
    std::string source = mountSourceOf(path);
    if (source.empty() || source[0] != '/') return {};
    std::string device = realPath(source);
    if (device.empty()) return {};
    const std::string folder = "/dev/disk/by-label/";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return {};
    Text label;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (realPath(folder + name) == device) {
            label = fromFsName(unescapeHex(name));
            break;
        }
    }
    ::closedir(dir);
    return label;
}

Text computerName() {
    char buffer[257] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return {};
    return trimmed(fromUtf8(buffer));
}

Text defaultTitlePrefix() { return u"( " + computerName() + u" ) "; }

}  // namespace mrv
