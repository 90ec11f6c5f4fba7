#pragma once
// A virtual X server of the test process's own, so that window tests that move the pointer and
// press keys never meet another test's windows, whatever display the suite runs under. Start it
// before GTK opens its display.

#include <string>
#include <sys/types.h>

namespace testsupport {

class PrivateDisplay {
public:
    // Starts Xvfb on a free display number and points DISPLAY at it (GDK_BACKEND=x11). Check ok().
    explicit PrivateDisplay(int width = 1600, int height = 1400);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool ok() const { return !name_.empty(); }
    // Why it did not start (for the skip message).
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string error_;
};

} // namespace testsupport
