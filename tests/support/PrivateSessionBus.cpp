#include "PrivateSessionBus.hpp"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {
// The daemon prints its address within a fraction of a second; a loaded machine may take a few.
constexpr int StartTimeoutMs = 10000;
} // namespace

PrivateSessionBus::PrivateSessionBus() {
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "no pipe";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        error_ = "dbus-daemon could not be started";
        return;
    }
    std::string address;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, StartTimeoutMs) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        address += c;
    }
    close(fds[0]);
    if (address.empty()) {
        error_ = "dbus-daemon did not start (is it installed?)";
        return;
    }
    address_ = address;
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) previous_ = old;
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

PrivateSessionBus::~PrivateSessionBus() {
    if (previous_)
        setenv("DBUS_SESSION_BUS_ADDRESS", previous_->c_str(), 1);
    else if (ok())
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

} // namespace testsupport
