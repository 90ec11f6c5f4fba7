#pragma once
// Shared by the network tests: a manual main loop, a temporary app folder and a way to wait for a
// request's completion on that loop.

#include "TempFolder.hpp"
#include "TestServer.hpp"
#include "net/HttpClient.hpp"
#include "platform/Folders.hpp"
#include "platform/ManualRunLoop.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace nettest {

// Real transfers finish in milliseconds; this only bounds a broken test.
constexpr std::chrono::seconds WaitLimit{15};

class NetTest : public ::testing::Test {
protected:
    NetTest() { platform::Folders::setRoot(folder.file("app")); }
    ~NetTest() override { platform::Folders::setRoot(""); }

    // Runs the main loop until the request completes; records the thread the completion ran on.
    net::HttpResponse getAndWait(net::HttpClient& client, net::HttpRequest request) {
        std::optional<net::HttpResponse> result;
        client.get(std::move(request), [&](const net::HttpResponse& response) {
            completionThread = std::this_thread::get_id();
            result = response;
        });
        EXPECT_FALSE(result) << "completion ran inside get()";
        loop->runUntil([&] { return result.has_value(); }, WaitLimit);
        if (!result) {
            ADD_FAILURE() << "no completion";
            return {};
        }
        return *result;
    }

    net::HttpResponse getAndWait(net::HttpClient& client, std::string url) {
        return getAndWait(client, net::HttpRequest{.url = std::move(url)});
    }

    testsupport::TempFolder folder;
    platform::ScopedManualRunLoop loop;
    std::thread::id completionThread;
};

} // namespace nettest
