// skora-demo-broadcaster as the demo script runs it: a child process that announces its address on
// its first line and ends cleanly on SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <httplib.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so that the child gets this process's environment.
extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

// Starts the broadcaster with its standard output going into a pipe, whose read end the parent
// keeps as out. If the pipe cannot be made, the Child keeps pid -1 and a null out.
Child spawnBroadcaster(const std::vector<std::string>& options) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // argv needs writable char*. The path is therefore copied into a static array, and the options
    // into args, whose buffers stay alive until posix_spawn returns.
    static char program[] = SKORA_DEMO_BROADCASTER;
    std::vector<std::string> args = options;
    std::vector<char*> argv = {program};
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Child child;
    if (posix_spawn(&child.pid, SKORA_DEMO_BROADCASTER, &actions, nullptr, argv.data(), environ) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end, so reading out meets end-of-file once the child has exited.
    close(fds[1]);
    child.out = fdopen(fds[0], "r");
    return child;
}

int stopAndWait(const Child& child, int signal) {
    kill(child.pid, signal);
    int status = 0;
    waitpid(child.pid, &status, 0);
    fclose(child.out);
    // Yields the exit code, or 128 plus the signal number when a signal ended the child. For
    // example, an uncaught SIGTERM (15 on Linux) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

TEST(DemoProcessTest, AnnouncesItsAddressFirstAndStopsCleanlyOnSignals) {
    for (int signal : {SIGINT, SIGTERM}) {
        // Port 0 lets the broadcaster take a free port, which it reports on its first output line.
        Child child = spawnBroadcaster({"--port", "0", "--minutes-per-element", "0.1"});
        ASSERT_GT(child.pid, 0);
        char line[256] = {};
        ASSERT_TRUE(fgets(line, sizeof line, child.out));
        int port = 0;
        char end[4] = {};
        ASSERT_EQ(std::sscanf(line, "http://127.0.0.1:%d%3s", &port, end), 2) << line;
        EXPECT_STREQ(end, "/");
        httplib::Client client("127.0.0.1", port);
        auto res =
            client.Get("/services/MetaContent.asmx/Stations?apiKey=demo-catalogue-key&detailLevel=Extended");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(stopAndWait(child, signal), 0);
    }
}

TEST(DemoProcessTest, RefusesAnUnusableCommandLine) {
    // "fast" is no number, so the child must exit by itself with status 2, without any signal.
    Child child = spawnBroadcaster({"--minutes-per-element", "fast"});
    ASSERT_GT(child.pid, 0);
    int status = 0;
    waitpid(child.pid, &status, 0);
    fclose(child.out);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}
