#pragma once
// The mrv command table. Each command lives in its own Cmd<Name>.cpp and
// registers itself with a static CommandRegistration, so adding a command
// touches no shared file.
#include <functional>
#include <string>
#include <vector>

#include "core/AppPaths.h"

namespace mrv::cli {

// Exit codes: 0 success, 1 nothing matched (search), 2 bad usage or input.
enum ExitCode { ExitOk = 0, ExitNoMatch = 1, ExitUsage = 2, ExitFailure = 3 };

struct Invocation {
    AppPaths paths;                  // from --home, MORVANE_HOME or the executable
    std::vector<std::string> args;   // the arguments after the command name
};

struct Command {
    std::string name;
    std::string usage;  // one line, shown by "mrv help"
    std::function<int(Invocation&)> run;
};

std::vector<Command>& commandTable();

struct CommandRegistration {
    CommandRegistration(Command command) { commandTable().push_back(std::move(command)); }
};

// Prints "mrv: <message>" on standard error and returns ExitUsage.
int usageError(const std::string& message);
int failure(const std::string& message);

}  // namespace mrv::cli
