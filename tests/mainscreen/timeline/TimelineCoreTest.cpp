// What both main screens share: the channel pick and the artwork of on-air updates.

#include "../../radio/images/ImageTestSupport.hpp"
#include "../../radio/store/TempAppRoot.hpp"
#include "FakeStreamPlayer.hpp"
#include "TestServer.hpp"
#include "mainscreen/timeline/KRCatalogueUnavailableNotice.hpp"
#include "mainscreen/timeline/KRPastEntriesFetcher.hpp"
#include "mainscreen/timeline/KRTimelineArtworkChain.hpp"
#include "platform/ManualRunLoop.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/catalogue/KRChannelProviderProtocol.hpp"
#include "radio/images/KRImageCache.hpp"
#include "ui/Screen.hpp"

#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Records the two content-update callbacks as "change:" or "track:" plus the channel name, in call
// order, so a test can compare the whole sequence at once. The other delegate methods do nothing,
// and there is no station name.
struct RecordingScreen : KRMainControllerDelegate {
    void contentViewUpdateForChannelChange(std::shared_ptr<KRChannelInfo> c) override {
        calls.push_back("change:" + c->channelName);
    }
    void contentViewUpdateForTrackChange(std::shared_ptr<KRChannelInfo> c) override {
        calls.push_back("track:" + c->channelName);
    }
    void showPodcastPlayerWithSameChannel(bool) override {}
    void closePodcastPlayer() override {}
    void applyBackgroundSkin() override {}
    void showAdView(ui::ViewPtr, ui::Size) override {}
    void hideAdView() override {}
    std::optional<std::string> currentStationName() override { return std::nullopt; }
    // Tests clear this between phases, so that later checks see only the callbacks made after that
    // point.
    std::vector<std::string> calls;
};

// Each test starts and ends with fresh shared playback, analytics and radio managers, so no
// selection or stream carries over from another test. The streamer factory hands every stream
// address a FakeStreamPlayer. Teardown also drops the factory and empties the shared image cache,
// so artwork fetched in one test is never a cache hit in the next.
class TimelineCoreTest : public ::testing::Test {
protected:
    TimelineCoreTest() {
        KRPlaybackManager::resetSharedManager();
        KRAnalytics::resetSharedManager();
        QDRadioManager::resetSharedManager();
        QDRadioManager::setStreamerFactory(
            [](const std::string& address) { return std::make_shared<FakeStreamPlayer>(address); });
        // The screen is the delegate that receives change and track calls; the program view
        // callback records each programme the view beside the list is told about.
        selection->setDelegate(screen);
        selection->setProgramView(
            [this](const KRProgramInfo& program, bool) { shown.push_back(program.programName); });
    }
    ~TimelineCoreTest() override {
        QDRadioManager::resetSharedManager();
        QDRadioManager::setStreamerFactory(nullptr);
        KRPlaybackManager::resetSharedManager();
        KRImageCache::resetSharedCache();
    }
    // Builds a channel whose programme is the name plus " morgen", with artwork on the test
    // server. For example, channel(14, "Skora Radio") gives programme "Skora Radio morgen" with
    // artwork at server.url("/art/14"). The stream address ends in the id, so different channels
    // never share a stream URL.
    std::shared_ptr<KRChannelInfo> channel(int id, const std::string& name) {
        auto c = std::make_shared<KRChannelInfo>();
        c->channelId = id;
        c->channelName = name;
        c->streamUrl = "http://127.0.0.1:1/" + std::to_string(id);
        c->currentProgram = programme(name + " morgen", "/art/" + std::to_string(id));
        return c;
    }
    // Answers come on real threads; the gap between the chain's links runs on the virtual clock.
    bool settle(const std::function<bool()>& done) {
        for (int i = 0; i < 40 && !done(); ++i) {
            loop->runUntil(done, 100ms);
            // Advancing after each wait lets virtual timers fire, such as the delay between the
            // chain's links. Without it, the next request in the chain would never start.
            loop->advance(0.1);
        }
        return done();
    }
    std::shared_ptr<KRProgramInfo> programme(const std::string& name, const std::string& art) {
        auto p = std::make_shared<KRProgramInfo>();
        p->programName = name;
        p->image = std::make_shared<KRElementImage>();
        p->image->fullSizeUrl = server.url(art);
        return p;
    }

    platform::ScopedManualRunLoop loop;
    // A 320 by 568 point screen with a second argument of 2. The artwork test below expects 640
    // pixels, which is 320 times 2.
    ui::ScopedScreen phone{{320, 568}, 2};
    TempAppRoot root;
    testsupport::TestServer server;
    std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>();
    std::shared_ptr<KRChannelSelection> selection = std::make_shared<KRChannelSelection>();
    std::vector<std::string> shown; // what the view beside the list was told
};

TEST_F(TimelineCoreTest, APickOfTheSelectedChannelsNameChangesNothing) {
    auto one = channel(14, "Skora Radio"), two = channel(21, "Skora Pop"), twin = channel(22, "Skora Radio");
    ASSERT_TRUE(selection->pick(one, false));
    EXPECT_TRUE(screen->calls.empty()) << "the first pick tells the screen nothing";
    // The twin has its own id (22) but the selected channel's name, and the pick is refused. The
    // false result shows that pick compares names, not ids.
    EXPECT_FALSE(selection->pick(twin, true));
    EXPECT_EQ(selection->selectedChannel(), one);
    // The stream still plays the first channel's address, so a refused pick leaves playback alone.
    EXPECT_EQ(QDRadioManager::sharedManager().streamUrl(), one->streamUrl);
    // Only a pick that changes the selection reports a channel change and shows that channel's
    // current programme.
    ASSERT_TRUE(selection->pick(two, true));
    EXPECT_EQ(screen->calls, std::vector<std::string>{"change:Skora Pop"});
    EXPECT_EQ(shown, std::vector<std::string>{"Skora Pop morgen"});
    // Timeline answers go by the object: the twin of the selected channel is not it.
    EXPECT_TRUE(selection->isSelected(two));
    EXPECT_FALSE(selection->isSelected(channel(21, "Skora Pop")));
}

// Runs two cases with one fixture: an answer that arrives while its programme is still current,
// and one whose programme is replaced first. In both, the unselected channel's artwork waits until
// that channel is picked.
TEST_F(TimelineCoreTest, ArtworkLandsOnlyOnTheProgrammeItWasAskedForAndOtherChannelsWaitForTheirPick) {
    // The selected channel's answer comes late.
    server.route("/art/14", {.body = pngBytes(1000, 1000), .contentType = "image/png", .delay = 0.2});
    struct Case {
        const char* what;
        bool replacedMeanwhile;
        std::vector<std::string> calls;
        std::string otherArt; // its own each time: stored answers are not asked for again
    };
    for (const Case& c : {Case{"the programme still on air", false, {"track:Skora Radio"}, "/art/21"},
                          Case{"a programme replaced before its artwork came", true, {}, "/art/22"}}) {
        SCOPED_TRACE(c.what);
        server.route(c.otherArt, {.body = pngBytes(1000, 1000), .contentType = "image/png"});
        auto selected = channel(14, "Skora Radio"), other = channel(21, "Skora Pop");
        other->currentProgram = programme("Skora Pop morgen", c.otherArt);
        selection->pick(selected, false);
        screen->calls.clear();
        // The chain reads the selection it is given, so the pick above must come first for "Skora
        // Radio" to count as selected.
        KRTimelineArtworkChain artwork(selection);
        std::vector<std::string> rows;
        // The row callback runs once for each channel, in the order given, and before any artwork
        // arrives.
        artwork.update({selected, other}, [&](const KRChannelInfo& ch) { rows.push_back(ch.channelName); });
        EXPECT_EQ(rows, (std::vector<std::string>{"Skora Radio", "Skora Pop"}));
        if (c.replacedMeanwhile) {
            // The new programme replaces the one whose artwork was requested. The late answer must
            // not land on it, and must not cause a track call.
            selected->currentProgram = programme("Skora Radio natt", "/art/14");
            // A predicate that is never true makes this simply run the loop for 500 ms, longer
            // than the 0.2 s delay, so the answer has had time to arrive.
            loop->runUntil([] { return false; }, 500ms); // past the answer's delay
        } else {
            // Artwork for the programme still on air is set on it, and the screen gets exactly one
            // track call.
            ASSERT_TRUE(settle([&] { return selected->currentProgram->artistImage != nullptr; }));
        }
        EXPECT_EQ(screen->calls, c.calls);
        EXPECT_EQ(selected->currentProgram->artistImage != nullptr, !c.replacedMeanwhile);

        // No view shows the other channel's artwork: it waits, once however often the channel
        // changes, until the channel is picked, and then comes at once, with no track change.
        artwork.update({other}, nullptr);
        EXPECT_EQ(artwork.waitingCount(), 1u);
        EXPECT_EQ(server.hits(c.otherArt), 0u);
        // Picking the channel releases its queued request. The server is hit exactly once, and the
        // last call is the channel change, not a track change.
        ASSERT_TRUE(selection->pick(other, true));
        ASSERT_TRUE(settle([&] { return other->currentProgram->artistImage != nullptr; }));
        EXPECT_EQ(server.hits(c.otherArt), 1u);
        EXPECT_EQ(artwork.waitingCount(), 0u);
        ASSERT_FALSE(screen->calls.empty());
        EXPECT_EQ(screen->calls.back(), "change:Skora Pop")
            << "the picked channel's artwork brings no track change";
        // As large as a page of the timeline shows it on this screen, a pixel a point.
        const auto& image = other->currentProgram->artistImage;
        EXPECT_EQ(image->pixelWidth(), 640);
        EXPECT_EQ(image->scale(), 1.0);
        // Empties the cache and the selection, so the next case starts with no stored images and
        // nothing selected.
        KRImageCache::resetSharedCache();
        selection->clear();
    }
}

// The selected channel has a 10 by 10 cached logo, and its artwork path has no route on the
// server. The channel without a programme is used in the second half.
TEST_F(TimelineCoreTest, ASelectedProgrammeWithoutArtworkGetsTheLogoAndIsReportedAtOnce) {
    auto selected = channel(14, "Skora Radio"), other = channel(21, "Skora Pop"),
         bare = channel(30, "Skora Tom");
    bare->currentProgram = nullptr;
    selected->cachedImage = std::make_shared<QDCachedImage>();
    selected->cachedImage->image = ui::Image::create(ui::Size{10, 10}, 1);
    server.route("/art/21", {.body = pngBytes(10, 10), .contentType = "image/png"});
    selection->pick(selected, false);
    KRTimelineArtworkChain artwork(selection);
    // Only other is in the list, yet the selected channel's programme gets its logo as artist
    // image during this call. The check runs with no settling, and the screen gets one track call.
    artwork.update({other}, nullptr);
    EXPECT_EQ(selected->currentProgram->artistImage, selected->cachedImage->image);
    EXPECT_EQ(screen->calls, std::vector<std::string>{"track:Skora Radio"});
    // The programme now has an artist image, so a second update reports nothing more.
    artwork.update({other}, nullptr);
    EXPECT_EQ(screen->calls.size(), 1u) << "it has artwork now";

    // A selected channel without a programme: reported only for a screen that asks for it.
    selection->clear();
    // The selected channel now has no programme at all. By default the update stays silent; after
    // setReportsChannelsWithoutProgramme(true), the same update reports a track change for it.
    selection->pick(bare, false);
    screen->calls.clear();
    artwork.update({other}, nullptr);
    EXPECT_TRUE(screen->calls.empty());
    artwork.setReportsChannelsWithoutProgramme(true);
    artwork.update({other}, nullptr);
    EXPECT_EQ(screen->calls, std::vector<std::string>{"track:Skora Tom"});
}

// Answers the older-entries requests by hand; nothing else is asked of it here.
struct PastProvider : KRChannelProviderProtocol {
    void provideChannelList(ChannelListBlock) override {}
    std::optional<KRChannelList> channelList() const override { return std::nullopt; }
    void requestTimelineForChannel(const std::shared_ptr<KRChannelInfo>&, TimelineBlock) override {}
    void subscribeToMetadataUpdates(UpdatedChannelsBlock) override {}
    ui::ImagePtr imageForChannelName(std::string_view) const override { return nullptr; }
    std::optional<std::string> channelNameForId(std::int32_t) const override { return std::nullopt; }
    void updateMetadataNow() override {}
    void requestPastElementsForChannel(const std::shared_ptr<KRChannelInfo>&,
                                       std::optional<platform::Moment> from,
                                       TimelineBlock completion) override {
        asked.push_back(from);
        pending = std::move(completion);
    }
    std::vector<std::optional<platform::Moment>> asked;
    TimelineBlock pending;
};

// Makes a music entry. It has a start time only when one is given, which lets cases model entries
// without a start.
std::shared_ptr<KRTimelineItem> entry(const std::string& title, std::optional<double> start) {
    auto item = std::make_shared<KRTimelineItem>();
    item->title = title;
    item->elementType = "Music";
    if (start) item->startTime = platform::Moment{*start};
    return item;
}

TEST(PastEntriesFetcherTest, AsksFromBeforeTheOldestEntryTheChannelHolds) {
    // Twenty minutes in seconds (1200). The expected reference moment is the oldest start minus
    // this amount.
    constexpr double LookAhead = 20 * 60;
    struct Case {
        const char* what;
        KRTimelineItemList past, stored;
        std::optional<double> from;
    };
    // Traced for the last case: the past starts are 800, 700 and 900 and the stored start is 1000,
    // so the oldest is 700 and the result is 700 - 1200 = -500. When no entry has a start, the
    // result is empty, which means from now.
    const Case cases[] = {
        {"nothing held: from now", {}, {}, std::nullopt},
        {"entries without a start count for nothing", {entry("a", std::nullopt)}, {}, std::nullopt},
        {"the stored timeline alone", {}, {entry("b", 1100), entry("a", 1000)}, 1000 - LookAhead},
        // Past entries are kept in the order they arrived: the oldest need not be the first or last.
        {"the oldest of both lists",
         {entry("p2", 800), entry("p1", 700), entry("p3", 900)},
         {entry("a", 1000)},
         700 - LookAhead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh channel for each case, so past entries added in one case never reach the next.
        KRChannelInfo channel;
        for (const auto& item : c.past)
            channel.addPastElement(item);
        if (!c.stored.empty()) {
            channel.timeLine = std::make_shared<KRTimeline>();
            channel.timeLine->items = c.stored;
        }
        const auto from = KRPastEntriesFetcher::referenceMoment(channel);
        ASSERT_EQ(from.has_value(), c.from.has_value());
        if (from) {
            EXPECT_EQ(from->seconds, *c.from);
        }
    }
}

// The fetcher reports each request through asked, then either failed or answered. Only one request
// may be out at a time. An answer reaches the callbacks only while the fetcher still exists.
TEST(PastEntriesFetcherTest, OneRequestAtATimeAndTheScreenGetsOnlyWhatTheChannelDoesNotShow) {
    platform::ScopedManualRunLoop loop;
    PastProvider provider;
    std::vector<std::string> heard;
    auto fetcher = KRPastEntriesFetcher::make(
        {.asked = [&](const auto& c) { heard.push_back("asked " + c->channelName); },
         .failed = [&](const auto& c) { heard.push_back("failed " + c->channelName); },
         .answered =
             [&](const auto& c, const KRTimeline& answer, const KRTimelineItemList& fresh) {
                 std::string titles;
                 for (const auto& item : fresh)
                     titles += " " + item->title;
                 heard.push_back("answered " + c->channelName + " " + std::to_string(answer.items.size()) +
                                 ":" + titles);
             }});
    auto channel = std::make_shared<KRChannelInfo>();
    channel->channelName = "Skora Radio";
    channel->timeLine = std::make_shared<KRTimeline>();
    channel->timeLine->items = {entry("live", 1000)};

    // A null channel is refused before the provider is asked, so provider.asked stays at one
    // entry.
    EXPECT_FALSE(fetcher->request(nullptr, provider));
    ASSERT_TRUE(fetcher->request(channel, provider));
    EXPECT_FALSE(fetcher->request(channel, provider)) << "a second request while one is out";
    EXPECT_EQ(provider.asked.size(), 1u);
    EXPECT_TRUE(fetcher->inFlight());
    // A null timeline counts as a failure: failed is heard and the fetcher is free again.
    provider.pending(nullptr);
    EXPECT_FALSE(fetcher->inFlight());

    ASSERT_TRUE(fetcher->request(channel, provider)) << "a failed request may be asked again";
    auto answer = std::make_shared<KRTimeline>();
    answer->items = {entry("older", 500), entry("live", 1000)};
    // The answer holds "older" and "live". "live" matches the entry already in the channel's
    // timeline, so answered gets the full answer (2 items) but only "older" as fresh.
    provider.pending(answer);
    EXPECT_EQ(heard, (std::vector<std::string>{"asked Skora Radio", "failed Skora Radio", "asked Skora Radio",
                                               "answered Skora Radio 2: older"}));
    // Merging returns true when the channel gains the entry. A second entry built separately with
    // the same title and start returns false, so "already held" is judged by content, not by the
    // object.
    EXPECT_TRUE(KRPastEntriesFetcher::merge(*channel, {answer->items[0]}));
    EXPECT_FALSE(KRPastEntriesFetcher::merge(*channel, {entry("older", 500)})) << "already held";

    // A fetcher that is gone hears nothing of its last answer.
    ASSERT_TRUE(fetcher->request(channel, provider));
    // Destroying the fetcher with a request out means the later completion reaches no callback.
    // heard stays at 5: the four above plus the last "asked".
    fetcher.reset();
    provider.pending(answer);
    EXPECT_EQ(heard.size(), 5u);
}

// The word of an unreachable broadcaster comes once with the catalogue's failure while the screen
// waits, not once it has loaded, and goes with the notice.
TEST(CatalogueUnavailableNoticeTest, ShowsOnTheCataloguesFailureOnlyWhileTheScreenWaits) {
    // The notice places its label at the height returned by the top callback. An empty answer
    // means the screen has loaded and no label is shown.
    ui::ScopedScreen phone{{320, 568}};
    const auto failed = [] {
        platform::NotificationCenter::defaultCenter().post(
            std::string(KRChannelProviderProtocol::ChannelListUnavailableNotification), nullptr);
    };
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, 568));
    std::optional<double> top = 300;
    auto notice = std::make_unique<KRCatalogueUnavailableNotice>(root, [&] { return top; });
    // No label exists before any failure is posted.
    EXPECT_FALSE(notice->label());
    failed();
    // Two failures still give a single label, one subview of the root, placed at the top value of
    // 300.
    failed();
    const auto label = notice->label();
    ASSERT_TRUE(label);
    EXPECT_EQ(root->subviews().size(), 1u);
    EXPECT_EQ(label->frame().y(), 300);
    EXPECT_EQ(label->text(), KRCatalogueUnavailableNotice::Text);
    // Destroying the notice removes its label from the root, and a later failure reaches no one.
    notice.reset();
    EXPECT_EQ(label->superview(), nullptr);
    failed(); // nobody listens any more

    top.reset(); // the screen has loaded
    // This notice's callback returns no top, so a failure adds nothing to the root.
    KRCatalogueUnavailableNotice loaded(root, [&] { return top; });
    failed();
    EXPECT_FALSE(loaded.label());
    EXPECT_TRUE(root->subviews().empty());
}

} // namespace
