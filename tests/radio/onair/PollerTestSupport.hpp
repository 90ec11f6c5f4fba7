#pragma once
// A loopback metadata service, the virtual clock and a recording listener for the poller tests.

#include "OnAirTestSupport.hpp"
#include "TestServer.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "radio/onair/QDMetadataListener.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace onairtest {

inline constexpr const char* MetadataPath = "/services/MetaContent.ashx";

struct RecordingListener : QDMetadataListener {
    void metadataUpdate(const KRProgramInfoList& infos) override { updates.push_back(infos); }
    void clearMetadata() override { ++clears; }
    std::vector<KRProgramInfoList> updates;
    int clears = 0;
};

class MetadataService : public ::testing::Test {
protected:
    MetadataService() {
        loop->setNow(FixtureNow);
        platform::Settings::shared().set(platform::setting::WebHost, server.url("/"));
        answer({.body = fixtureText(), .contentType = "application/json"});
    }
    ~MetadataService() override {
        server.stop();
        platform::Settings::shared().reload();
    }

    void answer(testsupport::TestRoute route) { server.route(MetadataPath, std::move(route)); }

    // Runs the loop's posted tasks (completions arrive from the network thread) until pred holds.
    bool waitFor(const std::function<bool()>& pred) { return loop->runUntil(pred, std::chrono::seconds(5)); }

    // The "stationId" of every logged request, in order.
    std::vector<std::string> stationsAsked() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests()) {
            auto at = r.query.find("stationId=");
            out.push_back(at == std::string::npos ? "?"
                                                  : r.query.substr(at + 10, r.query.find('&', at) - at - 10));
        }
        return out;
    }

    platform::ScopedManualRunLoop loop;
    testsupport::TestServer server;
};

} // namespace onairtest
