// Past elements from the loopback metadata service: the query with its "d", the order of the
// entries, and the failures that answer with no timeline.

#include "PollerTestSupport.hpp"
#include "net/HttpClient.hpp"
#include "platform/Log.hpp"
#include "radio/onair/KROnAirTimelineParser.hpp"

#include <gtest/gtest.h>

using onairtest::MetadataService;

namespace {

class PastElements : public MetadataService {
protected:
    // Runs a request and waits for its answer; fails the test when the block runs before returning,
    // not at all, or more than once.
    std::shared_ptr<KRTimeline> request(std::optional<platform::Moment> from) {
        std::shared_ptr<KRTimeline> result;
        int calls = 0;
        KROnAirTimelineParser().requestPastElementsForChannelID(14, from,
                                                                [&](const std::shared_ptr<KRTimeline>& t) {
                                                                    ++calls;
                                                                    result = t;
                                                                });
        EXPECT_EQ(calls, 0); // never before returning
        EXPECT_TRUE(waitFor([&] { return calls > 0; }));
        loop->runUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_EQ(calls, 1);
        return result;
    }

    static std::vector<std::string> lines(const KRTimeline& timeline) {
        std::vector<std::string> out;
        for (const auto& item : timeline.items)
            out.push_back(item->formattedLine1() + "/" + item->formattedLine2());
        return out;
    }
};

TEST_F(PastElements, AsksTwentyMinutesAheadInGmtWithTheExactQuery) {
    platform::LogCapture log;
    // 07:50:00 GMT (08:50 in the test's own zone) asks for 08:10:00 +0000.
    request(platform::Moment{onairtest::FixtureNow});
    request(std::nullopt);                                       // now, which is the same moment here
    request(platform::Moment{onairtest::FixtureNow + 3 * 3600}); // crosses into the afternoon
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/services/MetaContent.ashx");
    EXPECT_EQ(requests[0].query,
              "d=2026-12-14%2008%3A10%3A00%20%2B0000&detailLevel=Extended&imageWidth=640&items=8"
              "&method=PastElements&stationId=14");
    EXPECT_EQ(requests[1].query, requests[0].query);
    EXPECT_TRUE(requests[2].query.starts_with("d=2026-12-14%2011%3A10%3A00%20%2B0000&")) << requests[2].query;
    EXPECT_TRUE(log.contains("Requesting past elements from 2026-12-14 08:10:00 +0000"));
    // Logged addresses leave out their query (it may carry a token).
    EXPECT_TRUE(log.contains("PasElements url = " + server.url("/services/MetaContent.ashx") + "\n"))
        << log.text();
    EXPECT_FALSE(log.contains("MetaContent.ashx?"));
}

TEST_F(PastElements, EntriesComeInTheDocumentsOwnOrder) {
    answer({.body = R"([{"StationId":14,"Name":"P","Elements":[
        {"Type":"Music","PlayState":3,"Artist":{"Name":"A"},"TrackTitle":"S1","Images":[{"Url":"1"}]},
        {"Type":"Music","PlayState":3,"Artist":{"Name":"A"},"TrackTitle":"S2","Images":[{"Url":"2"}]},
        {"Type":"Music","PlayState":3,"Artist":{"Name":"A"},"TrackTitle":"S3","Images":[{"Url":"3"}]}]}])",
            .contentType = "application/json"});
    auto timeline = request(std::nullopt);
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(lines(*timeline), (std::vector<std::string>{"A/S1", "A/S2", "A/S3"}));
    for (const auto& item : timeline->items)
        EXPECT_EQ(item->channelId, 14);
}

TEST_F(PastElements, FixtureGivesEntriesWithImagesOnlyAndNoProgrammeEntry) {
    auto timeline = request(std::nullopt);
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(lines(*timeline),
              (std::vector<std::string>{"Reklame/", "Været/", "Trafikk/", "Nyheter/", "Konsert i parken/",
                                        "Intervju/", "Lumi Hav/Vinterlys", "Fjellbekk/Nattsol"}));
}

TEST_F(PastElements, UnreadableBodyGivesAnEmptyTimeline) {
    answer({.body = "<html></html>", .contentType = "text/html"});
    auto timeline = request(std::nullopt);
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(timeline->items.empty());
}

TEST_F(PastElements, FailuresAnswerOnceWithNoTimelineAndScheduleNothing) {
    // A short whole-request limit, so that a service that never answers fails within the test.
    struct ShortLimit {
        ShortLimit() {
            net::HttpOptions options;
            options.totalTimeout = 1;
            net::HttpClient::setShared(std::make_shared<net::HttpClient>("", options));
        }
        ~ShortLimit() { net::HttpClient::setShared(nullptr); }
    } shortLimit;
    struct Row {
        const char* name;
        testsupport::TestRoute route;
        const char* line;
    };
    const Row rows[] = {
        {"no content", {.status = 204}, "HTTP Code = 204"},
        {"not found", {.status = 404}, "Metadata operation failed. Rescheduling"},
        {"server error", {.status = 500}, "Metadata operation failed. Rescheduling"},
        {"cut short",
         {.body = onairtest::fixtureText(), .cutAfter = 10},
         "Metadata operation failed. Rescheduling"},
        {"no answer", {.hang = true}, "Metadata operation failed. Rescheduling"},
    };
    for (const Row& row : rows) {
        answer(row.route);
        platform::LogCapture log;
        EXPECT_EQ(request(std::nullopt), nullptr) << row.name;
        EXPECT_TRUE(log.contains(row.line)) << row.name;
        EXPECT_EQ(loop->pendingTimers(), 0u) << row.name;
    }
    server.stop(); // nothing listens any more
    EXPECT_EQ(request(std::nullopt), nullptr);
}

} // namespace
