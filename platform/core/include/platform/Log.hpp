#pragma once
// Plain console log of free-text lines. Never log passwords, keys or query strings that carry them.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

void log(std::string_view line);
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Captures every logged line for its lifetime (tests); lines still reach stderr when echo is set.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::string text() const; // all lines, each ending in '\n'
    bool contains(std::string_view s) const;
    size_t count(std::string_view s) const; // lines containing s

    struct Impl; // the log's own bookkeeping

private:
    Impl* impl_;
};

} // namespace platform
