/*
 * Tests the artist metadata service against a loopback server: the request path it builds from a
 * music id, what it logs and how each outcome reaches the completion block. request() runs the
 * manual loop until the block has fired or 5 s pass. Its result therefore tells a block that never
 * ran (nullopt) from a failed fetch (a null pointer). A final case shows that a service destroyed
 * before the answer arrives calls nothing.
 */
#include "TestServer.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/artist/KRArtistMetadataService.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>

using namespace std::chrono_literals;

namespace {

class ArtistServiceTest : public ::testing::Test {
protected:
    // The answer of one request: nullopt when the block has not run.
    std::optional<std::shared_ptr<KRArtistMetadata>> request(std::string_view musicId) {
        std::optional<std::shared_ptr<KRArtistMetadata>> result;
        service.requestMetadataForMusicId(musicId, [&](std::shared_ptr<KRArtistMetadata> m) { result = m; });
        loop->runUntil([&] { return result.has_value(); }, 5000ms);
        return result;
    }

    platform::ScopedManualRunLoop loop;
    testsupport::TestServer server;
    // Declared after the server because it is built from server.url; members are initialised in
    // declaration order.
    KRArtistMetadataService service{server.url("/")};
};

TEST_F(ArtistServiceTest, AnswersWithTheParsedDocument) {
    server.route("/KovraWebAPI/GetArtistVariousSourcesInfoByMusicId/4711/1",
                 {.body = R"({"ArtistName":"A","Biographies":"B"})", .contentType = "application/json"});
    platform::LogCapture log;
    const auto result = request("4711");
    // Both the block having run and a non-null document are required.
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->artistName, "A");
    EXPECT_TRUE(log.contains(
        "----> Metadata request start: KovraWebAPI/GetArtistVariousSourcesInfoByMusicId/4711/1"));
}

TEST_F(ArtistServiceTest, FailuresAnswerNothing) {
    const struct {
        testsupport::TestRoute route;
        const char* logLine;
    } cases[] = {
        {{.status = 204}, "HTTP Code = 204"},
        {{.status = 500, .body = "oops"}, "Error: MusicID service timeout. Retrying"},
        {{.body = R"({"ArtistName":"A"})", .cutAfter = 5}, "---Error:"},
    };
    // A 204, a 500 and a body cut short after five bytes all answer with a null document, each
    // with its own log line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logLine);
        server.route("/KovraWebAPI/GetArtistVariousSourcesInfoByMusicId/9/1", c.route);
        platform::LogCapture log;
        const auto result = request("9");
        ASSERT_TRUE(result);
        EXPECT_FALSE(*result);
        EXPECT_TRUE(log.contains(c.logLine));
    }
}

TEST_F(ArtistServiceTest, EmptyMusicIdAnswersAtOnceWithoutRequest) {
    bool called = false;
    service.requestMetadataForMusicId("", [&](std::shared_ptr<KRArtistMetadata> m) {
        called = true;
        EXPECT_FALSE(m);
    });
    // An empty id calls the block synchronously, before any loop run, and sends nothing.
    EXPECT_TRUE(called);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ArtistServiceTest, MusicIdStaysOneSegmentOfThePath) {
    const struct {
        const char* id;
        const char* path;
    } cases[] = {
        {"a/b", "/KovraWebAPI/GetArtistVariousSourcesInfoByMusicId/a%2Fb/1"},
        {"..", "/KovraWebAPI/GetArtistVariousSourcesInfoByMusicId/%2E%2E/1"},
        {"../../admin", "/KovraWebAPI/GetArtistVariousSourcesInfoByMusicId/..%2F..%2Fadmin/1"},
        {"x y?z#", "/KovraWebAPI/GetArtistVariousSourcesInfoByMusicId/x%20y%3Fz%23/1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Cleared per case, so index 0 is this case's request.
        server.clearLog();
        request(c.id);
        ASSERT_EQ(server.requests().size(), 1u);
        // The id is escaped as one path segment: '/', '.', space, '?' and '#' are encoded, so ".."
        // cannot climb the path and nothing spills into the query.
        EXPECT_EQ(server.requests().at(0).path, c.path);
        EXPECT_EQ(server.requests().at(0).query, "");
    }
}

TEST_F(ArtistServiceTest, DroppedServiceCallsNothing) {
    server.route("/KovraWebAPI/GetArtistVariousSourcesInfoByMusicId/7/1", {.body = "{}", .delay = 0.2});
    bool called = false;
    {
        KRArtistMetadataService shortLived(server.url("/"));
        shortLived.requestMetadataForMusicId("7", [&](std::shared_ptr<KRArtistMetadata>) { called = true; });
    }
    // The loop runs well past the 0.2 s delayed answer; since the service is already gone, the
    // block must not fire.
    loop->runUntil([] { return false; }, 400ms);
    EXPECT_FALSE(called);
}

} // namespace
