#pragma once
// In-process HTTP or HTTPS server on 127.0.0.1 (an ephemeral port) for service tests. Each route
// (an exact path, for GET, POST and PUT alike) is scripted: status, headers, body, a delay, a body cut off
// mid-way, a redirect, a hang (until the path is scripted anew). Every request is logged as the server saw
// it. Stopping never waits longer than a moment: delays and hangs end when the server stops.
//
//   testsupport::TestServer server;
//   server.route("/services/x", {.body = "[]", .contentType = "application/json"});
//   client.get({.url = server.url("/services/x?a=1")}, ...);
//   EXPECT_EQ(server.requests().at(0).query, "a=1");

#include "TestCertificate.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

struct TestRoute {
    int status = 200;
    std::string body{};
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers{};
    double delay = 0; // seconds before the answer
    // Announces the whole body's length, sends only this many bytes and closes the connection.
    std::optional<size_t> cutAfter{};
    bool chunked = false; // no Content-Length: the body goes in chunks
    // A body without end, as far as the client knows: `body` again and again in chunks until this many
    // bytes have gone or the client closes the connection (sent() counts them).
    size_t repeatUpTo = 0;
    std::string redirectTo{}; // a Location; the status becomes 302 unless a 3xx is given
    // Answers nothing until the path is scripted anew without a hang (then answers that), or until the
    // server stops (HangLimit at most).
    bool hang = false;
};

struct LoggedRequest {
    std::string method;
    std::string path;  // as sent, still escaped
    std::string query; // raw, without '?'
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body; // of a POST or PUT

    // The first header of that name (case-insensitive); empty when absent.
    std::string header(std::string_view name) const;
};

class TestServer {
public:
    static constexpr double HangLimit = 20; // seconds

    TestServer();                                            // HTTP
    explicit TestServer(const TestCertificate& certificate); // HTTPS
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Sets (or replaces) the script of an exact path. Unscripted paths answer 404.
    void route(const std::string& path, TestRoute route);

    int port() const;
    // "http://127.0.0.1:<port>" (https for a TLS server), with pathAndQuery appended.
    std::string url(std::string_view pathAndQuery = "") const;

    std::vector<LoggedRequest> requests() const;
    size_t hits(std::string_view path) const;
    // Answers to that path written out in full.
    size_t answered(std::string_view path) const;
    // Body bytes handed to the connections of a repeatUpTo path (the socket's buffers included).
    size_t sent(std::string_view path) const;
    void clearLog();

    // Ends delays and hangs, closes the socket and joins the server thread. The destructor calls it.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace testsupport
