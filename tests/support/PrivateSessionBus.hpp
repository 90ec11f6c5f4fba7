#pragma once
// A D-Bus session bus of the test's own (a dbus-daemon it starts), so that a client the test runs
// owns its MPRIS name there and no other test or desktop sees or drives it. Start it before the
// client: it points DBUS_SESSION_BUS_ADDRESS at itself, and the old value comes back at the end.

#include <optional>
#include <string>
#include <sys/types.h>

namespace testsupport {

class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool ok() const { return !address_.empty(); }
    // Why it did not start (for the skip message).
    const std::string& error() const { return error_; }
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
    std::string error_;
    std::optional<std::string> previous_;
};

} // namespace testsupport
