#include "core/ZipLibrary.h"

#include <dlfcn.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace mrv {

namespace {

struct Loaded {
    ZipLibrary functions;
    std::string problem;  // empty when every function was found
};

// Why dlopen failed when the cause lies in this moment and not in the
// installation (too many open files, too little memory), in the user's
// words; empty otherwise. dlopen leaves the open's errno, and its message
// holds the same reason as text.
std::string passingCause(int err, const char* why) {
    const auto says = [&](int code) { return err == code || (why && std::strstr(why, std::strerror(code))); };
    if (says(EMFILE)) {
        struct rlimit limit {};
        std::string most;
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            most = " (" + std::to_string(limit.rlim_cur) + " at most)";
        return "this process has too many files open" + most + "; raise the limit (ulimit -n) and try again";
    }
    if (says(ENFILE)) return "the system has too many files open; close some programs and try again";
    // The loader's words when it cannot map a library under a memory limit.
    if (says(ENOMEM) || (why && std::strstr(why, "failed to map segment"))) return "there is not enough memory to load it; close some programs and try again";
    return {};
}

std::mutex loading;
Loaded library;
bool loaded = false;  // library holds every function

// Loads until it succeeds, then keeps it: a failure of the moment is not
// kept, so the next archive tries again. Returns the problem, or nothing.
std::string load() {
    std::lock_guard<std::mutex> g(loading);
    if (loaded) return {};
    Loaded l;
    errno = 0;
    // Kept for the rest of the run: the functions are called until exit.
    void* handle = ::dlopen(MORVANE_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const int err = errno;
        const char* why = ::dlerror();
        const std::string passing = passingCause(err, why);
        l.problem = passing.empty() ? std::string(MORVANE_LIBZIP_SONAME " cannot be loaded (") +
                                          (why ? why : "not found") + "); install libzip again"
                                    : std::string(MORVANE_LIBZIP_SONAME " cannot be loaded: ") + passing;
        return l.problem;
    }
#define MRV_ZIP_LOAD(name)                                                                              \
    l.functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                    \
    if (!l.functions.name && l.problem.empty())                                                         \
        l.problem = std::string(MORVANE_LIBZIP_SONAME " lacks " #name "; install a libzip of version 1.7 or later");
    MRV_ZIP_FUNCTIONS(MRV_ZIP_LOAD)
#undef MRV_ZIP_LOAD
    // Written only while nothing can use it: before the first success.
    if (l.problem.empty()) {
        library = l;
        loaded = true;
    }
    return l.problem;
}

}  // namespace

Status loadZipLibrary(const std::string& archivePath) {
    const std::string problem = load();
    if (problem.empty()) return Status::success();
    return Status::failure("cannot work on " + archivePath + ": " + problem);
}

const ZipLibrary& zipLibrary() { return library.functions; }

}  // namespace mrv
