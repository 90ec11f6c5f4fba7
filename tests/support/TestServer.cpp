/*
 * An HTTP or HTTPS server on a free loopback port, run by cpp-httplib on its own thread, that
 * answers each GET, POST or PUT with the TestRoute scripted for its path (query stripped). All
 * state the handlers share (routes, request log, answer and byte counts, the stopping flag) sits
 * in Impl under one mutex, and the condition variable wakes handlers that hang or delay when a
 * route changes or the server stops. Requests are logged as they arrive, answers are counted when
 * written, and stop is idempotent and also runs from the destructor.
 */
#include "TestServer.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <httplib.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <thread>

namespace testsupport {

namespace {

// Enough threads for two clients with eight connections each beside a few hanging requests (a
// kept-alive connection holds its thread).
constexpr size_t ServerThreads = 32;
// The chunk size for chunked routes; repeated routes send up to 64 of these at once.
constexpr size_t ChunkBytes = 1024;

// The server keeps an idle kept-alive connection open for its keep-alive time, and stopping waits
// for it. Shutting down this process's sockets that are bound to the server's port ends those waits
// at once (client sockets in the process are bound to other ports).
void shutDownServerSockets(int port) {
    // Walks this process's open descriptors; "." and ".." parse as 0 and are skipped by the check
    // below.
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) return;
    while (dirent* entry = ::readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2 || fd == ::dirfd(folder)) continue;
        sockaddr_in address{};
        socklen_t length = sizeof address;
        // Descriptors that are not sockets fail getsockname and are skipped.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) continue;
        // The listening socket and every connection it accepted have the server's port as their
        // local port.
        if (address.sin_family == AF_INET && ntohs(address.sin_port) == port) ::shutdown(fd, SHUT_RDWR);
    }
    ::closedir(folder);
}

} // namespace

std::string LoggedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
    return {};
}

// Shared between the public methods and the handlers running on the server's pool threads; every
// container below is guarded by mutex.
struct TestServer::Impl {
    std::unique_ptr<httplib::Server> server;
    std::string scheme;
    int port = 0;
    std::thread thread;

    mutable std::mutex mutex;
    // Notified on stop and on each route change; hanging and delayed handlers wait on it.
    std::condition_variable stopped;
    bool stopping = false;
    std::map<std::string, TestRoute> routes;
    std::vector<LoggedRequest> log;
    // The std::less<> comparator lets answered and sent look paths up by string_view without
    // building a string.
    std::map<std::string, size_t, std::less<>> answers;
    // Bytes written per path, counted only for routes that repeat their body.
    std::map<std::string, size_t, std::less<>> sentBytes;

    void start();
    void handle(const httplib::Request& request, httplib::Response& response);
    // Waits up to seconds; false when the server is stopping.
    bool wait(double seconds) {
        std::unique_lock lock(mutex);
        // The wait ends early, and returns false, only when stopping becomes true.
        return !stopped.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping; });
    }
};

TestServer::TestServer()
    : impl_(std::make_unique<Impl>()) {
    impl_->scheme = "http";
    impl_->server = std::make_unique<httplib::Server>();
    impl_->start();
}

TestServer::TestServer(const TestCertificate& certificate)
    : impl_(std::make_unique<Impl>()) {
    impl_->scheme = "https";
    impl_->server = std::make_unique<httplib::SSLServer>(certificate.certificateFile.c_str(),
                                                         certificate.keyFile.c_str());
    // An unreadable certificate or key leaves the server invalid, and the test cannot go on
    // without it.
    if (!impl_->server->is_valid()) {
        std::fprintf(stderr, "TestServer: cannot load %s\n", certificate.certificateFile.c_str());
        std::abort();
    }
    impl_->start();
}

TestServer::~TestServer() {
    stop();
}

void TestServer::Impl::start() {
    // The pool size bounds how many connections are served at once, since a kept-alive connection
    // holds its thread.
    server->new_task_queue = [] { return new httplib::ThreadPool(ServerThreads); };
    // Headers and body go out in separate writes; without this, Nagle holds the body for the
    // client's delayed acknowledgement (40 ms a request).
    server->set_tcp_nodelay(true);
    // A high count means a client's kept-alive connection is not closed after a fixed number of
    // requests; the idle timeout of 2 seconds bounds how long stop waits on one.
    server->set_keep_alive_max_count(100000);
    server->set_keep_alive_timeout(2);
    server->set_read_timeout(5);
    server->set_write_timeout(5);
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    // The server reports a request once its answer has been written.
    server->set_logger([this](const httplib::Request& request, const httplib::Response&) {
        std::lock_guard lock(mutex);
        // Counted by path without the query, the same key that hits and answered use.
        ++answers[request.target.substr(0, request.target.find('?'))];
    });
    // The ".*" pattern sends every path of these methods to handle, which looks up the route
    // itself.
    server->Get(".*", handler);
    server->Post(".*", handler);
    server->Put(".*", handler);
    // Binding to port 0 picks a free port; a failure aborts because the test cannot go on.
    port = server->bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "TestServer: cannot bind 127.0.0.1\n");
        std::abort();
    }
    thread = std::thread([this] { server->listen_after_bind(); });
    // Waits until the listen loop runs, so a request made right after construction is answered.
    while (!server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TestServer::stop() {
    {
        std::lock_guard lock(impl_->mutex);
        // A second stop, including the destructor's after an explicit stop, returns here.
        if (impl_->stopping) return;
        impl_->stopping = true;
    }
    // Wakes handlers that hang or delay so they answer 503 and free their threads before the join.
    impl_->stopped.notify_all();
    impl_->server->stop();
    // Ends the waits on idle kept-alive connections at once.
    shutDownServerSockets(impl_->port);
    if (impl_->thread.joinable()) impl_->thread.join();
}

void TestServer::route(const std::string& path, TestRoute route) {
    {
        std::lock_guard lock(impl_->mutex);
        // Replaces any earlier script for the path; a request whose route copy was already taken
        // keeps using that copy.
        impl_->routes[path] = std::move(route);
    }
    impl_->stopped.notify_all(); // a hang on this path may end now
}

int TestServer::port() const {
    return impl_->port;
}

std::string TestServer::url(std::string_view pathAndQuery) const {
    return impl_->scheme + "://127.0.0.1:" + std::to_string(impl_->port) + std::string(pathAndQuery);
}

std::vector<LoggedRequest> TestServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->log;
}

// Counts logged requests (so clearLog resets it), including ones that got a 404 or are still
// hanging.
size_t TestServer::hits(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    size_t count = 0;
    for (const auto& request : impl_->log)
        if (request.path == path) ++count;
    return count;
}

// Counts answers written since start; clearLog does not reset this count.
size_t TestServer::answered(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    auto found = impl_->answers.find(path);
    return found == impl_->answers.end() ? 0 : found->second;
}

size_t TestServer::sent(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    auto found = impl_->sentBytes.find(path);
    return found == impl_->sentBytes.end() ? 0 : found->second;
}

void TestServer::clearLog() {
    std::lock_guard lock(impl_->mutex);
    impl_->log.clear();
}

void TestServer::Impl::handle(const httplib::Request& request, httplib::Response& response) {
    LoggedRequest entry;
    entry.method = request.method;
    const size_t mark = request.target.find('?');
    entry.path = request.target.substr(0, mark);
    // For "/a?x=1" path is "/a" and query is "x=1"; without a "?" the query stays empty.
    if (mark != std::string::npos) entry.query = request.target.substr(mark + 1);
    for (const auto& [name, value] : request.headers)
        entry.headers.emplace_back(name, value);
    entry.body = request.body;

    std::optional<TestRoute> found;
    {
        std::lock_guard lock(mutex);
        // Logged before any answer, so a request that hangs already shows in requests() and
        // hits().
        log.push_back(entry);
        // The route is copied under the lock, so a route() call while this request runs does not
        // change it halfway.
        if (auto it = routes.find(entry.path); it != routes.end()) found = it->second;
    }
    if (!found) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
    }
    if (found->hang) {
        // The request is answered by whatever the test scripts for its path next, or not at all.
        std::unique_lock lock(mutex);
        // The request stays open until the test replaces the route with one that does not hang,
        // the server stops, or HangLimit passes; routes.at finds the path because entries are
        // replaced but not removed.
        const auto released = [&] { return stopping || !routes.at(entry.path).hang; };
        // A timeout and a stop both answer 503.
        if (!stopped.wait_for(lock, std::chrono::duration<double>(HangLimit), released) || stopping) {
            response.status = 503;
            return;
        }
        // Serves the route that released the hang.
        found = routes.at(entry.path);
    }
    const TestRoute& route = *found;
    // wait returns false only on stop, and the request then gets a 503 instead of the delayed
    // answer.
    if (route.delay > 0 && !wait(route.delay)) {
        response.status = 503;
        return;
    }
    response.status = route.status;
    for (const auto& [name, value] : route.headers)
        response.set_header(name, value);
    if (!route.redirectTo.empty()) {
        // A redirect keeps a scripted 3xx status and otherwise uses 302; it sends no body.
        if (route.status < 300 || route.status > 399) response.status = 302;
        response.set_header("Location", route.redirectTo);
        return;
    }
    if (route.cutAfter) {
        const std::string body = route.body;
        // Content-Length announces the full body while only cut bytes go out: a body of 1000 with
        // cutAfter 300 sends 300 bytes and then drops the connection, so the client sees a short
        // body.
        const size_t cut = std::min(*route.cutAfter, body.size());
        response.set_content_provider(body.size(), route.contentType,
                                      [body, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                                          if (offset >= cut) return false; // drops the connection
                                          sink.write(body.data() + offset, std::min(length, cut - offset));
                                          return true;
                                      });
        return;
    }
    // The body repeats end to end up to repeatUpTo bytes; an empty body is excluded because it
    // would make the modulo below divide by zero.
    if (route.repeatUpTo > 0 && !route.body.empty()) {
        const std::string body = route.body;
        const size_t limit = route.repeatUpTo;
        const std::string path = entry.path;
        response.set_chunked_content_provider(
            route.contentType, [this, body, limit, path](size_t offset, httplib::DataSink& sink) {
                if (offset >= limit) {
                    sink.done();
                    return true;
                }
                const size_t at = offset % body.size();
                // A chunk never passes the end of a body copy or the limit: a 10-byte body with
                // limit 25 goes out as 10, 10 and 5 bytes.
                const size_t length = std::min({ChunkBytes * 64, body.size() - at, limit - offset});
                if (!sink.write(body.data() + at, length)) return false; // the client has gone
                std::lock_guard lock(mutex);
                sentBytes[path] += length;
                return true;
            });
        return;
    }
    // Splits the body into chunks of 1024 bytes: 2500 bytes go out as 1024, 1024 and 452.
    if (route.chunked) {
        const std::string body = route.body;
        response.set_chunked_content_provider(
            route.contentType, [body](size_t offset, httplib::DataSink& sink) {
                if (offset >= body.size()) {
                    sink.done();
                    return true;
                }
                sink.write(body.data() + offset, std::min(ChunkBytes, body.size() - offset));
                return true;
            });
        return;
    }
    // The default answer: the scripted status, headers and the whole body with a Content-Length.
    response.set_content(route.body, route.contentType);
}

} // namespace testsupport
