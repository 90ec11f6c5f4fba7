#pragma once
// The demo broadcaster: its web host (catalogue, on-air and past elements, podcasts, settings, pages,
// artwork, audio files), the artist-metadata host and the live streams, all on one loopback port;
// when asked, the popup pages also on a second port and a partner's site on a third.

#include "demo/DemoConfig.hpp"
#include "demo/RequestLog.hpp"

#include <memory>
#include <string>
#include <vector>

namespace demo {

class DemoServer {
public:
    explicit DemoServer(DemoConfig config);
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Binds 127.0.0.1 on `port` (0: a free one) and serves on threads of its own. False when the port
    // cannot be bound.
    bool start(int port);
    // Ends every connection, live listeners included, and returns when all threads have ended.
    void stop();
    int port() const;
    std::string baseUrl() const; // "http://127.0.0.1:PORT/"
    // The popup pages' own server and the partner's site (DemoConfig::pagesPort); "" without them.
    std::string pagesUrl() const;
    std::string partnerUrl() const;
    std::vector<RecordedRequest> requests() const;
    // What the ad, attribution and analytics peers received (empty before start).
    std::string countersSummary() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace demo
