// mrv: the command-line companion of Morvane, over the same program folders.
#include <cstdio>
#include <cstring>
#include <string>

#include "Command.h"

namespace mrv::cli {

std::vector<Command>& commandTable() {
    static std::vector<Command> table;
    return table;
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "mrv: %s\n", message.c_str());
    return ExitUsage;
}

int failure(const std::string& message) {
    std::fprintf(stderr, "mrv: %s\n", message.c_str());
    return ExitFailure;
}

static void printHelp(const mrv::AppPaths& paths) {
    std::printf("usage: mrv [--home DIR] COMMAND ...\n\ncommands:\n");
    for (const Command& c : commandTable()) std::printf("  %s\n", c.usage.c_str());
    std::printf("\ndata folder: %s\n", paths.program.c_str());
}

}  // namespace mrv::cli

int main(int argc, char** argv) {
    using namespace mrv::cli;
    int i = 1;
    std::string home;
    if (i < argc && std::strcmp(argv[i], "--home") == 0) {
        if (i + 1 >= argc) return usageError("--home needs a folder");
        home = argv[i + 1];
        i += 2;
    }
    const mrv::AppPaths paths = home.empty() ? mrv::AppPaths::fromEnvironment() : mrv::AppPaths::forFolder(home);
    if (i >= argc || std::strcmp(argv[i], "help") == 0 || std::strcmp(argv[i], "--help") == 0) {
        printHelp(paths);
        return i >= argc ? ExitUsage : ExitOk;
    }
    std::string name = argv[i++];
    for (const Command& c : commandTable()) {
        if (c.name != name) continue;
        Invocation inv{paths, std::vector<std::string>(argv + i, argv + argc)};
        return c.run(inv);
    }
    return usageError("unknown command \"" + name + "\"; run \"mrv help\" for the list");
}
