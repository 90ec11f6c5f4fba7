/*
 * Starts a dbus-daemon through startHelper, takes the first line it prints as the bus address and
 * points DBUS_SESSION_BUS_ADDRESS at it. The destructor first puts the environment back (the
 * earlier value, or no value) and then terminates and reaps the daemon.
 */
#include "PrivateSessionBus.hpp"

#include "HelperProcess.hpp"

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>

namespace testsupport {

namespace {
// The daemon prints its address within a fraction of a second; a loaded machine may take a few.
constexpr int StartTimeoutMs = 10000;
} // namespace

PrivateSessionBus::PrivateSessionBus() {
    HelperStart daemon = startHelper(
        [](int) {
            return std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                            "--print-address=1"};
        },
        StartTimeoutMs);
    pid_ = daemon.pid;
    if (!daemon.failure.empty()) {
        error_ = "dbus-daemon could not be started";
        return;
    }
    if (daemon.line.empty()) {
        error_ = "dbus-daemon did not start (is it installed?)";
        return;
    }
    address_ = daemon.line;
    // Saved before the overwrite so that the destructor can restore it.
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) previous_ = old;
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

PrivateSessionBus::~PrivateSessionBus() {
    // A restored earlier value wins; with none, the variable is removed only when this object set
    // it, because a bus that failed to start never touched it.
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
