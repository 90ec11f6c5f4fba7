// The podcast service against documents served on loopback: requests, the day-long index cache,
// parsing, thumbnails that follow the index, and answers for a station no longer shown.

#include "podcasts/KRPodcastService.hpp"

#include "../radio/images/ImageTestSupport.hpp"
#include "../radio/store/TempAppRoot.hpp"
#include "TestServer.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "radio/store/RNPersistentDataCache.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace std::chrono_literals;

namespace {

// Reads a fixture file and replaces every THUMBHOST (9 characters) with the given host. With the
// default empty host the placeholder is simply removed.
std::string fixture(const std::string& name, const std::string& thumbHost = "") {
    std::ifstream in(std::string(SKORA_PODCAST_FIXTURES) + "/" + name);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    // Each search starts again from the beginning of the text.
    for (auto at = text.find("THUMBHOST"); at != std::string::npos; at = text.find("THUMBHOST"))
        text.replace(at, 9, thumbHost);
    return text;
}

class KRPodcastServiceTest : public ::testing::Test {
protected:
    // The shared cache is opened and installed before any request, so the service stores and reads
    // the index there.
    void SetUp() override {
        cache = std::make_shared<RNPersistentDataCache>();
        cache->openWithFileName(RNPersistentDataCache::FileName);
        RNPersistentDataCache::setSharedCache(cache);
        platform::Settings::shared().set(platform::setting::WebHost, server.url("/"));
        server.route("/alpha130.png", {.body = pngBytes(130, 130), .contentType = "image/png"});
        // Thumbnail addresses in the index point at this test server.
        index = fixture("index.json", server.url(""));
    }
    // Both shared settings are reset so no later test sees this server or cache.
    void TearDown() override {
        RNPersistentDataCache::setSharedCache(nullptr);
        platform::Settings::shared().set(platform::setting::WebHost, "");
    }
    // Requests the index and waits for its delivery.
    std::optional<KRPodcastChannelList> requestIndex(std::int64_t station) {
        std::optional<KRPodcastChannelList> delivered;
        service->requestPodcastIndex([&](const KRPodcastChannelList& list) { delivered = list; }, station);
        loop->runUntil([&] { return delivered.has_value(); }, 10s);
        return delivered;
    }

    TempAppRoot root;
    platform::ScopedManualRunLoop loop;
    testsupport::TestServer server;
    std::shared_ptr<RNPersistentDataCache> cache;
    std::shared_ptr<KRPodcastService> service = KRPodcastService::create();
    std::string index;
};

TEST_F(KRPodcastServiceTest, IndexIsParsedCachedForADayAndItsThumbnailsFollowIt) {
    server.route("/services/MetaContent.ashx", {.body = index, .contentType = "application/json"});
    // Station 14 is sent as stationid in the request.
    auto programmes = requestIndex(14);
    ASSERT_TRUE(programmes);
    ASSERT_EQ(programmes->size(), 3u);
    const auto& alpha = *programmes->at(0);
    EXPECT_EQ(alpha.channelId, 42);
    EXPECT_EQ(alpha.title, "Alpha");
    // The 640-wide image becomes imageUrl and the 130-wide image becomes thumbUrl.
    EXPECT_EQ(alpha.imageUrl, server.url("/alpha640.png"));
    EXPECT_EQ(alpha.thumbUrl, server.url("/alpha130.png"));
    // The index is delivered before any thumbnail is fetched. Thumbnails are loaded only through
    // loadThumbnails.
    EXPECT_FALSE(alpha.thumb); // the list did not wait for it
    EXPECT_EQ(server.hits("/alpha130.png"), 0u);
    EXPECT_TRUE(programmes->at(1)->imageUrl.empty() && programmes->at(1)->thumbUrl.empty());
    // Programme 1 has no images, and programme 2's thumbnail route does not exist.
    EXPECT_EQ(programmes->at(2)->thumbUrl, server.url("/missing130.png")); // 130.0 counts as 130
    std::vector<std::shared_ptr<KRPodcastChannel>> arrived;
    // The callback fires once for each programme whose thumbnail arrived. A programme without an
    // address, or whose fetch fails, gets no callback.
    service->loadThumbnails(*programmes, KRImageBound::filling({58, 58}),
                            [&](const auto& programme) { arrived.push_back(programme); });
    ASSERT_TRUE(loop->runUntil([&] { return server.hits("/missing130.png") == 1 && !arrived.empty(); }, 10s));
    // Waits a little longer so a late callback would still be counted.
    loop->runUntil([] { return false; }, 200ms); // any answer still on its way
    ASSERT_EQ(arrived.size(), 1u);               // the missing one's load failed
    EXPECT_EQ(arrived[0], programmes->at(0));
    ASSERT_TRUE(alpha.thumb);
    EXPECT_FALSE(programmes->at(1)->thumb);
    EXPECT_FALSE(programmes->at(2)->thumb);
    ASSERT_EQ(server.hits("/services/MetaContent.ashx"), 1u);
    // The widths go as one comma-joined parameter, with the comma percent-encoded.
    EXPECT_EQ(server.requests().at(0).query, "imagewidth=640%2C130&method=Podcasts&stationid=14");
    // The index is cached under a key built from the station id.
    EXPECT_TRUE(cache->dataForKey("podcasts://14"));

    // Within the day the cache answers; after it the service is asked again.
    EXPECT_EQ(requestIndex(14)->size(), 3u);
    EXPECT_EQ(server.hits("/services/MetaContent.ashx"), 1u);
    // Moving the clock one second past a day expires the cached index.
    loop->setNow(loop->now() + 86401);
    EXPECT_EQ(requestIndex(14)->size(), 3u);
    EXPECT_EQ(server.hits("/services/MetaContent.ashx"), 2u);
    // The lookups answer from the most recently loaded index, and an unknown id gives an empty
    // string.
    EXPECT_EQ(service->channelNameForPodcastId(43), "Beta");
    EXPECT_EQ(service->imageUrlForPodcastId(43), "");
    EXPECT_EQ(service->channelNameForPodcastId(99), "");
}

// A hostile index: its size and its numbers are bounded before they cost anything.
TEST_F(KRPodcastServiceTest, AHugeIndexIsCutAtItsBoundAndAnyWidthReads) {
    // 5000 entries, each with image widths that are enormous, hugely negative, given as a string,
    // and fractional.
    std::string huge = "[";
    for (int i = 0; i < 5000; ++i)
        huge += (i ? "," : "") + std::string(R"({"Id": )") + std::to_string(i) +
                R"(, "Name": "P", "Images": [{"Width": 1e300, "Url": "http://x/a"}, {"Width": -1e300}, )"
                R"({"Width": "130"}, {"Width": 130.9, "Url": "http://127.0.0.1:1/t.png"}]})";
    huge += "]";
    server.route("/services/MetaContent.ashx", {.body = huge, .contentType = "application/json"});
    platform::LogCapture log;
    auto programmes = requestIndex(14);
    ASSERT_TRUE(programmes);
    // Only the first MaxProgrammes entries are read, and the cut is logged with both counts.
    EXPECT_EQ(programmes->size(), KRPodcastService::MaxProgrammes);
    EXPECT_TRUE(log.contains("Podcast index holds 5000 entries; the first 1000 are read"));
    // No width reads as 640, so imageUrl stays empty. The 130.9 width is taken as 130 and provides
    // the thumbnail.
    EXPECT_EQ(programmes->front()->imageUrl, "");
    EXPECT_EQ(programmes->front()->thumbUrl, "http://127.0.0.1:1/t.png");
}

// Programmes that share a picture, side by side in the grid, so that their loads run at once (a slow
// server keeps the first in flight): each address is fetched once and every programme gets it.
TEST_F(KRPodcastServiceTest, ProgrammesThatShareAThumbnailFetchItOnce) {
    // Consecutive pairs of programmes share one address (i / 2), which makes four addresses for
    // eight programmes.
    constexpr int Programmes = 8, Shared = 2;
    std::string doc = "[";
    for (int i = 0; i < Programmes; ++i) {
        const std::string path = "/shared" + std::to_string(i / Shared) + ".png";
        // The 0.3-second delay keeps the first fetch in flight while the second programme asks for
        // the same address.
        server.route(path, {.body = pngBytes(130, 130), .contentType = "image/png", .delay = 0.3});
        doc += (i ? "," : "") + std::string(R"({"Id": )") + std::to_string(i) +
               R"(, "Name": "P", "Images": [{"Width": 130, "Url": ")" + server.url(path) + R"("}]})";
    }
    server.route("/services/MetaContent.ashx", {.body = doc + "]", .contentType = "application/json"});
    auto programmes = requestIndex(14);
    ASSERT_TRUE(programmes);
    ASSERT_EQ(programmes->size(), static_cast<size_t>(Programmes));
    std::vector<std::shared_ptr<KRPodcastChannel>> arrived;
    service->loadThumbnails(*programmes, KRImageBound::filling({58, 58}),
                            [&](const auto& programme) { arrived.push_back(programme); });
    ASSERT_TRUE(loop->runUntil([&] { return arrived.size() >= static_cast<size_t>(Programmes); }, 10s));
    loop->runUntil([] { return false; }, 200ms); // a second fetch still on its way
    // Each shared address is fetched once, yet both of its programmes get the picture.
    for (int k = 0; k < Programmes / Shared; ++k)
        EXPECT_EQ(server.hits("/shared" + std::to_string(k) + ".png"), 1u) << k;
    EXPECT_EQ(arrived.size(), static_cast<size_t>(Programmes));
    for (const auto& programme : *programmes)
        EXPECT_TRUE(programme->thumb) << programme->channelId;
}

TEST_F(KRPodcastServiceTest, EmptyIndexIsDeliveredAndCachedButAsksAgainNextTime) {
    server.route("/services/MetaContent.ashx", {.body = "[]", .contentType = "application/json"});
    // An empty array is delivered as an empty list.
    EXPECT_EQ(requestIndex(14), KRPodcastChannelList{});
    EXPECT_EQ(requestIndex(14), KRPodcastChannelList{});
    // The empty index is stored and still unexpired, yet the second request goes to the server
    // again instead of being answered from the cache.
    EXPECT_EQ(server.hits("/services/MetaContent.ashx"), 2u);
    auto stored = cache->dataForKeyIfNotExpired("podcasts://14");
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::string(stored->begin(), stored->end()), "[]");
}

TEST_F(KRPodcastServiceTest, NoDataAndFailuresDeliverNothingAndCacheNothing) {
    for (auto status : {204, 404, 500}) {
        platform::LogCapture log;
        // Even with a valid body, a 204 or an error status delivers nothing.
        server.route("/services/MetaContent.ashx", {.status = status, .body = index});
        // The answer is handled when its line is logged; a busy machine may take a while.
        const std::string handled = status == 204 ? "HTTP Code = 204" : "Podcast request timed out or failed";
        bool delivered = false;
        service->requestPodcastIndex([&](const KRPodcastChannelList&) { delivered = true; }, 14);
        EXPECT_TRUE(loop->runUntil([&] { return log.contains(handled); }, 10s)) << status;
        // Lets any delivery queued after the log line run before the checks.
        loop->runUntilIdle();
        EXPECT_FALSE(delivered) << status;
        EXPECT_FALSE(cache->dataForKey("podcasts://14")) << status;
    }
}

TEST_F(KRPodcastServiceTest, EpisodesOfAProgrammeCarryItAndRecentOnesTheirOwnIds) {
    server.route("/services/MetaContent.ashx",
                 {.body = fixture("programme.json"), .contentType = "application/json"});
    auto programme = std::make_shared<KRPodcastChannel>();
    programme->channelId = 42;
    programme->title = "Alpha";
    programme->imageUrl = "http://img/alpha640.png";
    // A placeholder item that the answer's episodes replace rather than join.
    programme->items.push_back(std::make_shared<KRPodcastItem>()); // replaced
    bool done = false;
    service->requestPodcastsForChannel(programme, [&] { done = true; });
    ASSERT_TRUE(loop->runUntil([&] { return done; }, 10s));
    EXPECT_EQ(server.requests().back().query, "id=42&imagewidth=640%2C130&items=20&method=Podcast");
    ASSERT_EQ(programme->items.size(), 3u);
    for (const auto& item : programme->items) {
        // Episodes requested for a programme take its id, name and image, whatever the answer
        // says.
        EXPECT_EQ(item->podcastId, 42);
        EXPECT_EQ(item->channelName, "Alpha");
        EXPECT_EQ(item->imageUrl, "http://img/alpha640.png");
    }
    const auto& first = *programme->items[0];
    EXPECT_EQ(first.title, "Alpha #3");
    EXPECT_EQ(first.duration, "00:31:10");
    EXPECT_EQ(first.url, "http://files/ep3.mp3");
    ASSERT_TRUE(first.date);
    // The three dates cover a GMT time, a date-only text that is kept as pubDate with no date, and
    // a time with a +0200 offset.
    EXPECT_DOUBLE_EQ(first.date->seconds, 1412575800); // 2014-10-06 06:10 GMT
    EXPECT_FALSE(programme->items[1]->date);
    EXPECT_EQ(programme->items[1]->pubDate, "06.10.2014");
    ASSERT_TRUE(programme->items[2]->date);
    EXPECT_DOUBLE_EQ(programme->items[2]->date->seconds, 1411359000); // 06:10 at +0200
    // An episode without a title gets an empty one.
    EXPECT_EQ(programme->items[2]->title, "");

    // The same episodes as recent ones: ids from the answer, no programme name or image.
    auto episodes = KRPodcastService::parseEpisodeArray(
        platform::Value::fromJson(fixture("programme.json"))->operator[]("Items").array(), nullptr);
    EXPECT_EQ(episodes[0]->podcastId, 7);
    EXPECT_EQ(episodes[1]->podcastId, 0);
    EXPECT_TRUE(episodes[0]->channelName.empty() && episodes[0]->imageUrl.empty());

    server.route("/services/MetaContent.ashx",
                 {.body = fixture("recent.json"), .contentType = "application/json"});
    std::optional<KRPodcastItemList> recent;
    // Recent episodes use a different method with the station id and the same image widths and
    // item count.
    service->requestRecentPodcastsForStation(14, [&](const KRPodcastItemList& list) { recent = list; });
    ASSERT_TRUE(loop->runUntil([&] { return recent.has_value(); }, 10s));
    EXPECT_EQ(server.requests().back().query,
              "imagewidth=640%2C130&items=20&method=PodcastItems&stationid=14");
    ASSERT_EQ(recent->size(), 1u);
    EXPECT_EQ(recent->at(0)->podcastId, 43);
    EXPECT_DOUBLE_EQ(recent->at(0)->date->seconds, 1412575800);
}

TEST_F(KRPodcastServiceTest, AnswersForAnEarlierStationAreDropped) {
    // Station 14's answer is held until the listener has moved on to station 15.
    server.route("/services/MetaContent.ashx", {.hang = true});
    platform::LogCapture log;
    std::vector<std::int64_t> delivered;
    service->requestPodcastIndex([&](const KRPodcastChannelList&) { delivered.push_back(14); }, 14);
    service->requestPodcastIndex([&](const KRPodcastChannelList&) { delivered.push_back(15); }, 15);
    ASSERT_TRUE(loop->runUntil([&] { return server.hits("/services/MetaContent.ashx") == 2; }, 10s));
    // Rerouting lets the held requests be answered with a real index.
    server.route("/services/MetaContent.ashx", {.body = index, .contentType = "application/json"});
    ASSERT_TRUE(loop->runUntil(
        [&] { return !delivered.empty() && log.contains("Podcast answer for station 14 dropped"); }, 10s));
    // Station 14's answer arrives after station 15 was requested, so it is dropped and logged, and
    // only 15 is delivered.
    EXPECT_EQ(delivered, std::vector<std::int64_t>{15});
    EXPECT_TRUE(log.contains("Podcast answer for station 14 dropped: station 15 is shown now"));
}

TEST_F(KRPodcastServiceTest, NothingIsDeliveredToAServiceThatIsGone) {
    server.route("/services/MetaContent.ashx",
                 {.body = index, .contentType = "application/json", .delay = 0.2});
    bool delivered = false;
    service->requestPodcastIndex([&](const KRPodcastChannelList&) { delivered = true; }, 14);
    // The service is released while its answer is delayed 0.2 seconds, and the half-second wait
    // shows the callback never runs.
    service.reset();
    loop->runUntil([] { return false; }, 500ms);
    EXPECT_FALSE(delivered);
}

} // namespace
