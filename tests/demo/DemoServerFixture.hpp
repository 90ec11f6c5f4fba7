#pragma once
// A demo broadcaster running in-process on a free loopback port, on a clock the test moves.

#include "demo/DemoServer.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>

class DemoServerFixture : public ::testing::Test {
protected:
    // 2026-12-14 08:00:00 GMT
    static constexpr double kStart = 1797235200;

    void SetUp() override { startServer(demo::DemoConfig{}); }
    void TearDown() override { server.reset(); }

    void startServer(demo::DemoConfig config) {
        server.reset();
        config.clock = [this] { return now.load(); };
        server = std::make_unique<demo::DemoServer>(config);
        ASSERT_TRUE(server->start(0));
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        // Episodes are encoded when first asked for: a few seconds on a quiet machine, several
        // times that on a loaded one, and a time-out here would only measure the machine.
        client->set_read_timeout(kReadTimeoutSeconds, 0);
    }

    static constexpr int kReadTimeoutSeconds = 60;

    httplib::Result get(const std::string& path, const httplib::Headers& headers = {}) {
        return client->Get(path, headers);
    }

    std::atomic<double> now{kStart};
    std::unique_ptr<demo::DemoServer> server;
    std::unique_ptr<httplib::Client> client;
};
