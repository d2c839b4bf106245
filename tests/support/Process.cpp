/*
 * Runs a program as a child with standard input from /dev/null, output and error captured through
 * two pipes, and a fixed locale and time zone, then returns both outputs and an exit code. runMrv
 * puts "--home HOME" before the caller's arguments and calls runProcess. shellQuoted builds a
 * single-quoted word for /bin/sh.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace mrv::test {

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args) {
    int out[2], err[2];
    // A failed pipe returns a default result: exit -1 and empty outputs.
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::setenv("TZ", "Europe/Berlin", 1);
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        // Reached only when execv could not start the program, so that case shows as exit 127.
        _exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ProcessResult r;
    // Both pipes at once: a child that fills one while we wait on the other
    // would never end.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open = 2;
    char buffer[65536];
    while (open > 0 && ::poll(fds, 2, -1) > 0) {
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
            // A read of 0 (the child closed its end) or an error closes that pipe; the loop ends
            // once both are closed.
            if (n > 0) {
                sinks[k]->append(buffer, static_cast<size_t>(n));
            } else {
                ::close(fds[k].fd);
                fds[k].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // For example, exit(3) gives 3, death by signal 9 gives 137, and any other status gives -1.
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return r;
}

std::string shellQuoted(const std::string& word) {
    std::string q = "'";
    // For example, it's becomes 'it'\''s': the quote closes, an escaped quote follows, and the
    // quote reopens.
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

ProcessResult runMrv(const std::string& mrv, const std::string& home, std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", home});
    return runProcess(mrv, args);
}

}  // namespace mrv::test
