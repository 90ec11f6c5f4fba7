// skora-radio in a window on an X server of the test's own, against the demo broadcaster: the
// window shows the channel list and plays, a screenshot is saved, and closing the window ends the
// process cleanly (the stream stopped and its thread joined before "stopped" is printed).

#include "PrivateDisplay.hpp"
#include "TempFolder.hpp"
#include "WindowClose.hpp"
#include "demo/DemoServer.hpp"
#include "ui/Image.hpp"

#include <chrono>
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

TEST(WindowClient, ShowsTheChannelsAndClosingTheWindowEndsTheProcessCleanly) {
    testsupport::PrivateDisplay privateDisplay;
    if (!privateDisplay.ok()) GTEST_SKIP() << "no X server could start: " << privateDisplay.error();
    demo::DemoServer server(demo::DemoConfig{});
    ASSERT_TRUE(server.start(0));
    testsupport::TempFolder folder;
    std::string shot = folder.path() + "/window.png";

    ClientProcess client({"--host", server.baseUrl(), "--audio-out", "null", "--app-dir",
                          folder.path() + "/app", "--screenshot", shot, "--after", "2"});
    ASSERT_TRUE(client.waitForLine("stream: Playing", 30));
    // The log line goes to standard error: watch for the file (renamed into place once written).
    for (int i = 0; i < 100 && access(shot.c_str(), F_OK) != 0; ++i)
        client.waitForLine("no such line", 0.2);
    ui::ImagePtr image = ui::Image::fromFile(shot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), ui::Size(320, 568));

    ASSERT_TRUE(windowtest::closeWindowNamed(privateDisplay.name(), "Skora radio"));

    EXPECT_EQ(client.wait(15), 0);
    std::string transcript;
    for (const auto& line : client.lines)
        transcript += line + "\n";
    SCOPED_TRACE(transcript);
    ASSERT_FALSE(client.lines.empty());
    EXPECT_EQ(client.lines.back(), "skora-radio: stopped");
    server.stop();
}

} // namespace
