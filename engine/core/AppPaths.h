#pragma once
// The program folders; every path ends with "/".
//
// Where the data lives, first rule that applies:
//   1. MORVANE_HOME (or `mrv --home DIR`): that folder.
//   2. The executable's folder holds a file named "portable", or it is
//      writable and no installed tree (../share/morvane/ beside it): the
//      executable's folder, as in a build folder or an unpacked copy.
//   3. Else (an installed program): $XDG_DATA_HOME/morvane/, by default
//      ~/.local/share/morvane/, made with its parents when first needed.
// An installed tree counts as read-only even when it can be written, as
// /usr/bin can by root: the catalogue must not land among the programs.
#include <functional>
#include <string>

namespace mrv {

struct AppPaths {
    std::string program;    // the data folder ".../"
    std::string lang;       // program + "lang/"
    std::string databases;  // program + "databases/"
    std::string ini;        // program + "ini/"
    std::string tmp;        // program + "$tmp/"
    // Copies derived from the index files that only make searches faster
    // and are made again when missing: program + "cache/", or for a user
    // data folder $XDG_CACHE_HOME/morvane/ (by default ~/.cache/morvane/;
    // program + "cache/" when there is no home either). Made when first
    // written to.
    std::string cache;
    // The language files that come with the program: lang/ beside the
    // executable, or <prefix>/share/morvane/lang/ when installed; the
    // language lists show them beside lang/'s own, also for a folder named by
    // MORVANE_HOME. Empty for a folder given by forFolder alone.
    std::string shippedLang;
    // The folder is the user's data folder (rule 3): createFolders may make
    // it and its parents, and links the shipped language files into lang/.
    bool userDataFolder = false;

    static AppPaths forFolder(std::string folder);

    // What the rule looks at besides the executable's folder itself.
    struct Environment {
        std::string morvaneHome;  // MORVANE_HOME
        std::string xdgDataHome;  // XDG_DATA_HOME; used only when absolute
        std::string xdgCacheHome;  // XDG_CACHE_HOME; likewise
        std::string home;         // HOME
        // Whether the running user may create files in a folder.
        std::function<bool(const std::string& folder)> writable;
    };
    static Environment currentEnvironment();
    // The rule above for a program whose executable lies in programFolder.
    static AppPaths locate(const std::string& programFolder, const Environment& env);
    // locate() for the running executable and the real environment.
    static AppPaths fromEnvironment();

    // Creates ini/ and then databases/ when missing, each as a single folder
    // (not a chain of parents), except that a user data folder is made with its
    // parents first. Failures are ignored: the later writes report.
    void createFolders() const;
};

// Makes the folder of a file in the cache (`path` is the file's) with its
// parents, for the user alone, as the base directory rules ask of a cache
// folder made by a program; false when it cannot be made or written to.
bool makeCacheFolderFor(const std::string& path);

}  // namespace mrv
