/*
 * Plays a StreamScript to test clients over loopback TCP. An acceptor thread polls the listening
 * socket and starts one thread per connection. Each connection thread reads a single request head,
 * records it, then sends the script's status line, headers and body in pieces, optionally with a
 * fast burst, a byte rate, a one-time stall or an early close. All shared state sits under one
 * mutex, except the atomic sent-byte count. stop() sets the stopped flag and wakes every pause, so
 * each loop and sleep returns promptly before its thread is joined.
 */
#include "StreamServer.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace streamtest {
namespace {

// kPiece caps each send of the body. kMaxRequest caps the request head; if no blank line arrives
// within it, the request is parsed from what was read.
constexpr std::size_t kPiece = 4096;
constexpr std::size_t kMaxRequest = 16 * 1024;

// Only differences between two of these values are used, so the clock's epoch does not matter.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Matches names case-insensitively and returns the first match. A missing header and an empty
// value both give an empty string; headerCount tells them apart.
std::string SeenRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return {};
}

std::size_t SeenRequest::headerCount(const std::string& name) const {
    return std::size_t(std::count_if(headers.begin(), headers.end(), [&](const auto& h) {
        return strcasecmp(h.first.c_str(), name.c_str()) == 0;
    }));
}

// connections is guarded by mutex and emptied by stop(). listener stays -1 until the constructor
// opens the socket.
struct StreamServer::Impl {
    StreamScript script;
    int listener = -1;
    int port = 0;
    std::thread acceptor;
    std::vector<std::thread> connections;
    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    std::vector<SeenRequest> seen;
    // Atomic because bytesSent() reads it without taking the mutex while connection threads add to
    // it.
    std::atomic<std::size_t> sent{0};
    // Parallel to sentOffsets below: index i of each vector describes the same piece.
    std::vector<double> sentTimes; // (offset, time) of each piece of the first connection
    std::vector<std::size_t> sentOffsets;
    // Only the first connection whose request is read records piece times, so timeWhenSent
    // describes that connection alone.
    bool firstConnection = true;

    // Sleeps up to seconds; false when the server stops.
    bool pause(double seconds) {
        std::unique_lock lock(mutex);
        // wait_for with a predicate returns true once stopped is set, so negating it gives true
        // for a full sleep and false for an early stop.
        return !stopping.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopped; });
    }
    bool isStopped() {
        std::lock_guard lock(mutex);
        return stopped;
    }

    // The 50 ms poll timeout lets the loop see stop() within about 50 ms even when nobody
    // connects. Each connection thread closes its own socket after serve returns.
    void acceptLoop() {
        while (!isStopped()) {
            pollfd p{listener, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            int client = accept(listener, nullptr, nullptr);
            if (client < 0) continue;
            std::lock_guard lock(mutex);
            connections.emplace_back([this, client] {
                serve(client);
                ::close(client);
            });
        }
    }

    // Returns false when the server stops or the peer closes or fails before the head ends. For
    // example, "GET /p?a=1 HTTP/1.1" gives path "/p" and query "a=1".
    bool readRequest(int client) {
        std::string text;
        char buffer[1024];
        while (text.find("\r\n\r\n") == std::string::npos && text.size() < kMaxRequest) {
            pollfd p{client, POLLIN, 0};
            if (isStopped()) return false;
            if (poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            text.append(buffer, std::size_t(n));
        }
        SeenRequest request;
        std::size_t lineEnd = text.find("\r\n");
        request.requestLine = text.substr(0, lineEnd);
        std::size_t first = request.requestLine.find(' ');
        std::size_t last = request.requestLine.rfind(' ');
        // The target lies between the first and last spaces. A line with fewer than two spaces has
        // first equal to last, which gives an empty target.
        std::string target = first != last ? request.requestLine.substr(first + 1, last - first - 1) : "";
        std::size_t question = target.find('?');
        request.path = target.substr(0, question);
        if (question != std::string::npos) request.query = target.substr(question + 1);
        std::size_t at = lineEnd + 2;
        while (at < text.size()) {
            std::size_t end = text.find("\r\n", at);
            // Parsing stops at the blank line that ends the head. Lines without a colon are
            // skipped, and leading spaces are trimmed from values.
            if (end == std::string::npos || end == at) break;
            std::string line = text.substr(at, end - at);
            std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                request.headers.emplace_back(line.substr(0, colon), value);
            }
            at = end + 2;
        }
        std::lock_guard lock(mutex);
        seen.push_back(std::move(request));
        return true;
    }

    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE.
    // The poll timeout keeps stop() noticeable while the peer is not reading.
    bool sendAll(int client, const std::uint8_t* data, std::size_t size) {
        while (size > 0) {
            pollfd p{client, POLLOUT, 0};
            if (isStopped()) return false;
            if (poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::send(client, data, size, MSG_NOSIGNAL);
            if (n <= 0) return false;
            data += n;
            size -= std::size_t(n);
        }
        return true;
    }

    // The status line and headers are sent exactly as scripted, plus Content-Length only when
    // contentLength is set. The body ends early at closeAfter when that is smaller than its size.
    void serve(int client) {
        if (!readRequest(client)) return;
        bool recordTimes = false;
        {
            std::lock_guard lock(mutex);
            recordTimes = firstConnection;
            firstConnection = false;
        }
        std::string head = script.statusLine + "\r\n";
        for (const auto& [name, value] : script.headers)
            head += name + ": " + value + "\r\n";
        if (script.contentLength) head += "Content-Length: " + std::to_string(script.body.size()) + "\r\n";
        head += "\r\n";
        if (!sendAll(client, reinterpret_cast<const std::uint8_t*>(head.data()), head.size())) return;
        std::size_t end = std::min(script.body.size(), script.closeAfter);
        std::size_t offset = 0;
        double paceStart = 0;
        bool stalled = false;
        while (offset < end) {
            if (!stalled && offset >= script.stallAt) {
                stalled = true;
                // The stall happens once. Clearing paceStart makes pacing restart from the moment
                // the stall ends, so no catch-up burst follows it.
                if (!pause(script.stallSeconds)) return;
                paceStart = 0;
            }
            std::size_t limit = end;
            // Before the stall, pieces are cut so that one ends exactly at stallAt.
            if (!stalled && script.stallAt > offset) limit = std::min(limit, script.stallAt);
            std::size_t n = std::min(kPiece, limit - offset);
            if (offset >= script.burst && script.bytesPerSecond > 0) {
                double now = steadySeconds();
                // The piece at offset is due (offset - burst) / rate seconds after paceStart. On
                // the first paced piece, paceStart is chosen so that piece is due now. With burst
                // 8000 and a rate of 24000, the piece at offset 12096 is due 4096/24000, about
                // 0.17 s, after the one at 8000.
                if (paceStart == 0) paceStart = now - double(offset - script.burst) / script.bytesPerSecond;
                double due = paceStart + double(offset - script.burst) / script.bytesPerSecond;
                if (due > now && !pause(due - now)) return;
            } else if (offset < script.burst && script.burst < offset + n) {
                // With a burst of 8000, the piece at offset 4096 shrinks from 4096 to 3904 bytes,
                // so pacing starts exactly at the burst's end.
                n = script.burst - offset; // the burst ends exactly
            }
            if (!sendAll(client, script.body.data() + offset, n)) return;
            offset += n;
            // Counts body bytes only; the head is not included.
            sent += n;
            if (recordTimes) {
                std::lock_guard lock(mutex);
                sentOffsets.push_back(offset);
                sentTimes.push_back(steadySeconds());
            }
        }
        ::shutdown(client, SHUT_WR);
        // Let the client read the end before the socket goes.
        pause(0.2);
    }
};

// Binding to port 0 lets the kernel choose a free port, which getsockname then reports. The
// acceptor starts last, once the port and listener are set.
StreamServer::StreamServer(StreamScript script)
    : impl_(std::make_unique<Impl>()) {
    impl_->script = std::move(script);
    impl_->listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(impl_->listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(impl_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(impl_->listener, 16);
    socklen_t length = sizeof address;
    getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&address), &length);
    impl_->port = ntohs(address.sin_port);
    impl_->acceptor = std::thread([this] { impl_->acceptLoop(); });
}

StreamServer::~StreamServer() {
    stop();
}

// A second call returns at once because of the stopped flag. The acceptor is joined first so that
// no thread is added after the swap. Connection threads are joined outside the lock because they
// take the mutex themselves.
void StreamServer::stop() {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->stopped) return;
        impl_->stopped = true;
    }
    impl_->stopping.notify_all();
    if (impl_->acceptor.joinable()) impl_->acceptor.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(impl_->mutex);
        connections.swap(impl_->connections);
    }
    for (auto& t : connections)
        t.join();
    ::close(impl_->listener);
}

int StreamServer::port() const {
    return impl_->port;
}

std::string StreamServer::url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + pathAndQuery;
}

std::vector<SeenRequest> StreamServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->seen;
}

std::size_t StreamServer::bytesSent() const {
    return impl_->sent;
}

// Returns the time of the first recorded piece whose end offset reaches n, or 0 if none does. For
// example, with pieces ending at 4096 and 8000, n = 5000 gives the time of the 8000 piece.
double StreamServer::timeWhenSent(std::size_t n) const {
    std::lock_guard lock(impl_->mutex);
    for (std::size_t i = 0; i < impl_->sentOffsets.size(); ++i)
        if (impl_->sentOffsets[i] >= n) return impl_->sentTimes[i];
    return 0;
}

} // namespace streamtest
