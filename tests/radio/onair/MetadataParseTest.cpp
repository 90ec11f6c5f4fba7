// Whole-answer parse of the poller and of the past-elements parser: summary, list order, markers,
// the programme element's placement and the interval to the next fetch.

#include "OnAirTestSupport.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/onair/KRMetadataParser.hpp"
#include "radio/onair/QDMetadataRequest.hpp"

#include <gtest/gtest.h>

using onairtest::json;

namespace {

// Flattens an element list into "Type:name" strings, naming Music by its track and every other
// type by its programme name, and tags play state 0 with " (marker)"; a list with no elements
// gives an empty vector.
std::vector<std::string> describe(const KRProgramElements& list) {
    std::vector<std::string> out;
    if (!list.elements) return out;
    for (const auto& e : *list.elements) {
        std::string text = e->elementType + ":";
        text += e->elementType == "Music" ? e->trackName : e->programName;
        if (e->playState == 0) text += " (marker)";
        out.push_back(text);
    }
    return out;
}

class MetadataParse : public ::testing::Test {
protected:
    // Pinning the loop's clock to FixtureNow makes the intervals derived from stop times
    // reproducible.
    MetadataParse() { loop->setNow(onairtest::FixtureNow); }
    platform::ScopedManualRunLoop loop;
    QDMetadataRequest request{14};
};

TEST_F(MetadataParse, FixtureGivesSummaryListAndInterval) {
    platform::LogCapture log;
    const auto infos = request.parseMetaData(onairtest::fixtureText());
    // One summary comes back for the whole answer.
    ASSERT_EQ(infos.size(), 1u);
    const auto& summary = *infos[0];
    EXPECT_EQ(summary.channelId, 14);
    EXPECT_EQ(summary.programName, "Morgenshow");
    EXPECT_EQ(summary.artist, "Lumi Hav");
    EXPECT_EQ(summary.title, "Vinterlys");
    ASSERT_NE(summary.image, nullptr);
    EXPECT_EQ(summary.image->fullSizeUrl, "https://img.example.test/vinterlys-640.jpg");
    ASSERT_NE(summary.element, nullptr);
    EXPECT_EQ(summary.element->trackName, "Vinterlys");

    // The second programme first, reversed, with its marker; the programme element before the last.
    ASSERT_NE(request.elements(), nullptr);
    EXPECT_EQ(describe(*request.elements()),
              (std::vector<std::string>{"Music:Nattsol", "Program:Nattradio (marker)",
                                        "Jingle:", "Music:Vinterlys", "Editorial:Intervju",
                                        "Editorial:Konsert i parken", "News:Nyheter", "Traffic:Trafikk",
                                        "Weather:Været", "Program:Morgenshow", "Commercial:Reklame"}));
    // Index 9 is Program:Morgenshow, the programme element placed just before the last entry.
    const auto& programme = *(*request.elements()->elements)[9];
    EXPECT_TRUE(programme.removableItem);
    // Play state 2 is the value the interval cases treat as playing.
    EXPECT_EQ(programme.playState, 2);
    EXPECT_EQ(programme.metadataUrl, "https://web.example.test/morgen");
    ASSERT_NE(programme.image, nullptr);
    EXPECT_EQ(programme.image->fullSizeUrl, "https://img.example.test/morgen-640.jpg"); // the programme's own
    EXPECT_EQ(programme.sponsorInfo["MainText"].stringOr(), "Bakeriet");
    EXPECT_EQ(programme.hostInfo.size(), 2u);
    ASSERT_TRUE(programme.startTime && programme.endTime);
    // Its start and end lie exactly three hours apart.
    EXPECT_DOUBLE_EQ(programme.endTime->seconds - programme.startTime->seconds, 3 * 3600);
    EXPECT_EQ(programme.programInfo["Description"].stringOr(), "Morgen med Ann og Bo");

    EXPECT_EQ(request.nextUpdateInterval(), 105); // the song ends in 100 s
    EXPECT_FALSE(log.contains("Err: no image for program"));
}

// One row per interval case: the stop time and play state of the only element, and the value
// nextUpdateInterval must give.
struct IntervalCase {
    const char* name;
    const char* stopTime; // of the only element; nullptr: none
    int playState;
    int interval;
};

class Interval : public ::testing::TestWithParam<IntervalCase> {};

// Each case builds a one-programme answer whose only element is a Music item with the row's play
// state and optional stop time.
TEST_P(Interval, FollowsThePlayingElementsEnd) {
    platform::ScopedManualRunLoop loop;
    loop->setNow(onairtest::FixtureNow);
    const auto& c = GetParam();
    std::string element = R"({"Type":"Music","Artist":{"Name":"A"},"TrackTitle":"T","PlayState":)" +
                          std::to_string(c.playState);
    // Stop times come both in ISO-8601 form and in a form with a numeric offset, so both must
    // parse.
    if (c.stopTime) element += R"(,"StopTime":")" + std::string(c.stopTime) + "\"";
    element += "}";
    QDMetadataRequest request(7);
    auto infos = request.parseMetaData(R"([{"StationId":7,"Name":"P","Images":[{"Url":"p"}],"Elements":[)" +
                                       element + "]}]");
    EXPECT_EQ(request.nextUpdateInterval(), c.interval);
    ASSERT_EQ(infos.size(), 1u);
    // An element that is not playing leaves the summary with the appended programme element.
    if (c.playState != 2) {
        EXPECT_EQ(infos[0]->element->elementType, "Program");
    }
}

// A playing element's remaining seconds plus 5 give the interval: 12.3 s gives 17.3, reported as
// 17; 100 gives 105; 400 gives 405. No stop time gives 180, and an element only played or one
// whose stop time has passed gives 60. No 30..180 clamp applies here; the poller applies it when
// scheduling.
INSTANTIATE_TEST_SUITE_P(OnAirPoller, Interval,
                         ::testing::Values(
                             // Now is 07:50:00.
                             IntervalCase{"EndsIn12s", "2026-12-14T07:50:12.300Z", 2, 17},
                             IntervalCase{"EndsIn100s", "2026-12-14 07:51:40 +0000", 2, 105},
                             IntervalCase{"EndsIn400s", "2026-12-14 07:56:40 +0000", 2, 405},
                             IntervalCase{"NoStopTime", nullptr, 2, 180},
                             IntervalCase{"OnlyPlayed", "2026-12-14 07:40:00 +0000", 3, 60},
                             IntervalCase{"StopTimeJustPassed", "2026-12-14 07:49:59 +0000", 2, 60}),
                         [](const auto& p) { return p.param.name; });

// Two played news items come back reversed with the programme element appended; since nothing
// plays, that element becomes the summary's and the interval is 60.
TEST_F(MetadataParse, ProgrammeElementIsAppendedAndBecomesTheElementWhenNothingPlays) {
    auto infos = request.parseMetaData(
        R"([{"StationId":14,"Name":"P","Elements":[{"Type":"News","Title":"a","PlayState":3},
                                                     {"Type":"News","Title":"b","PlayState":3}]}])");
    EXPECT_EQ(describe(*request.elements()), (std::vector<std::string>{"News:b", "News:a", "Program:P"}));
    EXPECT_EQ(infos[0]->element, request.elements()->elements->back());
    EXPECT_EQ(request.nextUpdateInterval(), 60);
}

// With no programme or element image, the summary takes a host's image: host A has none, so B's
// url is used, and the fallback logs "Host = ".
TEST_F(MetadataParse, SummaryImageFallsBackToProgrammeThenHosts) {
    platform::LogCapture log;
    auto infos = request.parseMetaData(R"([{"StationId":14,"Name":"P","Hosts":[{"Name":"A"},
        {"Name":"B","Images":[{"Url":"b","Width":640,"Height":640}]}],
        "Elements":[{"Type":"News","Title":"n","PlayState":2}]}])");
    ASSERT_NE(infos[0]->image, nullptr);
    EXPECT_EQ(infos[0]->image->fullSizeUrl, "b");
    EXPECT_TRUE(log.contains("Host = "));
    // The programme element keeps the programme's own image: none here.
    EXPECT_EQ((*request.elements()->elements)[0]->elementType, "Program");
    EXPECT_EQ((*request.elements()->elements)[0]->image, nullptr);
    // The error line appears only when no image is found anywhere, as in the bare programme parsed
    // next.
    EXPECT_FALSE(log.contains("Err: no image for program"));

    request.parseMetaData(R"([{"StationId":14,"Name":"P"}])");
    EXPECT_TRUE(log.contains("Err: no image for program"));
}

// Each body fails differently: markup, an empty list, an object, a list of non-objects, nothing at
// all, and truncated text.
TEST_F(MetadataParse, UnreadableAnswerKeepsTheLastElementsAndGivesASummaryOfNoChannel) {
    request.parseMetaData(onairtest::fixtureText());
    const auto before = request.elements();
    for (const char* body : {"<html>busy</html>", "[]", R"({"StationId":14})", R"(["x"])", "", "[1,"}) {
        platform::LogCapture log;
        const auto infos = request.parseMetaData(body);
        ASSERT_EQ(infos.size(), 1u) << body;
        EXPECT_EQ(infos[0]->channelId, 0) << body;
        EXPECT_TRUE(infos[0]->programName.empty()) << body;
        EXPECT_EQ(infos[0]->element, nullptr) << body;
        // The same pointer: a failed parse leaves the last good elements in place.
        EXPECT_EQ(request.elements(), before) << body;
        EXPECT_EQ(request.nextUpdateInterval(), 60) << body;
        EXPECT_TRUE(log.contains("not a list of programmes")) << body;
    }
}

// KRMetadataParser, unlike the poller's request, adds no programme element and marks nothing
// removable.
TEST_F(MetadataParse, PastElementsParserHasNoProgrammeElementAndReadsBrokenBodiesAsEmpty) {
    KRMetadataParser parser;
    auto infos = parser.parseMetaData(onairtest::fixtureText());
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0]->title, "Vinterlys");
    ASSERT_TRUE(parser.elements && parser.elements->elements);
    // The request's eleven entries minus the programme element.
    EXPECT_EQ(parser.elements->elements->size(), 10u); // no programme element
    for (const auto& e : *parser.elements->elements)
        EXPECT_FALSE(e->removableItem);

    for (const char* body : {"nonsense", "{}", "[]"}) {
        KRMetadataParser broken;
        auto summary = broken.parseMetaData(body);
        ASSERT_EQ(summary.size(), 1u);
        EXPECT_EQ(summary[0]->channelId, 0);
        ASSERT_NE(broken.elements, nullptr);
        // A broken body still leaves elements set, holding either no list or an empty one.
        EXPECT_FALSE(broken.elements->elements && !broken.elements->elements->empty());
    }
}

// A hostile answer may hold millions of programmes or elements: only the first ones are taken.
TEST_F(MetadataParse, ProgrammesAndElementsBeyondTheBoundsAreLeftOut) {
    // Builds a News element with no PlayState.
    const auto news = [](const std::string& title) { return R"({"Type":"News","Title":")" + title + "\"}"; };
    std::string manyProgrammes = "[";
    // Five programmes beyond the bound, one element each; the second document puts five elements
    // beyond the bound in a single programme.
    for (size_t i = 0; i < KRProgramElements::MaxProgrammes + 5; ++i)
        manyProgrammes += std::string(i ? "," : "") + R"({"Name":"P)" + std::to_string(i) +
                          R"(","Elements":[)" + news("E" + std::to_string(i)) + "]}";
    manyProgrammes += "]";
    std::string manyElements = R"([{"Name":"P","Elements":[)";
    for (size_t i = 0; i < KRProgramElements::MaxElements + 5; ++i)
        manyElements += std::string(i ? "," : "") + news("E" + std::to_string(i));
    manyElements += "]}]";

    struct Row {
        std::string document;
        size_t size;
        std::string front, back;
    };
    // The newest programme comes first: with three programmes kept the list reads E2, marker, E1,
    // marker, E0, that is three elements plus two markers, hence 2 * MaxProgrammes - 1.
    const std::string lastProgramme = std::to_string(KRProgramElements::MaxProgrammes - 1);
    const std::string lastElement = std::to_string(KRProgramElements::MaxElements - 1);
    // News elements have no play state: the list shows them as markers.
    for (const Row& row : {
             // Every programme but the first has a marker.
             Row{manyProgrammes, 2 * KRProgramElements::MaxProgrammes - 1,
                 "News:E" + lastProgramme + " (marker)", "News:E0 (marker)"},
             Row{manyElements, KRProgramElements::MaxElements, "News:E" + lastElement + " (marker)",
                 "News:E0 (marker)"},
         }) {
        platform::LogCapture log;
        KRMetadataParser parser;
        parser.parseMetaData(row.document);
        ASSERT_TRUE(parser.elements && parser.elements->elements);
        const auto names = describe(*parser.elements);
        ASSERT_EQ(names.size(), row.size);
        EXPECT_EQ(names.front(), row.front);
        EXPECT_EQ(names.back(), row.back);
        // Each document breaks only one bound, so the warning is logged once per parse.
        EXPECT_EQ(log.count("the rest is left out"), 1u);
    }
}

// Fields of the wrong JSON type, null entries and non-object programmes must still yield one
// summary.
TEST_F(MetadataParse, OddlyTypedDocumentsNeverCrash) {
    for (const char* body : {
             R"([{"StationId":"14","Name":["x"],"Elements":"e","Hosts":{"a":1},"Images":7}])",
             R"([{"Elements":[null,1,"x",{"PlayState":"2","StopTime":{"a":1}}]},"second",null])",
             R"([{"Sponsors":"s","AppSettings":[1],"StartDateTime":12,"Elements":[{"Type":"Commercial"}]}])",
         }) {
        auto infos = request.parseMetaData(body);
        EXPECT_EQ(infos.size(), 1u) << body;
    }
    // A StationId given as a string is still read as the number 14.
    EXPECT_EQ(request.parseMetaData(R"([{"StationId":"14"}])")[0]->channelId, 14);
}

} // namespace
