#pragma once
// The client run as its own process for window tests: its standard output read line by line, and
// what it produced judged (the sound in its WAV file, the pixels of its window). Header only: each
// test names the client's path in SKORA_RADIO.

#include "XWindows.hpp"
#include "platform/Folders.hpp"
#include "ui/Image.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace windowtest {

// The client's standard output, read line by line as it comes.
class ClientProcess {
public:
    // With errorLog, standard error (the client's log lines) goes to that file. program: the client's
    // path (the review screens run in SKORA_RADIO_REVIEW).
    explicit ClientProcess(std::vector<std::string> args, const std::string& errorLog = {},
                           const char* program = SKORA_RADIO) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            if (!errorLog.empty()) {
                int log = open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (log >= 0) dup2(log, STDERR_FILENO);
            }
            std::vector<char*> argv{const_cast<char*>(program)};
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program, argv.data());
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
    }
    ~ClientProcess() {
        if (pid_ > 0 && exitCode_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }

    // Reads until a line starts with prefix (true) or the output ends or time runs out (false).
    bool waitForLine(const std::string& prefix, double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            for (size_t i = checked_; i < lines.size(); ++i)
                if (lines[i].rfind(prefix, 0) == 0) return true;
            checked_ = lines.size();
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readSome(int(left.count()))) return false;
        }
    }

    // Waits for the process to end; its exit code, -1 when it did not end in time.
    int wait(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end && readSome(100)) {
        }
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return exitCode_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    std::vector<std::string> lines;
    pid_t pid() const { return pid_; }

private:
    // False at the end of the output.
    bool readSome(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return true;
        char buffer[4096];
        ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) return false;
        partial_.append(buffer, size_t(n));
        for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
            lines.push_back(partial_.substr(0, nl));
            partial_.erase(0, nl + 1);
        }
        return true;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    int exitCode_ = -1;
    size_t checked_ = 0;
    std::string partial_;
};

// Root mean square of the 16-bit samples after the 44-byte header of a WAV file.
inline double wavLevel(const std::string& path, size_t* samples) {
    std::string bytes = platform::readFile(path).value_or("");
    const size_t from = 44;
    *samples = bytes.size() > from ? (bytes.size() - from) / 2 : 0;
    double sum = 0;
    for (size_t i = 0; i < *samples; ++i) {
        auto sample = std::int16_t(std::uint16_t(std::uint8_t(bytes[from + 2 * i])) |
                                   std::uint16_t(std::uint8_t(bytes[from + 2 * i + 1]) << 8));
        sum += double(sample) * sample;
    }
    return *samples ? std::sqrt(sum / double(*samples)) : 0;
}

// How many pixels differ, and whether the picture holds more than one colour.
inline size_t differingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i];
    return count;
}

inline bool blank(const std::vector<std::uint32_t>& pixels) {
    return pixels.empty() ||
           std::all_of(pixels.begin(), pixels.end(), [&](auto p) { return p == pixels[0]; });
}

// Waits for a "station: " line other than first; empty when none comes in seconds.
inline std::string waitForOtherStation(ClientProcess& client, const std::string& first, double seconds = 15) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        for (const auto& line : client.lines)
            if (line.rfind("station: ", 0) == 0 && line != first) return line;
        client.waitForLine("no such line", 0.2);
    }
    return {};
}

// The last "station: " line, and how many there were.
inline std::pair<std::string, size_t> lastStation(const ClientProcess& client) {
    std::pair<std::string, size_t> last{"", 0};
    for (const auto& line : client.lines)
        if (line.rfind("station: ", 0) == 0) last = {line, last.second + 1};
    return last;
}

// Waits for "stream: Playing" after the last line equal to after.
inline bool waitForPlayingAfter(ClientProcess& client, const std::string& after, double seconds = 20) {
    size_t from = 0;
    for (size_t i = 0; i < client.lines.size(); ++i)
        if (client.lines[i] == after) from = i;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        for (size_t j = from; j < client.lines.size(); ++j)
            if (client.lines[j].rfind("stream: Playing", 0) == 0) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        client.waitForLine("no such line", 0.2);
    }
}

// Everything the client printed, for a failure's trace.
inline std::string transcript(const ClientProcess& client) {
    std::string text;
    for (const auto& line : client.lines)
        text += line + "\n";
    return text;
}

// What both screens' window tests start with: the first station playing, the screenshot written at
// the window's size, and the window's pixels once the first timeline has had a moment to arrive. The
// station is empty when something failed (reported here).
struct FirstFrame {
    std::string station;
    std::vector<std::uint32_t> pixels;
};

inline FirstFrame waitForFirstFrame(ClientProcess& client, const std::string& display,
                                    const std::string& title, const std::string& shot, int width,
                                    int height) {
    FirstFrame frame;
    if (!client.waitForLine("station: ", 30)) {
        ADD_FAILURE() << "no station line";
        return frame;
    }
    const std::string station = client.lines.back();
    if (!client.waitForLine("stream: Playing", 30)) {
        ADD_FAILURE() << "the first station never played";
        return frame;
    }
    // The log line goes to standard error: watch for the file (renamed into place once written).
    for (int i = 0; i < 100 && access(shot.c_str(), F_OK) != 0; ++i)
        client.waitForLine("no such line", 0.2);
    ui::ImagePtr image = ui::Image::fromFile(shot);
    if (!image) {
        ADD_FAILURE() << "no screenshot at " << shot;
        return frame;
    }
    EXPECT_EQ(image->size(), ui::Size(width, height));
    client.waitForLine("no such line", 3);
    frame.pixels = grabWindowNamed(display, title);
    if (frame.pixels.size() != size_t(width) * size_t(height) || blank(frame.pixels)) {
        ADD_FAILURE() << "the window's pixels could not be read, or hold one colour";
        return frame;
    }
    frame.station = station;
    return frame;
}

// The channel pick both tests make: a click that opens the screen's channel list, a click on
// another channel, that channel playing, and the window's pixels (answered) changed by a tenth at
// least. Empty when something failed (reported here).
inline std::vector<std::uint32_t> pickAnotherChannel(ClientProcess& client, const std::string& display,
                                                     const std::string& title, const FirstFrame& first,
                                                     std::pair<int, int> opener, std::pair<int, int> channel,
                                                     double openSeconds) {
    if (!clickWindowNamed(display, title, opener.first, opener.second)) {
        ADD_FAILURE() << "no click on the channel list's opener";
        return {};
    }
    client.waitForLine("no such line", openSeconds);
    if (!clickWindowNamed(display, title, channel.first, channel.second)) {
        ADD_FAILURE() << "no click on the other channel";
        return {};
    }
    const std::string secondStation = waitForOtherStation(client, first.station);
    if (secondStation.empty() || !waitForPlayingAfter(client, secondStation)) {
        ADD_FAILURE() << "the pick did not change the station, or the new one never played";
        return {};
    }
    client.waitForLine("no such line", 4);
    std::vector<std::uint32_t> after = grabWindowNamed(display, title);
    EXPECT_FALSE(blank(after));
    EXPECT_GT(differingPixels(first.pixels, after), first.pixels.size() / 10)
        << "the screen did not follow the pick";
    return after;
}

// How both end: closing the window ends the process cleanly, the other channel's stream was asked
// for, and its sound is what the WAV file holds at the end (each stream player opens it afresh).
template <class Server>
void expectCleanCloseWithTheNewStream(ClientProcess& client, const std::string& display,
                                      const std::string& title, Server& server, const std::string& wav) {
    ASSERT_TRUE(closeWindowNamed(display, title));
    EXPECT_EQ(client.wait(15), 0);
    SCOPED_TRACE(transcript(client));
    ASSERT_FALSE(client.lines.empty());
    EXPECT_EQ(client.lines.back(), "skora-radio: stopped");
    bool asked = false;
    for (const auto& request : server.requests())
        asked = asked || (request.path.rfind("/live/", 0) == 0 &&
                          request.path.find("skora-radio") == std::string::npos);
    EXPECT_TRUE(asked) << "no request for the second channel's stream";
    size_t samples = 0;
    const double level = wavLevel(wav, &samples);
    EXPECT_GT(samples, 44100u * 2 * 2) << "at least two seconds of the new stream";
    EXPECT_GT(level, 300.0) << "the new stream is not silence";
}

} // namespace windowtest
