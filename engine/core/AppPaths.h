#pragma once
// The program folders. The program folder is the executable's folder, or the
// folder named by MORVANE_HOME; every path ends with "/".
#include <string>

namespace mrv {

struct AppPaths {
    std::string program;    // ".../"
    std::string lang;       // program + "lang/"
    std::string databases;  // program + "databases/"
    std::string ini;        // program + "ini/"
    std::string tmp;        // program + "$tmp/"

    static AppPaths forFolder(std::string folder);
    // MORVANE_HOME when set and not empty, else the running executable's folder.
    static AppPaths fromEnvironment();

    // Creates ini/ and then databases/ when missing, each as a single folder
    // (not a chain of parents). Failures are ignored: the later writes report.
    void createFolders() const;
};

}  // namespace mrv
