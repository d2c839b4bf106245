#include "core/AppPaths.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace mrv {

AppPaths AppPaths::forFolder(std::string folder) {
    if (!folder.empty() && folder[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd)) folder = std::string(cwd) + "/" + folder;
    }
    if (folder.empty() || folder.back() != '/') folder += '/';
    AppPaths p;
    p.program = folder;
    p.lang = folder + "lang/";
    p.databases = folder + "databases/";
    p.ini = folder + "ini/";
    p.tmp = folder + "$tmp/";
    return p;
}

AppPaths AppPaths::fromEnvironment() {
    if (const char* home = std::getenv("MORVANE_HOME"); home && *home) return forFolder(home);
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("./");
    return forFolder(path.substr(0, path.rfind('/') + 1));
}

void AppPaths::createFolders() const {
    // One mkdir each: a missing program folder is not created behind the
    // user's back, and a read-only medium simply leaves things as they are.
    ::mkdir(ini.c_str(), 0755);
    ::mkdir(databases.c_str(), 0755);
}

}  // namespace mrv
