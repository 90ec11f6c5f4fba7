/*
 * Tests the on-disk response cache attached to a client. Only requests with
 * ReturnCacheDataElseLoad consult it, and only complete 200 answers are stored. Entries survive a
 * new cache object on the same folder, the size bound is kept by dropping the least recently used
 * entry, and a damaged entry is discarded and fetched again. The fixture's members are built in
 * declaration order, so server exists before client uses its URL and cache before the constructor
 * body attaches it.
 */
#include "net/ResponseCache.hpp"

#include "NetTest.hpp"

#include <filesystem>
#include <fstream>

using nettest::NetTest;
using testsupport::TestRoute;
using testsupport::TestServer;

namespace {

class ResponseCacheTest : public NetTest {
protected:
    ResponseCacheTest() { client.setResponseCache(cache); }

    // Fetches through the cache-using policy and waits on the loop.
    net::HttpResponse artwork(const std::string& path) {
        return getAndWait(client, {.url = path, .cachePolicy = net::CachePolicy::ReturnCacheDataElseLoad});
    }

    TestServer server;
    std::shared_ptr<net::ResponseCache> cache =
        std::make_shared<net::ResponseCache>(folder.file("http-cache"));
    net::HttpClient client{server.url()};
};

TEST_F(ResponseCacheTest, SecondArtworkFetchIsServedFromDisk) {
    server.route("/art/cover.jpg", {.body = "JPEGBYTES", .contentType = "image/jpeg"});
    auto first = artwork("/art/cover.jpg");
    auto second = artwork("/art/cover.jpg");
    EXPECT_EQ(server.hits("/art/cover.jpg"), 1u);
    EXPECT_FALSE(first.fromCache);
    EXPECT_TRUE(second.fromCache);
    EXPECT_TRUE(second.hasData());
    EXPECT_EQ(second.body, "JPEGBYTES");
    // Stored headers come back with the body.
    EXPECT_EQ(second.headers.get("Content-Type"), "image/jpeg");

    // Whatever its age: a new cache object on the same folder (a later start) still uses it.
    net::HttpClient later(server.url());
    later.setResponseCache(std::make_shared<net::ResponseCache>(folder.file("http-cache")));
    EXPECT_EQ(
        later.fetch({.url = "/art/cover.jpg", .cachePolicy = net::CachePolicy::ReturnCacheDataElseLoad}).body,
        "JPEGBYTES");
    EXPECT_EQ(server.hits("/art/cover.jpg"), 1u);

    // Another query is another picture.
    artwork("/art/cover.jpg?w=640");
    // The query is part of the key, so this fetch reaches the server.
    EXPECT_EQ(server.hits("/art/cover.jpg"), 2u);
}

TEST_F(ResponseCacheTest, StoresOnlyCompleteOkAnswers) {
    const std::pair<const char*, TestRoute> routes[] = {
        {"/404", {.status = 404, .body = "missing"}},
        {"/500", {.status = 500}},
        {"/204", {.status = 204}},
        {"/cut", {.body = std::string(2000, 'x'), .cutAfter = 500}},
    };
    for (const auto& [path, route] : routes) {
        SCOPED_TRACE(path);
        server.route(path, route);
        artwork(path);
        artwork(path);
        // Two hits mean the first answer was not stored.
        EXPECT_EQ(server.hits(path), 2u);
    }
    EXPECT_EQ(cache->totalBytes(), 0u);
}

TEST_F(ResponseCacheTest, OtherRequestsIgnoreTheCache) {
    server.route("/doc", {.body = "fresh"});
    getAndWait(client, "/doc");
    getAndWait(client, "/doc");
    EXPECT_EQ(server.hits("/doc"), 2u);
    EXPECT_EQ(cache->totalBytes(), 0u);

    // Even a stored answer is not used by a reload.
    artwork("/doc");
    // hits reaches 4: two plain gets, the artwork fetch that stores, then this plain get, which
    // must bypass the stored entry.
    EXPECT_EQ(getAndWait(client, "/doc").fromCache, false);
    EXPECT_EQ(server.hits("/doc"), 4u);
}

TEST_F(ResponseCacheTest, StaysWithinItsBoundDroppingTheLeastRecentlyUsed) {
    namespace fs = std::filesystem;
    // An 8000-byte bound fits about five 1500-byte bodies, since 5 × 1500 = 7500.
    net::ResponseCache bounded(folder.file("bounded"), 8000);
    auto ok = [](std::string body) {
        net::HttpResponse response;
        response.status = 200;
        response.body = std::move(body);
        return response;
    };
    EXPECT_TRUE(bounded.store("http://h/0", ok(std::string(1500, '0'))));
    // Backdates the single file by an hour, so age alone would make entry 0 oldest; the lookup in
    // each round must keep it.
    fs::last_write_time(fs::directory_iterator(folder.file("bounded"))->path(),
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    for (int i = 1; i < 12; ++i) {
        EXPECT_TRUE(bounded.store("http://h/" + std::to_string(i), ok(std::string(1500, 'a' + i))));
        EXPECT_TRUE(bounded.lookup("http://h/0")) << "a recently used entry stays, at " << i;
        EXPECT_LE(bounded.totalBytes(), 8000u);
    }
    // Entry 1 is the least recently used after entry 0 is refreshed, so it is dropped first.
    EXPECT_FALSE(bounded.lookup("http://h/1"));
    EXPECT_EQ(bounded.lookup("http://h/11")->body, std::string(1500, 'a' + 11));
    // 4000 bytes is half the 8000 bound, and store refuses it.
    EXPECT_FALSE(bounded.store("http://h/big", ok(std::string(4000, 'b'))))
        << "one entry may not fill the cache";
}

TEST_F(ResponseCacheTest, DamagedEntryIsDroppedAndLoadedAgain) {
    namespace fs = std::filesystem;
    server.route("/art/a.png", {.body = "PNG"});
    artwork("/art/a.png");
    for (const auto& entry : fs::directory_iterator(cache->folder()))
        std::ofstream(entry.path(), std::ios::trunc) << "SKORA-HTTP-CACHE 1\n200\n0\n99\nshort";
    auto again = artwork("/art/a.png");
    EXPECT_EQ(again.body, "PNG");
    EXPECT_FALSE(again.fromCache);
    EXPECT_EQ(server.hits("/art/a.png"), 2u);
    // The reloaded answer is stored again, so the next fetch is served from disk.
    EXPECT_EQ(artwork("/art/a.png").fromCache, true);
}

} // namespace
