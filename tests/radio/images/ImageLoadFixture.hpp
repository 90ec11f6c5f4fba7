#pragma once
// A loopback artwork server, private app folders and the manual main loop, for the image loaders.

#include "../store/TempAppRoot.hpp"
#include "ImageTestSupport.hpp"
#include "TestServer.hpp"
#include "net/ResponseCache.hpp"
#include "platform/ManualRunLoop.hpp"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>

class ImageLoadFixture : public ::testing::Test {
protected:
    ImageLoadFixture() { net::ResponseCache::setShared(nullptr); }
    ~ImageLoadFixture() override { net::ResponseCache::setShared(nullptr); }

    // Serves a distinct PNG (width w) at path and returns its address.
    std::string serve(const std::string& path, int w = 8, double delay = 0) {
        server.route(path, {.body = pngBytes(w, 4), .contentType = "image/png", .delay = delay});
        return server.url(path);
    }
    bool waitFor(const std::function<bool()>& condition) {
        return loop->runUntil(condition, std::chrono::milliseconds(5000));
    }
    // Lets whatever is on its way arrive.
    void settle(int ms = 300) {
        loop->runUntil([] { return false; }, std::chrono::milliseconds(ms));
    }

    TempAppRoot root;
    platform::ScopedManualRunLoop loop;
    testsupport::TestServer server;
};
