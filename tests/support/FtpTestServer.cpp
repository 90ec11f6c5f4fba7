/*
 * Runs the FTP server script as a child process and controls it through pipes. The users, TLS and
 * store behaviour go to the script as JSON on its stdin. Its first stdout line is taken as the
 * server's URL, and stderr goes to a log file in the object's private folder. Each user's uploads
 * land in a home folder under that folder, which files, clearUploads and home read directly from
 * disk. stop, also run by the destructor, sends SIGTERM and reaps the child.
 */
#include "FtpTestServer.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

// Repeats after partial writes and retries on EINTR. It returns false on any other error or on a
// zero-byte write.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The first line of fd, waiting at most limitSeconds.
std::string readLine(int fd, int limitSeconds) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready <= 0) continue;
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0) break;
        if (c == '\n') return line;
        line += c;
    }
    return {};
}

} // namespace

FtpTestServer::FtpTestServer(FtpTestServerOptions options)
    : options_(std::move(options)) {
    nlohmann::json config;
    config["users"] = nlohmann::json::array();
    for (const auto& user : options_.users)
        config["users"].push_back(
            {{"name", user.name}, {"password", user.password}, {"home", home(user.name)}});
    if (options_.tls)
        config["tls"] = {{"certificate", options_.tls->certificateFile}, {"key", options_.tls->keyFile}};
    config["full"] = options_.full;
    config["stallStore"] = options_.stallStore;
    config["storeBytesPerSecond"] = options_.storeBytesPerSecond;

    // O_CLOEXEC keeps these pipe ends out of the child. The dup2 actions below give the child its
    // copies as fds 0 and 1, which do not keep that flag.
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return;
    }
    const std::string logPath = folder_.file("server.log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    // The child's stderr goes to a log file that log() reads back.
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string script = SKORA_FTP_SERVER_SCRIPT;
    char* argv[] = {const_cast<char*>(script.c_str()), nullptr};
    // posix_spawn reports failure through its return value, not errno.
    const int spawned = posix_spawn(&pid_, script.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (spawned != 0) {
        pid_ = -1;
        std::fprintf(stderr, "FtpTestServer: cannot start %s: %s\n", script.c_str(), std::strerror(spawned));
    } else {
        writeAll(input[1], config.dump());
    }
    ::close(input[1]);
    // A URL line that never comes within StartLimitSeconds leaves url_ empty, so running() is
    // false.
    if (pid_ > 0) url_ = readLine(output[0], StartLimitSeconds);
    ::close(output[0]);
    if (pid_ > 0 && url_.empty()) std::fprintf(stderr, "FtpTestServer did not start:\n%s\n", log().c_str());
}

FtpTestServer::~FtpTestServer() {
    stop();
}

// Safe to call twice: pid_ is -1 after the first call or a failed start.
void FtpTestServer::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

int FtpTestServer::port() const {
    const auto colon = url_.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(url_.c_str() + colon + 1);
}

std::string FtpTestServer::home(std::string_view user) const {
    return folder_.file("home-" + std::string(user));
}

// A missing home folder gives an empty list.
std::vector<std::string> FtpTestServer::files(std::string_view user) const {
    std::vector<std::string> names;
    DIR* dir = ::opendir(home(user).c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Removes only top-level entries of the configured users' homes, with each unlink's result
// ignored.
void FtpTestServer::clearUploads() const {
    for (const auto& user : options_.users)
        for (const auto& name : files(user.name))
            ::unlink((home(user.name) + "/" + name).c_str());
}

std::string FtpTestServer::log() const {
    std::ifstream in(folder_.file("server.log"));
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace testsupport
