// mrv: the command-line companion of Morvane, over the same program folders.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include "Command.h"
#include "core/BesideThread.h"
#include "core/Leftovers.h"
#include "exchange/DatabaseImport.h"

#ifndef MORVANE_VERSION
#define MORVANE_VERSION "unknown"
#endif

namespace mrv::cli {

namespace {
// The registrations in the order the files were linked: the command list's order.
constinit CommandRegistration* firstRegistration = nullptr;
constinit CommandRegistration** nextRegistration = &firstRegistration;
}  // namespace

CommandRegistration::CommandRegistration(Maker maker) : make(maker) {
    *nextRegistration = this;
    nextRegistration = &next;
}

std::vector<Command>& commandTable() {
    static std::vector<Command> table = [] {
        std::vector<Command> made;
        for (const CommandRegistration* r = firstRegistration; r; r = r->next) made.push_back(r->make());
        return made;
    }();
    return table;
}

const Command* findCommand(const std::string& name) {
    for (const Command& c : commandTable())
        if (c.name == name) return &c;
    return nullptr;
}

namespace {

constexpr const char* kFooter =
    "Every command takes --help. DB is a database's title or its 13-letter RealName (see \"mrv list\").\n"
    "Results go to standard output; progress, warnings and errors to standard error.\n"
    "\n"
    "exit status:\n"
    "  0  done\n"
    "  1  nothing matched (search), nothing was indexed (index), no duplicates (dupes), no change (diff),\n"
    "     something found (verify)\n"
    "  2  bad usage or input: an unknown option, a missing value, a database that does not exist,\n"
    "     an archive that is not an exchange archive\n"
    "  3  a file could not be read or written: no space left, no permission, a damaged catalogue;\n"
    "     the disk could not be read (verify)\n"
    "\n"
    "The catalogue and index files live in the data folder: beside the program when its folder is\n"
    "writable or holds a file named \"portable\", else $XDG_DATA_HOME/morvane (~/.local/share/morvane);\n"
    "MORVANE_HOME or --home DIR names another one. \"mrv --where\" prints its parts.";

void printCommandList(FILE* out, const AppPaths& paths) {
    std::fprintf(out, "usage: mrv [--home DIR] COMMAND [OPTIONS] ...\n       mrv --version | --where | help [COMMAND]\n\n"
                      "commands:\n");
    for (const Command& c : commandTable()) std::fprintf(out, "  %-9s %s\n", c.name.c_str(), c.summary.c_str());
    std::fprintf(out, "\n%s\n\ndata folder: %s\n", kFooter, paths.program.c_str());
}

// --home and MORVANE_HOME must name an existing folder: everything the
// command would write lands there.
std::string checkHome(const std::string& folder, const char* what) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return std::string(what) + " names " + folder + ", which does not exist; create the folder first";
    if (!S_ISDIR(st.st_mode)) return std::string(what) + " names " + folder + ", which is not a folder";
    return {};
}

// Every command ends here: what it wrote to standard output must have
// reached it (a full disk, /dev/full, a file system gone read-only), or the
// command fails, however well the rest went. A reader that went away (mrv
// search | head) ends the program through SIGPIPE, quietly, before this.
int finishOutput(int code) {
    const int error = outputError();
    if (error == 0 || error == EPIPE || code == ExitFileError) return code;  // fine, or already said why
    std::fprintf(stderr, "mrv: cannot write to standard output: %s; what was written is incomplete\n",
                 std::strerror(error));
    return ExitFileError;
}

int outOfMemory(const std::string& command, const char* what) {
    std::fflush(stdout);
    return fileError("there is not enough memory" + std::string(what) + " for mrv " + command +
                     "; close some programs (or raise the limit, ulimit -v) and try again");
}

// The command's name for a message, read without allocating: the first word
// after --home and its folder ("" when there is none).
const char* commandName(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--home") == 0) ++i;
        else if (std::strncmp(argv[i], "--home=", 7) != 0) return argv[i];
    }
    return "";
}

// Until the command starts, a failed allocation has nothing to undo, and
// may find no memory even for the exception that would report it (the
// runtime's reserve for that is taken before main, under the same limit).
[[noreturn]] void noMemoryToStart() {
    static const char kMessage[] =
        "mrv: there is not enough memory to start; close some programs (or raise the limit, ulimit -v) and try again\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    std::_Exit(ExitFileError);
}

void printWhere(const AppPaths& paths) {
    std::printf("program folder\t%s\ncatalogue\t%sDatabases.ini\nindex files\t%s\nsettings\t%s\nlanguages\t%s\n",
                paths.program.c_str(), paths.databases.c_str(), paths.databases.c_str(), paths.ini.c_str(),
                paths.lang.c_str());
}

}  // namespace
}  // namespace mrv::cli

namespace mrv::cli {
namespace {

int run(int argc, char** argv) {
    // A file-size limit (ulimit -f) fails a write with EFBIG, which every
    // writer reports and recovers from, instead of killing the command
    // half-way (an index run, an import, an export).
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    size_t i = 0;
    std::string home;
    bool homeGiven = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--home") {
            if (i + 1 >= args.size()) return usageError("--home needs a folder");
            home = args[++i];
            homeGiven = true;
        } else if (a.starts_with("--home=")) {
            home = a.substr(7);
            homeGiven = true;
        } else if (a == "--version" || a == "-V") {
            std::printf("mrv (Morvane) %s\n", MORVANE_VERSION);
            return finishOutput(ExitOk);
        } else {
            break;
        }
    }
    std::string problem;
    if (homeGiven) problem = checkHome(home, "--home");
    else if (const char* env = std::getenv("MORVANE_HOME"); env && *env) problem = checkHome(env, "MORVANE_HOME");
    if (!problem.empty()) return usageError(problem);
    const mrv::AppPaths paths = homeGiven ? mrv::AppPaths::forFolder(home) : mrv::AppPaths::fromEnvironment();

    if (i >= args.size()) {
        printCommandList(stderr, paths);
        return ExitUsage;
    }
    const std::string name = args[i++];
    if (name == "--help" || name == "-h") {
        printCommandList(stdout, paths);
        return finishOutput(ExitOk);
    }
    if (name == "--where") {
        printWhere(paths);
        return finishOutput(ExitOk);
    }
    if (name == "help") {
        if (i >= args.size()) {
            printCommandList(stdout, paths);
            return finishOutput(ExitOk);
        }
        const Command* c = findCommand(args[i]);
        if (!c) return usageError("no command \"" + args[i] + "\"; \"mrv help\" lists them");
        printCommandHelp(*c);
        return finishOutput(ExitOk);
    }
    const Command* command = findCommand(name);
    if (!command) {
        if (name.starts_with("-")) return usageError("unknown option " + name + "; \"mrv help\" lists the options");
        return usageError("unknown command \"" + name + "\"; \"mrv help\" lists the commands");
    }
    std::vector<std::string> rest(args.begin() + static_cast<long>(i), args.end());
    for (const std::string& a : rest) {
        if (a == "--") break;
        if (a == "--help" || a == "-h") {
            printCommandHelp(*command);
            return finishOutput(ExitOk);
        }
    }
    Invocation inv{paths, {}, homeGiven ? home : std::string()};
    if (std::string error = parseArgs(*command, rest, inv.args); !error.empty()) return usageError(error);
    // Whatever a killed index run or import left behind goes first: files
    // that a running one still writes are locked and stay. Without waiting:
    // a stopped writer holding the folder must not freeze a reader, and the
    // next writer cleans up for itself.
    std::set_new_handler(nullptr);  // from here a failure unwinds and says which command
    mrv::removeLeftoverFiles(paths.databases, {}, false);
    mrv::removeAbandonedImport(paths);
    return finishOutput(command->run(inv));
}

}  // namespace
}  // namespace mrv::cli

// Out of memory, or of room for a thread's stack, under a tight limit
// (ulimit -v): a message and exit 3 instead of an abort. Whatever was being
// written is still under its temporary name, so the previous files stay in
// use.
int main(int argc, char** argv) {
    using namespace mrv::cli;
    std::set_new_handler(noMemoryToStart);
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        return outOfMemory(commandName(argc, argv), "");
    } catch (const std::system_error& e) {
        if (!mrv::noThreadCouldStart(e)) throw;
        return outOfMemory(commandName(argc, argv), " to start a thread");
    }
}
