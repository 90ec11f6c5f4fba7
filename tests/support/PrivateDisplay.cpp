#include "PrivateDisplay.hpp"

#include "HelperProcess.hpp"

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>

namespace testsupport {

namespace {
// Xvfb is up within a fraction of a second; a loaded machine may take a few.
constexpr int StartTimeoutMs = 10000;
} // namespace

PrivateDisplay::PrivateDisplay(int width, int height) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    HelperStart server = startHelper(
        [&](int fd) {
            // Without -noreset the server resets whenever its last client leaves, and refuses a
            // client that comes meanwhile: a test's own look at the display (open, query, close)
            // made the client's first try to open it fail now and then.
            return std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fd), "-nolisten",
                                            "tcp",  "-noreset",   "-screen",          "0",
                                            screen, "-nocursor"};
        },
        StartTimeoutMs);
    pid_ = server.pid;
    if (!server.failure.empty()) {
        error_ = "Xvfb could not be started: " + server.failure;
        return;
    }
    if (server.line.empty()) {
        error_ = "Xvfb did not start (is it installed?)";
        return;
    }
    name_ = ":" + server.line;
    setenv("DISPLAY", name_.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
}

PrivateDisplay::~PrivateDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

} // namespace testsupport
