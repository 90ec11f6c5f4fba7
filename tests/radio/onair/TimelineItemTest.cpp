// Timeline entries: fill per type, time texts, identity, equality, host names, the copy format,
// the timeline from the poller's elements and the merge with past elements.

#include "OnAirTestSupport.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/onair/KROnAirTimelineParser.hpp"
#include "radio/onair/KRTimeline.hpp"
#include "radio/onair/NSStringNames.hpp"
#include "radio/onair/QDMetadataManager.hpp"

#include <gtest/gtest.h>

using onairtest::json;
using platform::Value;

namespace {

// Builds one item from an element's JSON and its programme's JSON. The default programme has the
// name Show, StationId 14 and two hosts, so "Hosts" shows up in every row's content keys.
std::shared_ptr<KRTimelineItem> itemFrom(const char* element,
                                         const char* programme = R"({"Name":"Show","StationId":14,
                                             "Hosts":[{"Name":"Ann Lee"},{"Name":"Bo Ek"}]})") {
    KRProgramElement e;
    e.parseElementDictionary(json(element), json(programme));
    auto item = std::make_shared<KRTimelineItem>();
    item->configureWithProgramElement(e);
    return item;
}

// The fixture sets the manual clock to the fixture's now, so time texts and on-air state are read
// against one fixed moment.
class TimelineItemFill : public ::testing::Test {
protected:
    TimelineItemFill() { loop->setNow(onairtest::FixtureNow); }
    platform::ScopedManualRunLoop loop;
};

// The test main runs in Europe/Oslo: 07:48 GMT shows as 08:48.
TEST_F(TimelineItemFill, PerType) {
    // One row per element: the expected type name, time text, the three texts, and the content
    // dictionary keys in iteration order.
    struct Row {
        const char* element;
        const char* type;
        const char* time;
        const char* artist;
        const char* title;
        const char* program;
        std::vector<std::string> contentKeys;
    };
    // Event elements become "Editorial". Start times are read both as "+0000" text and as ISO "Z"
    // text. A News element without a start time shows "00:00". The Commercial with start and stop
    // shows a range, while the Music element shows only its start: 07:48:20 GMT is 08:48 in Oslo.
    const Row rows[] = {
        {R"({"Type":"Music","PlayState":2,"MusicId":"42","Artist":{"Name":"A"},"TrackTitle":"T",
             "StartTime":"2026-12-14 07:48:20 +0000","StopTime":"2026-12-14 07:51:40 +0000"})",
         "Music",
         "08:48",
         "A",
         "T",
         "",
         {"Hosts", "MusicId", "programInfo"}},
        {R"({"Type":"News","PlayState":3,"Title":"Nyheter","StartTime":"2026-12-14 07:00:00 +0000",
             "Elements":[{"Link":"l"}]})",
         "News",
         "08:00",
         "",
         "",
         "Nyheter",
         {"Hosts", "News", "programInfo", "programName"}},
        {R"({"Type":"News","PlayState":3})", "News", "00:00", "", "", "", {"Hosts", "News", "programInfo"}},
        {R"({"Type":"Event","PlayState":3,"Title":"E","StartTime":"2026-12-14T06:05:00Z","Sponsors":[{"a":1}]})",
         "Editorial",
         "07:05",
         "",
         "",
         "E",
         {"Hosts", "editorialInfo", "hostInfo", "parentProgramName", "programInfo", "sponsor"}},
        {R"({"Type":"Weather","PlayState":3,"Title":"W","StartTime":"2026-12-14T06:05:00Z"})",
         "Weather",
         "07:05",
         "",
         "",
         "W",
         {"Hosts", "programInfo", "programTitle"}},
        {R"({"Type":"Commercial","PlayState":2,"Title":"C","StartTime":"2026-12-14T07:45:00Z",
             "StopTime":"2026-12-14T07:55:00Z","Elements":[]})",
         "Commercial",
         "08:45 - 08:55",
         "",
         "",
         "C",
         {"Hosts", "commercialElements", "programInfo", "programTitle"}},
    };
    for (const Row& row : rows) {
        auto item = itemFrom(row.element);
        EXPECT_EQ(item->elementType, row.type) << row.element;
        EXPECT_EQ(item->time, row.time) << row.element;
        EXPECT_EQ(item->artist, row.artist);
        EXPECT_EQ(item->title, row.title);
        EXPECT_EQ(item->program, row.program);
        std::vector<std::string> keys;
        // Keys are gathered in iteration order, so each expected list, written in byte order, also
        // checks the order.
        for (const auto& [key, value] : item->contentDictionary)
            keys.push_back(key);
        EXPECT_EQ(keys, row.contentKeys) << row.element;
    }
}

TEST_F(TimelineItemFill, ProgrammeOnAirShowsItsTimeRange) {
    // The item at index 9 of the station 14 fixture is the programme element. Its 07:00 - 10:00
    // range is shown, and it is expected to be on air and removable.
    QDMetadataRequest request(14);
    request.parseMetaData(onairtest::fixtureText());
    const auto& programme = *(*request.elements()->elements)[9];
    KRTimelineItem item;
    item.configureWithProgramElement(programme);
    EXPECT_EQ(item.time, "07:00 - 10:00");
    EXPECT_TRUE(item.onAir);
    EXPECT_TRUE(item.removeableItem);
    EXPECT_EQ(item.program, "Morgenshow");
    EXPECT_EQ(item.metadataUrl, "https://web.example.test/morgen");
    // As the keys here and below show, the key is the time text followed by the non-empty texts,
    // each ending in a slash: "07:00 - 10:00/Morgenshow/" for a programme, "00:00/A/T/" for a
    // song.
    EXPECT_EQ(item.key(), "07:00 - 10:00/Morgenshow/");
    EXPECT_EQ(item.hostNames(), (std::vector<std::string>{"Ann Lee", "Bo Ek"}));
    // Two hosts are written as "Med" and their first names joined by "og".
    EXPECT_EQ(item.formattedHostNames(), "Med Ann og Bo");
}

TEST_F(TimelineItemFill, ElementWithoutTypeIsLoggedAndFilledAsMusic) {
    platform::LogCapture log;
    auto item = itemFrom(R"({"PlayState":3,"Artist":{"Name":"A"},"TrackTitle":"T"})");
    EXPECT_TRUE(log.contains("Error"));
    EXPECT_EQ(item->artist, "A");
    EXPECT_EQ(item->key(), "00:00/A/T/");
    EXPECT_EQ(item->formattedLine1(), "A");
    EXPECT_EQ(item->formattedLine2(), "T");
}

// Makes a bare item with only the fields equality reads; a nullopt start leaves startTime unset.
KRTimelineItem entry(std::optional<double> start, const char* artist, const char* title,
                     const char* program) {
    KRTimelineItem i;
    if (start) i.startTime = platform::Moment{*start};
    i.artist = artist;
    i.title = title;
    i.program = program;
    return i;
}

TEST(TimelineItem, EqualityIsDecidedByTheReceiver) {
    struct Row {
        const char* name;
        KRTimelineItem receiver;
        KRTimelineItem other;
        bool equal;
    };
    // Rules the rows check, always asked of the receiver. A receiver with a start and a programme
    // matches on start and programme and ignores the texts. One with a start only matches the same
    // start whatever the other's programme. One without a start compares artist and title. A
    // receiver with nothing set equals only another empty entry.
    const Row rows[] = {
        {"SameSong", entry(100, "A", "T", ""), entry(100, "A", "T", ""), true},
        {"OtherStart", entry(100, "A", "T", ""), entry(101, "A", "T", ""), false},
        {"OtherTitle", entry(100, "A", "T", ""), entry(100, "A", "U", ""), false},
        {"StartAndSameProgramme", entry(100, "", "", "P"), entry(100, "X", "Y", "P"), true},
        {"StartOnlyEqualsAnyProgramme", entry(100, "", "", ""), entry(100, "", "", "Q"), true},
        {"StartOnlyOtherStart", entry(100, "", "", ""), entry(200, "", "", "Q"), false},
        {"NoStartComparesTexts", entry(std::nullopt, "A", "T", ""), entry(100, "A", "T", ""), true},
        // An entry with nothing to compare must not swallow every other entry.
        {"EmptyVsEntry", entry(std::nullopt, "", "", ""), entry(100, "A", "T", "P"), false},
        {"EmptyVsEmpty", entry(std::nullopt, "", "", ""), entry(std::nullopt, "", "", ""), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.receiver.equals(row.other), row.equal) << row.name;
}

TEST(TimelineItem, HostNamesPerTypeAndCount) {
    platform::ScopedManualRunLoop loop;
    // The third host has no Name and is skipped, so three names remain.
    const char* three =
        R"({"Name":"P","Hosts":[{"Name":"Ann Lee"},{"Name":"Bo Ek"},{"Images":[]},{"Name":"Cy Ray"}]})";
    const char* one = R"({"Name":"P","Hosts":[{"Name":"Ann Lee"}]})";
    const char* none = R"({"Name":"P"})";
    struct Case {
        const char* element;
        const char* programme;
        std::optional<std::string> text;
    };
    for (const Case& c : {
             // Three hosts give first names with commas and "og" but no "Med"; one host gives
             // "Med" and the full name. The element's own hosts are used instead of the
             // programme's. Editorial gives the programme name, and Music gives none.
             Case{R"({"Type":"News"})", three, "Ann, Bo og Cy"},
             Case{R"({"Type":"News"})", one, "Med Ann Lee"},
             Case{R"({"Type":"News"})", none, std::nullopt},
             Case{R"({"Type":"News","Hosts":[{"Name":"Di Sol"},{"Name":"Ed"}]})", three, "Med Di og Ed"},
             Case{R"({"Type":"Editorial"})", three, "P"},
             Case{R"({"Type":"Music"})", three, std::nullopt},
         }) {
        KRProgramElement e;
        e.parseElementDictionary(json(c.element), json(c.programme));
        KRTimelineItem item;
        item.configureWithProgramElement(e);
        EXPECT_EQ(item.formattedHostNames(), c.text) << c.element << " " << c.programme;
    }
    platform::LogCapture log;
    // A Music item has no host names at all, and the log says why.
    KRTimelineItem song;
    song.elementType = "Music";
    EXPECT_EQ(song.hostNames(), std::nullopt);
    EXPECT_TRUE(log.contains("Not showing hosts for type Music"));
    // firstName keeps the text before the first space; a single word comes back whole.
    EXPECT_EQ(NSStringNames::firstName("Ann Lee Berg"), "Ann");
    EXPECT_EQ(NSStringNames::firstName("Cher"), "Cher");
}

TEST(TimelineItem, CopyFormatKeepsTextsTimesAndContent) {
    KRTimelineItem item = entry(1797234600, "A", "T", "");
    item.elementType = "Music";
    item.time = "08:50";
    item.onAir = true;
    item.playing = true;
    item.channelId = 14;
    item.contentDictionary = {{"MusicId", "42"}};
    item.image = std::make_shared<KRElementImage>();
    item.image->fullSizeUrl = "https://img/x.jpg";
    item.metadataUrl = "https://web/x";
    item.stream = "https://media/x.mp3";

    // The stored key is computed from time, artist and title, and the image goes in as its
    // full-size URL. The empty program is left out, not stored as an empty text.
    platform::Dictionary stored;
    item.storeToDictionary(stored);
    EXPECT_EQ(stored["key"].stringOr(), "08:50/A/T/");
    EXPECT_EQ(stored["imageUrl"].stringOr(), "https://img/x.jpg");
    EXPECT_FALSE(stored.contains("program"));
    EXPECT_EQ(stored["channelId"].integerOr(), 14);

    // The duplicate keeps identity, timing, state, content and channel, so it compares equal to
    // its source.
    auto copy = item.duplicate();
    EXPECT_EQ(copy->key(), item.key());
    EXPECT_TRUE(copy->equals(item));
    EXPECT_EQ(copy->startTime, item.startTime);
    EXPECT_TRUE(copy->onAir && copy->playing);
    EXPECT_EQ(copy->contentDictionary, item.contentDictionary);
    EXPECT_EQ(copy->channelId, 14);
    // A past copy stands in for the entry on the screens: it keeps its picture, page and audio.
    ASSERT_NE(copy->image, nullptr);
    EXPECT_EQ(copy->image->fullSizeUrl, "https://img/x.jpg");
    EXPECT_EQ(copy->stream, "https://media/x.mp3");
    EXPECT_EQ(copy->metadataUrl, "https://web/x");

    // A stored key is ignored; a broken image leaves no image.
    stored["key"] = "forged";
    // configureFromDictionary recomputes the key from the stored texts. Three bytes that are no
    // image leave fullImage null instead of failing.
    stored["image"] = platform::Bytes{1, 2, 3};
    KRTimelineItem read;
    read.configureFromDictionary(stored);
    EXPECT_EQ(read.key(), "08:50/A/T/");
    EXPECT_EQ(read.fullImage, nullptr);
}

class TimelineFromPoller : public ::testing::Test {
protected:
    // Each test gets a fresh shared metadata manager; the destructor removes it so later tests see
    // none.
    TimelineFromPoller() {
        loop->setNow(onairtest::FixtureNow);
        QDMetadataManager::setSharedManager(manager);
    }
    ~TimelineFromPoller() override { QDMetadataManager::setSharedManager(nullptr); }

    std::vector<std::string> timelineOf(std::int32_t channelId) {
        std::vector<std::string> out;
        bool called = false;
        KROnAirTimelineParser().requestTimelineForChannelID(channelId,
                                                            [&](const std::shared_ptr<KRTimeline>& t) {
                                                                called = true;
                                                                for (const auto& item : t->items) {
                                                                    EXPECT_EQ(item->channelId, channelId);
                                                                    out.push_back(item->formattedLine1());
                                                                }
                                                            });
        EXPECT_TRUE(called); // answered before returning
        return out;
    }

    platform::ScopedManualRunLoop loop;
    std::shared_ptr<QDMetadataManager> manager = std::make_shared<QDMetadataManager>();
};

TEST_F(TimelineFromPoller, KeepsPlayedAndPlayingEntriesWithImagesInListOrder) {
    // With no request for the channel there is nothing to read, and a request that has not been
    // answered yet gives an empty timeline as well.
    EXPECT_TRUE(timelineOf(14).empty()); // no request for the channel yet
    manager->addReqestForChannel(14);
    EXPECT_TRUE(timelineOf(14).empty()); // no answer yet

    manager->requests()[0]->parseMetaData(onairtest::fixtureText());
    // After the fixture is parsed, the played and playing entries come back in this order, from
    // the first song to the advert.
    EXPECT_EQ(timelineOf(14),
              (std::vector<std::string>{"Fjellbekk", "Lumi Hav", "Intervju", "Konsert i parken", "Nyheter",
                                        "Trafikk", "Været", "Morgenshow", "Reklame"}));
}

TEST_F(TimelineFromPoller, MusicMarkerWeatherNewsGivesMusicAndWeather) {
    manager->addReqestForChannel(3);
    // One programme: News (3, no image), Weather (3), Music (2, with image); the later programme's
    // marker lands between Music and Weather once the list is in reverse order.
    manager->requests()[0]->parseMetaData(R"([
        {"StationId":3,"Name":"P1","Elements":[{"Type":"News","PlayState":3,"Title":"N"},
                                              {"Type":"Weather","PlayState":3,"Title":"W"}]},
        {"StationId":3,"Name":"P2","Elements":[{"Type":"Music","PlayState":2,"Artist":{"Name":"M"},
                                               "Images":[{"Url":"m"}]}]}])");
    // Only the playing song and then the weather remain; no News entry comes back.
    EXPECT_EQ(timelineOf(3), (std::vector<std::string>{"M", "W"}));
}

TEST(Timeline, MergeWithPastElements) {
    auto item = [](const char* program) {
        auto i = std::make_shared<KRTimelineItem>();
        i->program = program;
        return i;
    };
    // Items with only a programme name, so every merge below is decided by programme.
    auto a = item("A"), b = item("B"), x = item("X"), y = item("Y");
    KRTimeline timeline;
    timeline.items = {a, b};
    auto names = [](const KRTimelineItemList& list) {
        std::vector<std::string> out;
        for (const auto& i : list)
            out.push_back(i->program);
        return out;
    };
    // Past items come first, in reverse order, followed by the current items.
    EXPECT_EQ(names(timeline.itemsMergedWithPastElements({x, y})),
              (std::vector<std::string>{"Y", "X", "A", "B"}));
    // A past item equal to a current one is dropped, so only Y is added.
    EXPECT_EQ(names(timeline.itemsMergedWithPastElements({item("A"), y})),
              (std::vector<std::string>{"Y", "A", "B"}));
    // Equal past items are not deduplicated against each other: both X entries stay.
    EXPECT_EQ(names(timeline.itemsMergedWithPastElements({x, item("X")})),
              (std::vector<std::string>{"X", "X", "A", "B"}));
    // containsTimelineItem returns the current item that matches, the same pointer b, or null when
    // none does.
    EXPECT_EQ(timeline.containsTimelineItem(*item("B")), b);
    EXPECT_EQ(timeline.containsTimelineItem(*y), nullptr);

    // Which side asks matters: an entry without programme equals anything with the same (absent) start.
    auto blank = std::make_shared<KRTimelineItem>(entry(5, "", "", ""));
    auto later = std::make_shared<KRTimelineItem>(entry(5, "", "", "Z"));
    timeline.items = {later};
    // existsInCurrentElements lets the argument compare, and the blank matches any programme at
    // start 5. containsTimelineItem lets each current item compare, and later, with programme Z,
    // does not match the blank.
    EXPECT_TRUE(timeline.existsInCurrentElements(*blank));
    EXPECT_EQ(timeline.containsTimelineItem(*blank), nullptr);
    EXPECT_TRUE(timeline.needsTimelineRequest());
}

} // namespace
