#include "demo/DemoServer.hpp"

#include "demo/DemoService.hpp"
#include "demo/GrowingTaskQueue.hpp"

#include <atomic>
#include <cstdio>
#include <httplib.h>
#include <thread>

namespace demo {

namespace {

// Far more listeners than a demo or a test brings, yet a bound on what a runaway client can take.
constexpr size_t kMaxWorkers = 256;

// Copies what the log keeps from a request; query is the raw text after '?' in the target, while
// params holds httplib's parsed pairs.
RecordedRequest recorded(const httplib::Request& req) {
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    if (auto q = req.target.find('?'); q != std::string::npos) r.query = req.target.substr(q + 1);
    r.params.insert(req.params.begin(), req.params.end());
    r.userAgent = req.get_header_value("User-Agent");
    r.host = req.get_header_value("Host");
    return r;
}

// A server for the web pages alone: the pages' own site or a partner's.
struct PageSite {
    httplib::Server http;
    std::thread listener;
    std::atomic<bool> listening{false};
    int port = 0;

    // Empty while the site is unbound (port 0) or failed to bind (-1), which DemoLinks takes to
    // mean there is no such site.
    std::string url() const { return port > 0 ? "http://127.0.0.1:" + std::to_string(port) + "/" : ""; }
};

} // namespace

struct DemoServer::Impl {
    DemoConfig config;
    httplib::Server http;
    std::unique_ptr<DemoService> service;
    RequestLog log;
    std::thread listener;
    std::atomic<bool> listening{false};
    int port = 0;
    PageSite pages, partner;

    void record(const httplib::Request& req) {
        auto request = recorded(req);
        // Verbose lines go to stderr, so stdout is left untouched.
        if (config.verbose) std::fprintf(stderr, "demo: %s\n", RequestLog::describe(request).c_str());
        log.record(std::move(request));
    }
    bool bindPages() {
        // A negative pagesPort means only the main server serves the pages, so there is nothing to
        // bind.
        if (config.pagesPort < 0) return true;
        for (PageSite* site : {&pages, &partner}) {
            // The pages' site takes the configured port (0 for any free one), while the partner
            // always takes a free one; a failed bind_to_port is mapped to -1 so that both calls
            // fail with a non-positive port.
            const int wanted = site == &pages ? config.pagesPort : 0;
            site->port = wanted == 0 ? site->http.bind_to_any_port("127.0.0.1")
                                     : (site->http.bind_to_port("127.0.0.1", wanted) ? wanted : -1);
            if (site->port <= 0) return false;
        }
        return true;
    }
    void listenPages() {
        for (PageSite* site : {&pages, &partner}) {
            if (site->port <= 0) continue;
            // Returning Unhandled lets routing go on to the page routes once the request is
            // logged.
            site->http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
                record(req);
                return httplib::Server::HandlerResponse::Unhandled;
            });
            installPageRoutes(site->http, *service, site == &partner);
            site->listening = true;
            site->listener = std::thread([site] {
                site->http.listen_after_bind();
                site->listening = false;
            });
            // Waits until the listener runs or gives up; listening turns false when
            // listen_after_bind returns, so a failed listen does not hang here.
            while (!site->http.is_running() && site->listening)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

DemoServer::DemoServer(DemoConfig config)
    : impl_(std::make_unique<Impl>()) {
    impl_->config = std::move(config);
}

DemoServer::~DemoServer() {
    stop();
}

bool DemoServer::start(int port) {
    Impl& d = *impl_;
    // A second start while the first listener thread is still joinable is refused.
    if (d.listener.joinable()) return false;
    // Set before binding and listening, so each request is run from a GrowingTaskQueue sized by
    // kMaxWorkers.
    d.http.new_task_queue = [] { return new GrowingTaskQueue(kMaxWorkers); };
    d.port = port == 0 ? d.http.bind_to_any_port("127.0.0.1")
                       : (d.http.bind_to_port("127.0.0.1", port) ? port : -1);
    // All ports are bound before anything else is built, so the addresses handed to DemoService
    // below are the real ones.
    if (d.port <= 0 || !d.bindPages()) return false;
    // Must come before DemoService is made, because its constructor builds a schedule and streams
    // for each channel that channels() returns at that moment.
    setChannelCount(d.config.channelCount);
    d.service = std::make_unique<DemoService>(d.config, baseUrl(), d.pages.url(), d.partner.url());
    // Captures d by reference; d is owned by this DemoServer, and the destructor's stop() joins
    // the listener before d goes away.
    d.http.set_pre_routing_handler([&d](const httplib::Request& req, httplib::Response&) {
        d.record(req);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    d.http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // Only bodies that the routes left empty get the plain default text.
        if (res.body.empty()) res.set_content(res.status == 404 ? "not found\n" : "error\n", "text/plain");
    });
    // Any exception from a route ends as a 500 with a fixed body, and the exception itself is
    // dropped.
    d.http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("internal error\n", "text/plain");
    });
    d.service->install(d.http);
    // The page sites start before the main listener, so all running servers are up when start
    // returns.
    d.listenPages();
    d.listening = true;
    d.listener = std::thread([&d] {
        d.http.listen_after_bind();
        d.listening = false;
    });
    // stop() only reaches a server that runs; until then it would leave the listener waiting for ever.
    while (!d.http.is_running() && d.listening)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void DemoServer::stop() {
    Impl& d = *impl_;
    // The page sites are stopped and joined whether or not start got far enough to run them.
    for (PageSite* site : {&d.pages, &d.partner}) {
        site->http.stop();
        if (site->listener.joinable()) site->listener.join();
    }
    // Without a main listener there is nothing more to end; this also makes a second stop, such as
    // the destructor's after an explicit one, return here.
    if (!d.listener.joinable()) return;
    // The socket closes first, so that live listeners see the server ending and let go of their workers.
    d.http.stop();
    if (d.service) d.service->stopStreams();
    d.listener.join();
}

int DemoServer::port() const {
    return impl_->port;
}

std::string DemoServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + "/";
}

std::string DemoServer::pagesUrl() const {
    return impl_->pages.url();
}

std::string DemoServer::partnerUrl() const {
    return impl_->partner.url();
}

std::string DemoServer::countersSummary() const {
    // Empty until start has built the service.
    return impl_->service ? impl_->service->counters().summary() : std::string();
}

std::vector<RecordedRequest> DemoServer::requests() const {
    return impl_->log.all();
}

} // namespace demo
