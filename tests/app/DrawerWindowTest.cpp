// skora-radio in a window on an X server of the test's own, against the demo broadcaster: the
// drawer screen plays the first channel, a click on a drawer row plays another one (its sound
// reaches the WAV file) and changes what the window shows, and closing the window ends the process
// cleanly (the stream stopped and its thread joined before "stopped" is printed).

#include "PrivateDisplay.hpp"
#include "TempFolder.hpp"
#include "XWindows.hpp"
#include "demo/DemoServer.hpp"
#include "platform/Folders.hpp"
#include "ui/Image.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The client's standard output, read line by line as it comes.
class ClientProcess {
public:
    explicit ClientProcess(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            std::vector<char*> argv{const_cast<char*>(SKORA_RADIO)};
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(SKORA_RADIO, argv.data());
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
double wavLevel(const std::string& path, size_t* samples) {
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
size_t differingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i];
    return count;
}

bool blank(const std::vector<std::uint32_t>& pixels) {
    return pixels.empty() ||
           std::all_of(pixels.begin(), pixels.end(), [&](auto p) { return p == pixels[0]; });
}

TEST(DrawerWindow, AClickOnADrawerRowPlaysAnotherChannelAndClosingEndsCleanly) {
    testsupport::PrivateDisplay privateDisplay;
    if (!privateDisplay.ok()) GTEST_SKIP() << "no X server could start: " << privateDisplay.error();
    demo::DemoServer server(demo::DemoConfig{});
    ASSERT_TRUE(server.start(0));
    testsupport::TempFolder folder;
    std::string shot = folder.path() + "/window.png";
    std::string wav = folder.path() + "/out.wav";
    const std::string title = "Skora radio";

    ClientProcess client({"--host", server.baseUrl(), "--audio-out", wav, "--app-dir", folder.path() + "/app",
                          "--screenshot", shot, "--after", "3"});
    ASSERT_TRUE(client.waitForLine("station: ", 30));
    const std::string firstStation = client.lines.back();
    ASSERT_TRUE(client.waitForLine("stream: Playing", 30));
    // The log line goes to standard error: watch for the file (renamed into place once written).
    for (int i = 0; i < 100 && access(shot.c_str(), F_OK) != 0; ++i)
        client.waitForLine("no such line", 0.2);
    ui::ImagePtr image = ui::Image::fromFile(shot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), ui::Size(320, 568));
    // The first timeline arrives with the first on-air update; give it a moment on a busy machine.
    client.waitForLine("no such line", 3);
    std::vector<std::uint32_t> before = windowtest::grabWindowNamed(privateDisplay.name(), title);
    ASSERT_EQ(before.size(), 320u * 568u);
    EXPECT_FALSE(blank(before));

    // The logo opens the drawer; the second row (below the 20-point band and one 87-point row) picks.
    ASSERT_TRUE(windowtest::clickWindowNamed(privateDisplay.name(), title, 160, 41));
    client.waitForLine("no such line", 0.5);
    ASSERT_TRUE(windowtest::clickWindowNamed(privateDisplay.name(), title, 92, 151));
    ASSERT_TRUE(client.waitForLine("station: ", 15));
    std::string secondStation;
    for (const auto& line : client.lines)
        if (line.rfind("station: ", 0) == 0 && line != firstStation) secondStation = line;
    ASSERT_FALSE(secondStation.empty()) << "the pick did not change the station";
    size_t playing = 0;
    for (size_t i = 0; i < client.lines.size(); ++i)
        if (client.lines[i] == secondStation) playing = i;
    bool playsAgain = false;
    for (int i = 0; i < 100 && !playsAgain; ++i) {
        for (size_t j = playing; j < client.lines.size(); ++j)
            playsAgain = playsAgain || client.lines[j].rfind("stream: Playing", 0) == 0;
        if (!playsAgain) client.waitForLine("no such line", 0.2);
    }
    ASSERT_TRUE(playsAgain);
    client.waitForLine("no such line", 4);
    std::vector<std::uint32_t> after = windowtest::grabWindowNamed(privateDisplay.name(), title);
    EXPECT_FALSE(blank(after));
    EXPECT_GT(differingPixels(before, after), before.size() / 10) << "the screen did not follow the pick";

    ASSERT_TRUE(windowtest::closeWindowNamed(privateDisplay.name(), title));
    EXPECT_EQ(client.wait(15), 0);
    std::string transcript;
    for (const auto& line : client.lines)
        transcript += line + "\n";
    SCOPED_TRACE(transcript);
    ASSERT_FALSE(client.lines.empty());
    EXPECT_EQ(client.lines.back(), "skora-radio: stopped");

    // The new channel's stream was asked for, and sound went on reaching the file after the pick.
    const std::string slug = secondStation.substr(std::string("station: ").size());
    bool asked = false;
    for (const auto& request : server.requests())
        asked = asked || (request.path.rfind("/live/", 0) == 0 && request.path != "/live/skora-radio.aac" &&
                          request.path.find("skora-radio") == std::string::npos);
    EXPECT_TRUE(asked) << "no request for " << slug << "'s stream";
    // Each stream player opens the file afresh, so what it holds at the end is the new stream's.
    size_t samples = 0;
    double level = wavLevel(wav, &samples);
    EXPECT_GT(samples, 44100u * 2 * 2) << "at least two seconds of the new stream";
    EXPECT_GT(level, 300.0) << "the new stream is not silence";
    server.stop();
}

} // namespace
