#include "core/AppPaths.h"

#include <dirent.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#ifndef MORVANE_SHARE_FROM_BIN
#define MORVANE_SHARE_FROM_BIN "../share/morvane"
#endif

namespace mrv {

namespace {

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// "/usr/bin/" + "../share/morvane" gives "/usr/share/morvane/".
std::string beside(const std::string& programFolder, const std::string& relative) {
    std::string folder = programFolder;
    std::string rest = relative;
    while (rest.rfind("../", 0) == 0 && folder.size() > 1) {
        folder.pop_back();
        folder.erase(folder.rfind('/') + 1);
        rest.erase(0, 3);
    }
    return withSlash(folder + rest);
}

// mkdir -p, for the user's data folder only.
void makeChain(const std::string& folder) {
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        ::mkdir(folder.substr(0, slash).c_str(), 0755);
}

bool shippedName(const std::string& name) {
    auto endsWith = [&](const char* ext) { return name.size() > 4 && name.compare(name.size() - 4, 4, ext) == 0; };
    return endsWith(".lng") || endsWith(".ico");
}

// The language lists and the settings look in lang/ only: links to the
// shipped files put them there, and follow each upgrade of the package. A
// file of the user's own of the same name stays; links left by a language
// that is no longer shipped are removed.
void linkShippedLanguages(const std::string& shipped, const std::string& lang) {
    if (DIR* own = ::opendir(lang.c_str())) {
        while (dirent* entry = ::readdir(own)) {
            std::string path = lang + entry->d_name;
            char target[PATH_MAX];
            ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
            if (n <= 0) continue;
            std::string to(target, static_cast<size_t>(n));
            if (to.rfind(shipped, 0) == 0 && !isFile(to)) ::unlink(path.c_str());
        }
        ::closedir(own);
    }
    DIR* dir = ::opendir(shipped.c_str());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (!shippedName(name) || !isFile(shipped + name)) continue;
        struct stat st;
        if (::lstat((lang + name).c_str(), &st) == 0 || errno != ENOENT) continue;
        // A link that cannot be made only leaves that language out of the lists.
        if (::symlink((shipped + name).c_str(), (lang + name).c_str()) != 0) continue;
    }
    ::closedir(dir);
}

}  // namespace

AppPaths AppPaths::forFolder(std::string folder) {
    if (!folder.empty() && folder[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd)) folder = std::string(cwd) + "/" + folder;
    }
    folder = withSlash(folder);
    AppPaths p;
    p.program = folder;
    p.lang = folder + "lang/";
    p.databases = folder + "databases/";
    p.ini = folder + "ini/";
    p.tmp = folder + "$tmp/";
    p.cache = folder + "cache/";
    return p;
}

AppPaths::Environment AppPaths::currentEnvironment() {
    Environment env;
    if (const char* v = std::getenv("MORVANE_HOME")) env.morvaneHome = v;
    if (const char* v = std::getenv("XDG_DATA_HOME")) env.xdgDataHome = v;
    if (const char* v = std::getenv("XDG_CACHE_HOME")) env.xdgCacheHome = v;
    if (const char* v = std::getenv("HOME")) env.home = v;
    if (env.home.empty())
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) env.home = pw->pw_dir;
    env.writable = [](const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; };
    return env;
}

AppPaths AppPaths::locate(const std::string& programFolder, const Environment& env) {
    const std::string exeFolder = withSlash(programFolder);
    const std::string share = beside(exeFolder, MORVANE_SHARE_FROM_BIN);
    const bool installed = isFolder(share);
    if (!env.morvaneHome.empty()) {
        // The program's languages are offered beside the folder's own.
        AppPaths p = forFolder(env.morvaneHome);
        p.shippedLang = installed ? share + "lang/" : exeFolder + "lang/";
        return p;
    }
    const bool portable = isFile(exeFolder + "portable") || (!installed && env.writable(exeFolder));
    std::string dataHome = env.xdgDataHome;
    if (dataHome.empty() || dataHome[0] != '/')  // relative values are to be ignored
        dataHome = env.home.empty() ? std::string() : withSlash(env.home) + ".local/share";
    if (portable || dataHome.empty()) {
        AppPaths p = forFolder(exeFolder);
        p.shippedLang = installed ? share + "lang/" : p.lang;
        return p;
    }
    AppPaths p = forFolder(withSlash(dataHome) + "morvane");
    if (!env.xdgCacheHome.empty() && env.xdgCacheHome[0] == '/')
        p.cache = withSlash(env.xdgCacheHome) + "morvane/";
    else if (!env.home.empty())
        p.cache = withSlash(env.home) + ".cache/morvane/";
    p.shippedLang = installed ? share + "lang/" : exeFolder + "lang/";
    p.userDataFolder = true;
    return p;
}

AppPaths AppPaths::fromEnvironment() {
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("./");
    return locate(path.substr(0, path.rfind('/') + 1), currentEnvironment());
}

void AppPaths::createFolders() const {
    // One mkdir each: a missing program folder is not created behind the
    // user's back, and a read-only medium simply leaves things as they are.
    // The user's data folder is ours, though, and made on first use.
    if (userDataFolder) makeChain(program);
    ::mkdir(ini.c_str(), 0755);
    ::mkdir(databases.c_str(), 0755);
    if (userDataFolder && !shippedLang.empty() && shippedLang != lang) {
        ::mkdir(lang.c_str(), 0755);
        linkShippedLanguages(shippedLang, lang);
    }
}

bool makeCacheFolderFor(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    const std::string folder = path.substr(0, slash);
    for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
        ::mkdir(folder.substr(0, at).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    return ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace mrv
