/*
 * Starts a helper program and collects the first line it prints. The caller builds the argument
 * list, given the pipe's write end so it can pass that number on. The child writes to that pipe as
 * stdout and gets a SIGTERM when the test process dies.
 */
#include "HelperProcess.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

HelperStart startHelper(const std::function<std::vector<std::string>(int writeFd)>& argvFor, int timeoutMs) {
    HelperStart start;
    int fds[2];
    if (pipe(fds) != 0) {
        start.failure = "no pipe";
        return start;
    }
    // Made before the fork: the child only execs.
    const std::vector<std::string> words = argvFor(fds[1]);
    std::vector<char*> argv;
    for (const auto& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // Only fork, dup2, open, exec and _exit run in the child; the arguments were built above.
    start.pid = fork();
    if (start.pid == 0) {
        // The helper goes with the test, even when the test dies.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        // fds[1] stays open in the child as well, so a helper told its number can also write
        // there.
        dup2(fds[1], STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        // Reached only if exec fails; 127 is the shell's "command not found" status.
        _exit(127);
    }
    close(fds[1]);
    if (start.pid < 0) {
        close(fds[0]);
        start.failure = std::strerror(errno);
        return start;
    }
    pollfd p{fds[0], POLLIN, 0};
    // The timeout applies to each wait, not to the whole line. The loop also stops at a newline,
    // which is left out of line, and at end of file.
    while (poll(&p, 1, timeoutMs) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        start.line += c;
    }
    close(fds[0]);
    return start;
}

} // namespace testsupport
