// The import of an arbitrary archive into a program folder with an empty
// catalogue: never crashes, never writes outside the program folder, removes
// $tmp, and a refused archive leaves databases/ empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/Catalogue.h"
#include "catalogue/DatabaseChooser.h"
#include "exchange/DatabaseImport.h"

namespace fs = std::filesystem;

namespace {

const std::string& workFolder() {
    static const std::string folder = [] {
        std::string pattern = (fs::temp_directory_path() / "mrv-import-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern + "/";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string work = workFolder();
    const std::string home = work + "home/";
    fs::remove_all(work + "home");
    fs::remove_all(work + "outside");
    fs::create_directories(home + "databases");
    const std::string archive = work + "in.exp";
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));

    mrv::AppPaths paths = mrv::AppPaths::forFolder(home);
    mrv::Catalogue catalogue;
    mrv::DatabaseChooser chooser;
    mrv::ImportReport report;
    mrv::Status s = mrv::importDatabases(paths, archive, catalogue, &chooser, report);
    if (fs::exists(paths.tmp)) __builtin_trap();
    // Only the archive, the program folder and nothing else in the work folder.
    for (const auto& entry : fs::directory_iterator(work)) {
        std::string name = entry.path().filename().string();
        if (name != "home" && name != "in.exp") __builtin_trap();
    }
    if (!s && !fs::is_empty(home + "databases")) __builtin_trap();
    return 0;
}
