/*
 * Tests that KRInfoPanelContext gets the same identity whether it is configured from a timeline
 * item or from a programme info, and when two contexts count as equal. The helpers turn a compact
 * Element into a KRProgramElement. That element then goes either through
 * KRTimelineItem::configureWithProgramElement and configureFromTimelineItem, or into a
 * KRProgramInfo and configureFromProgramInfo. Each test runs under a ScopedManualRunLoop, and
 * TearDown clears the shared channel provider so no test sees another's. The tests check equality
 * in both directions, the uid and description texts, the fields the timeline route copies, and the
 * programme info rebuilt from a context.
 */
#include "radio/context/KRInfoPanelContext.hpp"

#include "platform/ManualRunLoop.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"

#include <gtest/gtest.h>

namespace {

// Compact description of one programme element; empty strings, a zero start and a false news flag
// leave the matching field unset.
struct Element {
    std::string type{};
    std::string artist{}, track{}, programName{}, musicId{}, parent{};
    // Only a start above zero gives the element a startTime; with the default 0 the element has
    // none, which ProgramInfoRebuiltFromATimelineSong relies on.
    double start = 0;
    bool news = false;
};

// Every element starts on air and carries programme info whose "Name" is "Morgen", the value the
// rebuilt programme info is expected to report as its programName.
std::shared_ptr<KRProgramElement> makeElement(const Element& e) {
    auto element = std::make_shared<KRProgramElement>();
    element->elementType = e.type;
    element->artistName = e.artist;
    element->trackName = e.track;
    element->programName = e.programName;
    element->musicId = e.musicId;
    element->parentProgramName = e.parent;
    element->playState = KRProgramElement::PlayStateOnAir;
    if (e.start > 0) element->startTime = platform::Moment{e.start};
    // One news entry is enough for the programme-info route to add a programName, as
    // AProgrammeInfoGivesAProgrammeTextOnlyWithNewsEntries checks.
    if (e.news) element->newsElements = platform::Array{platform::Dictionary{{"Title", "n"}}};
    element->programInfo = platform::Dictionary{{"Name", "Morgen"}};
    return element;
}

// The timeline route overrides makeElement's play state: played unless onAir is true, so by
// default a timeline context is expected to report PlayStatePlayed.
KRInfoPanelContext fromTimeline(const Element& e, bool onAir = false) {
    KRTimelineItem item;
    auto element = makeElement(e);
    element->playState = onAir ? KRProgramElement::PlayStateOnAir : KRProgramElement::PlayStatePlayed;
    item.configureWithProgramElement(*element);
    KRInfoPanelContext context;
    context.configureFromTimelineItem(item);
    return context;
}

// The programme info's own programName is always "Morgen", whatever e.programName holds; only the
// element carries the Element's programme text.
KRInfoPanelContext fromProgramInfo(const Element& e) {
    KRProgramInfo info;
    info.element = makeElement(e);
    info.artist = e.artist;
    info.title = e.track;
    info.programName = "Morgen";
    KRInfoPanelContext context;
    context.configureFromProgramInfo(info);
    return context;
}

class KRInfoPanelContextTest : public ::testing::Test {
protected:
    platform::ScopedManualRunLoop loop;
    // The shared provider is process-wide, so it is reset after each test.
    void TearDown() override { KRChannelProvider::setSharedProvider(nullptr); }
};

// The cases show what makes up the identity. Music matches on music id, and start time is ignored.
// Without an id, the artist and track appear to decide. Other kinds match on programme text, and
// untexted ones on kind plus start time. The two routes agree only when they produce the same
// text.
TEST_F(KRInfoPanelContextTest, Equality) {
    const Element song{.type = "Music", .artist = "A", .track = "T", .musicId = "11", .start = 1000};
    const Element sameSongLater{.type = "Music", .artist = "A", .track = "T", .musicId = "11", .start = 5000};
    const Element otherSong{.type = "Music", .artist = "A", .track = "T2", .musicId = "12", .start = 1000};
    const Element noId{.type = "Music", .artist = "A", .track = "T", .start = 1000};
    const Element otherNoId{.type = "Music", .artist = "B", .track = "U", .start = 1000};
    const Element news{.type = "News", .programName = "Nyheter", .start = 1000, .news = true};
    const Element newsNoEntries{.type = "News", .programName = "Nyheter", .start = 1000};
    const Element editorial{
        .type = "Editorial", .programName = "Nyheter", .parent = "Nyheter", .start = 1000};
    const Element weather{.type = "Weather", .programName = "Været", .start = 1000};
    const Element traffic{.type = "Traffic", .start = 1000};
    const Element trafficLater{.type = "Traffic", .start = 2000};
    const Element weatherNoText{.type = "Weather", .start = 1000};

    // Both contexts of every case are built while the array is initialised, before any comparison
    // runs.
    const struct {
        const char* name;
        KRInfoPanelContext a, b;
        bool equal;
    } cases[] = {
        {"same song at two times", fromTimeline(song), fromTimeline(sameSongLater), true},
        {"two songs", fromTimeline(song), fromTimeline(otherSong), false},
        {"two songs without music id", fromTimeline(noId), fromTimeline(otherNoId), false},
        {"a song without music id, both routes", fromProgramInfo(noId), fromTimeline(noId), true},
        {"song, both routes", fromProgramInfo(song), fromTimeline(song), true},
        {"news and editorial with one programme text", fromTimeline(news), fromTimeline(editorial), false},
        {"news, both routes", fromProgramInfo(news), fromTimeline(news), true},
        // The programme info gives no programme text outside news entries; the timeline entry does.
        {"news without entries, both routes", fromProgramInfo(newsNoEntries), fromTimeline(newsNoEntries),
         false},
        {"weather, both routes", fromProgramInfo(weather), fromTimeline(weather), false},
        {"editorial, both routes", fromProgramInfo(editorial), fromTimeline(editorial), true},
        {"two traffic reports without text", fromTimeline(traffic), fromTimeline(trafficLater), false},
        {"elements of two kinds without text", fromTimeline(traffic), fromTimeline(weatherNoText), false},
        {"traffic without text, both routes", fromProgramInfo(traffic), fromTimeline(traffic), true},
    };
    // Each pair is compared both ways so a one-sided equals fails, and the trace shows both uid
    // texts when it does.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.a.uidString() + " vs " + c.b.uidString());
        EXPECT_EQ(c.a.equals(c.b), c.equal);
        EXPECT_EQ(c.b.equals(c.a), c.equal);
    }
}

// On the programme-info route, only a News element with entries gets a "programName" in
// contentDict, no element ever gets a "programTitle", and program always holds the info's own
// name.
TEST_F(KRInfoPanelContextTest, AProgrammeInfoGivesAProgrammeTextOnlyWithNewsEntries) {
    const struct {
        Element element;
        bool programName;
    } cases[] = {
        {{.type = "News", .programName = "Nyheter", .news = true}, true},
        {{.type = "News", .programName = "Nyheter"}, false},
        {{.type = "Weather", .programName = "Været"}, false},
        {{.type = "Traffic", .programName = "Trafikk"}, false},
        {{.type = "Program", .programName = "Morgen"}, false},
    };
    for (const auto& c : cases) {
        const auto context = fromProgramInfo(c.element);
        SCOPED_TRACE(c.element.type + (c.element.news ? " with entries" : ""));
        EXPECT_EQ(context.contentDict.count("programName"), c.programName ? 1u : 0u);
        EXPECT_EQ(context.contentDict.count("programTitle"), 0u);
        EXPECT_EQ(context.program, "Morgen"); // the programme info's own name
    }
}

// A uid is the type plus the music id for music, or the type plus the programme text otherwise.
// Without either it is the type, "Unknown" and the whole seconds of the start: 1000.5 gives
// "@1000". A blank context is just "Unknown", and description wraps the uid in "Context:[...]".
TEST_F(KRInfoPanelContextTest, IdentityTexts) {
    EXPECT_EQ(fromTimeline({.type = "Music", .musicId = "42"}).uidString(), "Music/42");
    EXPECT_EQ(fromTimeline({.type = "Weather", .programName = "Været"}).uidString(), "Weather/Været");
    EXPECT_EQ(fromTimeline({.type = "Traffic", .start = 1000.5}).uidString(), "Traffic/Unknown@1000");
    EXPECT_EQ(KRInfoPanelContext().uidString(), "Unknown");
    EXPECT_EQ(fromTimeline({.type = "News", .programName = "N", .news = true}).description(),
              "Context:[News/N]");
}

TEST_F(KRInfoPanelContextTest, TimelineRouteFields) {
    KRTimelineItem item;
    item.configureWithProgramElement(
        *makeElement({.type = "Music", .artist = "A", .track = "T", .musicId = "7"}));
    // The stream address is expected to reach contentDict under "stream" unchanged.
    item.stream = "http://127.0.0.1/clip.mp3";
    // No shared channel provider is set in this test, so no channel can match the id.
    item.channelId = 999;
    KRInfoPanelContext context;
    context.configureFromTimelineItem(item);
    EXPECT_EQ(context.playState, KRProgramElement::PlayStateOnAir);
    EXPECT_EQ(context.contentDict.at("stream").stringOr(), "http://127.0.0.1/clip.mp3");
    EXPECT_FALSE(context.channelName); // no channel has that id
    // The element has no start time here, and the text is expected to read "00:00".
    EXPECT_EQ(context.startTimeText(), "00:00");
    // The fromTimeline default (onAir false) yields a played context.
    EXPECT_EQ(fromTimeline({.type = "Music", .musicId = "7"}).playState, KRProgramElement::PlayStatePlayed);
}

// Rebuilding a programme info from a timeline song keeps artist, title, music id and type, takes
// programName from the programme info's "Name", and leaves image and start time empty.
TEST_F(KRInfoPanelContextTest, ProgramInfoRebuiltFromATimelineSong) {
    const auto info =
        fromTimeline({.type = "Music", .artist = "A", .track = "T", .musicId = "7"}).programInfo();
    EXPECT_EQ(info->artist, "A");
    EXPECT_EQ(info->title, "T");
    EXPECT_EQ(info->programName, "Morgen"); // the programme info's "Name"
    ASSERT_TRUE(info->element);
    EXPECT_EQ(info->element->musicId, "7");
    EXPECT_EQ(info->element->elementType, "Music");
    EXPECT_FALSE(info->image);
    EXPECT_FALSE(info->element->startTime);
}

} // namespace
