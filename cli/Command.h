#pragma once
// The mrv command table. Each command lives in its own Cmd<Name>.cpp and
// registers itself with a static CommandRegistration, whose function gives its name, what it
// does, and its options as one table (name, arity, help) that drives the
// parsing, the error messages and the help text alike, so they cannot drift
// apart. The command's own code then reads the parsed values.
#include <functional>
#include <string>
#include <vector>

#include "core/AppPaths.h"

namespace mrv::cli {

// The exit statuses of every command (also in "mrv help" and the README).
enum ExitCode {
    ExitOk = 0,         // done
    ExitNothing = 1,    // nothing matched (search), nothing indexed (index), no duplicates, no change
    ExitUsage = 2,      // bad usage or input: an unknown option, a missing value, a damaged archive
    ExitFileError = 3,  // a file could not be read or written: no space, no permission, a damaged catalogue
};

// One option of a command. Each is a named constant of its command's file:
// the table lists them and the command reads the parsed values through the
// same constant, so a renamed option cannot be read under its old name.
struct OptionSpec {
    const char* name;       // "--format"
    char shortName = 0;     // '0' for -0; 0 for none
    int arity = 0;          // how many values follow it
    const char* values = "";  // the values' names in the help ("FROM TO")
    const char* help = "";
    std::string (*madeHelp)() = nullptr;  // instead of `help`, made from a table of the engine's
};

// What the parser found: options by name, in order, and the other words.
class ParsedArgs {
public:
    bool has(const OptionSpec& option) const;
    // The values of the last use of an option (null when it was not given).
    const std::vector<std::string>* last(const OptionSpec& option) const;
    // The first value of the last use, or `fallback`.
    std::string value(const OptionSpec& option, const std::string& fallback = {}) const;
    // The first value of every use (a repeatable option such as --db).
    std::vector<std::string> all(const OptionSpec& option) const;
    std::vector<std::string> positional;

    void add(const OptionSpec& option, std::vector<std::string> values) {
        uses_.push_back({&option, std::move(values)});
    }

private:
    struct Use {
        const OptionSpec* option;
        std::vector<std::string> values;
    };
    std::vector<Use> uses_;
};

struct Invocation {
    AppPaths paths;  // from --home, MORVANE_HOME or the executable
    ParsedArgs args;
    std::string homeArg{};  // the --home folder as given (empty: none), for commands this one starts
};

struct Command {
    std::string name;
    std::string synopsis;  // after "mrv NAME ": "[options] [QUERY]"
    std::string summary;   // one line for the command list
    std::vector<const OptionSpec*> options;
    std::string details;   // paragraphs after the options in "mrv help NAME"
    std::vector<std::string> examples;
    std::function<int(Invocation&)> run;
};

std::vector<Command>& commandTable();
const Command* findCommand(const std::string& name);

// Each command file names a function that makes its Command; the table is
// made from them when main first asks, inside its out-of-memory guard. A
// registration allocates nothing, so no allocation can fail before main
// (under ulimit -v that ended the program in an abort instead of a message).
struct CommandRegistration {
    using Maker = Command (*)();
    explicit CommandRegistration(Maker maker);
    Maker make;
    CommandRegistration* next = nullptr;
};

// Parses `args` by the command's table: "--name VALUE", "--name=VALUE" (one
// value), "-x", "--" ends the options. Returns an empty text or the error,
// which names the unknown option and the nearest known one.
std::string parseArgs(const Command& command, const std::vector<std::string>& args, ParsedArgs& out);

// Prints the help of one command (its synopsis, options, details, examples).
void printCommandHelp(const Command& command);

// Flushes standard output before something goes to standard error (so a
// terminal shows the two in order), keeping why a write failed for the
// check every command ends with (errno is gone by then).
void flushOutput();
// Why writing standard output failed first (an errno value), 0 if it never did.
int outputError();

// Prints "mrv: <message>" on standard error and returns the status.
int usageError(const std::string& message);  // ExitUsage
int fileError(const std::string& message);   // ExitFileError

}  // namespace mrv::cli
