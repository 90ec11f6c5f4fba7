#pragma once
// A real FTP server (pyftpdlib, through scripts/ftp-server) on 127.0.0.1 and a free port, with a
// home folder per user under a private temporary folder. Start one per test suite; the process
// ends with the object.
//
//   static testsupport::FtpTestServer* server = new testsupport::FtpTestServer({});
//   net::FtpLogin login{server->url(), "listener", "test-password"};
//   EXPECT_EQ(server->files("listener"), std::vector<std::string>{"a.m4a"});

#include "TempFolder.hpp"
#include "TestCertificate.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace testsupport {

struct FtpTestUser {
    std::string name;
    std::string password;
};

struct FtpTestServerOptions {
    std::vector<FtpTestUser> users{{"listener", "test-password"}};
    std::optional<TestCertificate> tls{}; // offers AUTH TLS with this certificate
    bool full = false;                    // every STOR is refused with 552
    bool stallStore = false;              // STOR is never answered
    std::size_t storeBytesPerSecond = 0;  // uploads are read no faster than this (0: at once)
};

class FtpTestServer {
public:
    // The interpreter's start is slow on a loaded machine; this only bounds a broken one.
    static constexpr int StartLimitSeconds = 60;

    explicit FtpTestServer(FtpTestServerOptions options = {});
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    bool running() const { return pid_ > 0 && !url_.empty(); }
    // "ftp://127.0.0.1:<port>"; empty when the server did not start.
    const std::string& url() const { return url_; }
    int port() const;
    // Where the user's uploads land.
    std::string home(std::string_view user) const;
    // The names of the files in the user's home folder, sorted.
    std::vector<std::string> files(std::string_view user) const;
    // Removes every file in every home folder.
    void clearUploads() const;
    // What the server wrote to its log so far.
    std::string log() const;
    void stop();

private:
    TempFolder folder_;
    FtpTestServerOptions options_;
    pid_t pid_ = -1;
    std::string url_;
};

} // namespace testsupport
