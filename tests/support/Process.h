#pragma once
// Runs a program of ours (mrv) as a process, the way a user or a script
// does, with a fixed locale and time zone and no input.
#include <string>
#include <vector>

namespace mrv::test {

struct ProcessResult {
    int exit = -1;  // the exit status, or 128 + signal
    std::string out, err;  // the bytes written to standard output and error
};

// `program` and `args` are passed as they are (no shell).
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args);

// A word for /bin/sh: in single quotes, a quote inside written '\''.
std::string shellQuoted(const std::string& word);

// The same for `mrv --home HOME ARGS...`.
ProcessResult runMrv(const std::string& mrv, const std::string& home, std::vector<std::string> args);

}  // namespace mrv::test
