/*
 * Writes log lines to standard error and lets LogCapture objects collect them. All state is one
 * mutex and a list of live captures. Each line is appended to every capture, and is echoed to
 * stderr when no capture exists or any capture asked for echo. logf formats with printf rules
 * before handing the text to log.
 */
#include "platform/Log.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {

struct LogCapture::Impl {
    bool echo = false;
    std::string text;
};

namespace {

struct LogState {
    std::mutex mutex;
    // Raw pointers to each live capture's Impl; a capture adds itself in its constructor and
    // removes itself in its destructor, both under the mutex.
    std::vector<LogCapture::Impl*> captures;
};

// Never destroyed: threads may log while static objects are torn down at exit.
LogState& state() {
    static auto* shared = new LogState();
    return *shared;
}

} // namespace

void log(std::string_view line) {
    // Each line ends with one newline: "a\n" and "a" both become "a\n".
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    std::string whole(line);
    whole += '\n';
    auto& s = state();
    std::lock_guard lock(s.mutex);
    bool echo = s.captures.empty();
    for (auto* capture : s.captures) {
        capture->text += whole;
        echo = echo || capture->echo;
    }
    if (echo) {
        // One write per line, under the lock: lines from different threads never interleave.
        std::fwrite(whole.data(), 1, whole.size(), stderr);
        std::fflush(stderr);
    }
}

void logf(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // vsnprintf returns the full length needed even when the output is cut short. A va_list can be
    // walked only once, so a copy is kept for the second pass.
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (needed < 0) {
        va_end(copy);
        // On a formatting error, the raw format string is logged instead.
        log(format);
        return;
    }
    // The comparison is strict because the NUL needs a byte: 511 characters fit the 512-byte
    // buffer, but 512 do not.
    if (size_t(needed) < sizeof small) {
        va_end(copy);
        log(std::string_view(small, size_t(needed)));
        return;
    }
    // One extra byte for the NUL that vsnprintf writes, removed again by the resize.
    std::string big(size_t(needed) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    big.resize(size_t(needed));
    log(big);
}

LogCapture::LogCapture(bool echo)
    : impl_(new Impl{echo, {}}) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(impl_);
}

LogCapture::~LogCapture() {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), impl_), s.captures.end());
    }
    delete impl_;
}

std::string LogCapture::text() const {
    std::lock_guard lock(state().mutex);
    return impl_->text;
}

bool LogCapture::contains(std::string_view s) const {
    std::lock_guard lock(state().mutex);
    return impl_->text.find(s) != std::string::npos;
}

// Counts lines that contain s, not occurrences, so a line holding s twice counts once.
size_t LogCapture::count(std::string_view s) const {
    std::lock_guard lock(state().mutex);
    size_t n = 0;
    std::string_view rest(impl_->text);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        if (line.find(s) != std::string_view::npos) ++n;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return n;
}

} // namespace platform
