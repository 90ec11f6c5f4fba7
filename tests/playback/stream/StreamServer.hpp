#pragma once
// A loopback server that sends an audio stream as Internet radio servers do: a status line (HTTP or
// "ICY 200 OK"), a burst, then a paced rate, with an optional stall and an early close. Every
// connection gets the same script. Listens on 127.0.0.1 only; stop() ends every connection at once.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace streamtest {

struct StreamScript {
    std::string statusLine = "HTTP/1.0 200 OK";
    std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", "audio/mpeg"}};
    std::vector<std::uint8_t> body{};
    bool contentLength = false;
    std::size_t burst = std::numeric_limits<std::size_t>::max();   // bytes sent at once
    double bytesPerSecond = 0;                                     // after the burst; 0: unpaced
    std::size_t stallAt = std::numeric_limits<std::size_t>::max(); // one pause at this offset
    double stallSeconds = 0;
    std::size_t closeAfter = std::numeric_limits<std::size_t>::max(); // closes early
};

struct SeenRequest {
    std::string requestLine;
    std::string path;
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string header(const std::string& name) const;
    std::size_t headerCount(const std::string& name) const;
};

class StreamServer {
public:
    explicit StreamServer(StreamScript script);
    ~StreamServer();
    StreamServer(const StreamServer&) = delete;
    StreamServer& operator=(const StreamServer&) = delete;

    int port() const;
    std::string url(const std::string& pathAndQuery) const;
    std::vector<SeenRequest> requests() const;
    std::size_t bytesSent() const;
    // The time (steady clock, seconds) when the last byte of the first n body bytes was sent.
    double timeWhenSent(std::size_t n) const;
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace streamtest
