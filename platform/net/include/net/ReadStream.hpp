#pragma once
// An HTTP GET whose response body is read in small pieces by one consumer thread, as a live audio
// stream is. The transfer runs on the shared curl worker; its events (bytes available, error, end)
// are handed to the consumer through a delivery function that runs them on the consumer's thread.
//
// HTTP/1.1 only, http and https only (redirects too, at most kMaxRedirects), TLS verified, proxies
// from the environment (http_proxy, https_proxy, no_proxy), and "ICY 200 OK" read as a status line.
// A final answer outside 2xx is an error: its body is never handed out.
//
// Back-pressure: bytes wait in the stream until read; above kHighWater the transfer is paused and it
// resumes once reads bring the backlog under kLowWater.

#include "net/HttpHeaders.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

class ReadStream {
public:
    enum class Event { HasBytesAvailable, ErrorOccurred, EndEncountered };
    enum class Status { NotOpen, Opening, Open, AtEnd, Error, Closed };
    // What made the stream fail, so that a log line can say it.
    enum class Failure { None, Connect, Tls, HttpStatus, Timeout, TooManyRedirects, Transfer };
    using Client = std::function<void(ReadStream* stream, Event event)>;
    // Runs a task on the consumer's thread (posts it to that thread's loop); any thread may call it.
    using Deliver = std::function<void(std::function<void()> task)>;

    // Enough for a few chunks of a 320 kbit/s stream while the player is blocked.
    static constexpr std::size_t kHighWater = 32 * 1024;
    static constexpr std::size_t kLowWater = 8 * 1024;
    static constexpr long kMaxRedirects = 8;

    // A GET for an http or https address; nullptr for any other.
    static std::shared_ptr<ReadStream> create(const std::string& url);
    ~ReadStream();
    ReadStream(const ReadStream&) = delete;
    ReadStream& operator=(const ReadStream&) = delete;

    // Before open(). A header with a line break or an empty name is refused (false).
    bool setHeader(std::string_view name, std::string_view value);
    bool setAutoRedirect(bool follow);
    // Events go to the client through deliver. Before open().
    void setClient(Client client, Deliver deliver);
    bool open();
    // Safe from any thread; no event is delivered after close() returns on the consumer's thread.
    void close();

    // Consumer's thread.
    bool hasBytesAvailable() const;
    // Up to max bytes: the count read; 0 when nothing is waiting (or at the end); -1 after an error.
    long read(std::uint8_t* buffer, std::size_t max);
    Status status() const;
    std::string errorText() const;
    Failure failure() const;
    // The final response: its status (0 before it arrived) and its header fields in order.
    long statusCode() const;
    HttpHeaders responseHeaders() const;
    bool headersComplete() const;
    std::string url() const;

private:
    struct Shared;
    class Download;
    explicit ReadStream(std::string url);
    static void schedule(Shared& shared);
    static void deliverEvent(const std::weak_ptr<Shared>& weak);

    std::shared_ptr<Shared> shared_;
};

} // namespace net
