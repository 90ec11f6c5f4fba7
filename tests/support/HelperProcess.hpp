#pragma once
// Starting a helper server that tells where it listens in its first line (Xvfb its display number,
// dbus-daemon its address).

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

struct HelperStart {
    pid_t pid = -1;      // > 0 once the process was started
    std::string line;    // its first line, empty when none came in time
    std::string failure; // why it could not be started (no pipe, no process)
};

// Runs the program that argvFor names (looked up in PATH) with its standard output on a pipe and its
// standard error thrown away; argvFor gets the pipe's write end, for programs told which descriptor to
// write to. The helper is sent SIGTERM when the test process dies. Waits at most timeoutMs for the
// first line.
HelperStart startHelper(const std::function<std::vector<std::string>(int writeFd)>& argvFor, int timeoutMs);

} // namespace testsupport
