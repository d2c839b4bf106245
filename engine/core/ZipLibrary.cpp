#include "core/ZipLibrary.h"

#include <dlfcn.h>

namespace mrv {

namespace {

struct Loaded {
    ZipLibrary functions;
    std::string problem;  // empty when every function was found
};

const Loaded& loaded() {
    static const Loaded library = [] {
        Loaded l;
        // Kept for the rest of the run: the functions are called until exit.
        void* handle = ::dlopen(MORVANE_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            l.problem = std::string(MORVANE_LIBZIP_SONAME " cannot be loaded (") + (why ? why : "not found") +
                        "); install libzip again";
            return l;
        }
#define MRV_ZIP_LOAD(name)                                                                              \
    l.functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                    \
    if (!l.functions.name && l.problem.empty())                                                         \
        l.problem = std::string(MORVANE_LIBZIP_SONAME " lacks " #name "; install a libzip of version 1.7 or later");
        MRV_ZIP_FUNCTIONS(MRV_ZIP_LOAD)
#undef MRV_ZIP_LOAD
        return l;
    }();
    return library;
}

}  // namespace

Status loadZipLibrary(const std::string& archivePath) {
    const Loaded& l = loaded();
    if (l.problem.empty()) return Status::success();
    return Status::failure("cannot work on " + archivePath + ": " + l.problem);
}

const ZipLibrary& zipLibrary() { return loaded().functions; }

}  // namespace mrv
