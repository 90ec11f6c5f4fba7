// The drawer screen over a provider the test answers by hand: the channel lists and answers that
// the broadcaster rarely gives (none, late, out of order, for a channel left meanwhile).

#include "../../playback/radio/FakeStreamPlayer.hpp"
#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/NotificationCenter.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "radio/images/KRImageCache.hpp"
#include "ui/Screen.hpp"
#include "ui/Window.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The test decides every answer here. The list comes from `list`, and timelines are built from
// `live`, either at once or held in `pendingTimeline`. Past entries are always held in
// `pendingPast` until the test calls it, and every channel asked for is recorded.
struct HandProvider : KRSkoraChannelProvider {
    void provideChannelList(ChannelListBlock block) override {
        // With answerList false, the block is never called and the screen keeps waiting. An empty
        // optional is passed on as it is.
        if (answerList) block(list);
    }
    // Keeping the block lets the test start a metadata cycle itself by calling `updates`.
    void subscribeToMetadataUpdates(UpdatedChannelsBlock block) override { updates = std::move(block); }
    void requestTimelineForChannel(const std::shared_ptr<KRChannelInfo>& channel,
                                   TimelineBlock completion) override {
        asked.push_back(channel);
        // Only the latest held request is kept, since a new one overwrites `pendingTimeline`. A
        // test that wants an earlier answer must move it out first.
        if (answerAtOnce)
            completion(timelineFor(channel));
        else
            pendingTimeline = [this, channel, completion] { completion(timelineFor(channel)); };
    }
    void requestPastElementsForChannel(const std::shared_ptr<KRChannelInfo>& channel,
                                       std::optional<platform::Moment> from,
                                       TimelineBlock completion) override {
        pastAsked.push_back(channel);
        pastFrom = from;
        // As with timelines, only the latest past completion is kept. `pastFrom` records the
        // moment the screen asked from.
        pendingPast = std::move(completion);
    }
    // A new timeline is built on each call. `operator[]` gives an empty list for an unknown name,
    // so such a channel gets an empty timeline, and a title missing from `types` is typed "Music".
    std::shared_ptr<KRTimeline> timelineFor(const std::shared_ptr<KRChannelInfo>& channel) {
        auto timeline = std::make_shared<KRTimeline>();
        for (const auto& [title, start] : live[channel->channelName])
            timeline->items.push_back(entry(title, start, types.count(title) ? types[title] : "Music"));
        return timeline;
    }
    static std::shared_ptr<KRTimelineItem> entry(const std::string& title, double start,
                                                 std::string type = "Music") {
        auto item = std::make_shared<KRTimelineItem>();
        item->title = title;
        item->elementType = std::move(type);
        item->startTime = platform::Moment{start};
        return item;
    }

    std::optional<KRChannelList> list;
    bool answerList = true; // false: the catalogue is never reached
    std::map<std::string, std::vector<std::pair<std::string, double>>> live;
    std::map<std::string, std::string> types; // by title; "Music" when not named
    UpdatedChannelsBlock updates;
    bool answerAtOnce = true;
    std::function<void()> pendingTimeline;
    KRChannelList asked, pastAsked;
    std::optional<platform::Moment> pastFrom;
    TimelineBlock pendingPast;
};

// Each channel starts with its own empty timeline object, which the screen later fills or reads.
std::shared_ptr<KRChannelInfo> channel(std::string name, std::int32_t id) {
    auto info = std::make_shared<KRChannelInfo>();
    info->channelName = std::move(name);
    info->channelId = id;
    info->streamUrl = "http://127.0.0.1:1/live/" + std::to_string(id) + ".aac";
    info->timeLine = std::make_shared<KRTimeline>();
    return info;
}

class DrawerScreenCases : public ::testing::Test {
protected:
    // Every shared manager and cache is reset, so no state carries between tests. The streamer
    // factory makes a FakeStreamPlayer for any address.
    void SetUp() override {
        KRPlaybackManager::resetSharedManager();
        KRAnalytics::resetSharedManager();
        QDRadioManager::resetSharedManager();
        QDRadioManager::setStreamerFactory(
            [](const std::string& address) -> std::shared_ptr<LiveStreamPlayer> {
                return std::make_shared<FakeStreamPlayer>(address);
            });
        KRImageCache::resetSharedCache();
        KRAdManager::resetSharedManager();
        KRChannelProvider::setSharedProvider(provider);
    }
    // The screen is detached and dropped, and the loop drained, before the provider and factory
    // are cleared. This way, work queued during teardown still runs while they are installed.
    void TearDown() override {
        if (window) window->setRootViewController(nullptr);
        screen.reset();
        loop->runUntilIdle();
        KRChannelProvider::setSharedProvider(nullptr);
        QDRadioManager::resetSharedManager();
        QDRadioManager::setStreamerFactory(nullptr);
        KRAdManager::resetSharedManager();
        KRImageCache::resetSharedCache();
    }
    // The screen loads only once it is a window's root. runUntilIdle lets loading and the
    // provider's immediate answers finish before any check.
    void start() {
        window = ui::make<ui::Window>(ui::Rect(0, 0, 320, 568));
        window->setRootViewController(screen);
        loop->runUntilIdle();
    }
    // Titles are read from the stage's timeline model in display order. The result is empty when
    // the model holds no items.
    std::vector<std::string> shownTitles() const {
        std::vector<std::string> titles;
        if (const auto& items = screen->stage().timelineModel()->timelineItems())
            for (const auto& item : *items)
                titles.push_back(item->title);
        return titles;
    }

    platform::ScopedManualRunLoop loop;
    ui::ScopedScreen phone{ui::Size{320, 568}, 2};
    std::shared_ptr<HandProvider> provider = std::make_shared<HandProvider>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<KRUI3ViewController> screen = std::make_shared<KRUI3ViewController>();
};

// The loop tries both a missing list and an empty one. Each round uses a new screen and clears
// `updates`, so the subscription check proves that this screen subscribed.
TEST_F(DrawerScreenCases, AnEmptyOrUnreadableListStopsTheSpinnerAndStillSubscribes) {
    for (std::optional<KRChannelList> list :
         {std::optional<KRChannelList>{}, std::optional<KRChannelList>{KRChannelList{}}}) {
        provider->list = list;
        provider->updates = nullptr;
        screen = std::make_shared<KRUI3ViewController>();
        platform::LogCapture log;
        start();
        EXPECT_TRUE(log.contains("0 channels provided"));
        EXPECT_EQ(screen->stage().loadingIndicator(), nullptr);
        ASSERT_NE(screen->stage().channelPicker(), nullptr);
        EXPECT_TRUE(screen->stage().channelPicker()->channelItems().empty());
        EXPECT_FALSE(screen->currentStationName());
        EXPECT_TRUE(provider->updates);
        EXPECT_FALSE(QDRadioManager::sharedManager().hasStream());
        window->setRootViewController(nullptr);
    }
}

// The notice is posted after the popup opens. The spinner and notice must still sit below the blur
// view, which means a lower index in the subview order.
TEST_F(DrawerScreenCases, WhileTheCatalogueCannotBeReachedItsSpinnerAndNoticeStayUnderThePopup) {
    provider->answerList = false;
    start();
    screen->topButtons().openRezazPopup();
    platform::NotificationCenter::defaultCenter().post(
        std::string(KRChannelProviderProtocol::ChannelListUnavailableNotification), nullptr);
    loop->runUntilIdle();
    const auto spinner = screen->stage().loadingIndicator();
    const auto notice = screen->stage().unavailableLabel();
    ASSERT_TRUE(spinner && notice);
    const auto& layers = screen->view()->subviews();
    // This returns a view's index among the screen's subviews. A view that is not found gets
    // `layers.size()`.
    auto depth = [&](const ui::View* view) {
        return std::find_if(layers.begin(), layers.end(), [&](const auto& v) { return v.get() == view; }) -
               layers.begin();
    };
    const auto blur = screen->blurView.lock();
    ASSERT_TRUE(blur);
    EXPECT_LT(depth(spinner.get()), depth(blur.get())) << "the spinner turns over the popup";
    EXPECT_LT(depth(notice.get()), depth(blur.get())) << "the notice is written over the popup";
    EXPECT_EQ(notice->superview(), screen->view().get());
}

// A cycle naming no channels still leads to the selected channel's live timeline, "a" and "b",
// being shown with the spinner gone.
TEST_F(DrawerScreenCases, AChannelWithoutAProgrammeStillShowsItsTimeline) {
    auto only = channel("Skora Solo", 1);
    provider->list = KRChannelList{only};
    provider->live["Skora Solo"] = {{"a", 100}, {"b", 200}};
    start();
    EXPECT_EQ(screen->stage().channelPicker()->selectedChannel(), only);
    ASSERT_TRUE(provider->updates);
    provider->updates({});
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(screen->stage().loadingIndicator(), nullptr);
}

// Held answers let the test choose their order: the second channel's answer arrives first, then
// the late one for the first channel. The display keeps "two", while the first channel's own
// timeline gets "one".
TEST_F(DrawerScreenCases, AnAnswerForAChannelLeftMeanwhileOnlyUpdatesThatChannel) {
    auto first = channel("Skora En", 1), second = channel("Skora To", 2);
    provider->list = KRChannelList{first, second};
    provider->live["Skora En"] = {{"one", 100}};
    provider->live["Skora To"] = {{"two", 100}};
    provider->answerAtOnce = false;
    start();
    provider->updates({});
    ASSERT_TRUE(provider->pendingTimeline);
    // Moving the held answer out keeps it from being overwritten by the request that selecting the
    // second channel makes.
    auto lateForFirst = std::move(provider->pendingTimeline);
    screen->stage().channelPicker()->channelSelected(second);
    provider->pendingTimeline();
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"two"}));
    lateForFirst();
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"two"}));
    ASSERT_EQ(first->timeLine->items.size(), 1u) << "the left channel keeps what was fetched for it";
    EXPECT_EQ(first->timeLine->items[0]->title, "one");

    // Older entries asked for the first channel and answered after leaving it go to that channel.
    screen->stage().channelPicker()->channelSelected(first);
    provider->pendingTimeline();
    // The past request is made while the first channel is shown and is answered after switching
    // away. Its entry must land in the first channel's pastElements, not in the shown list.
    screen->requestMoreTimelineEntries();
    auto answer = std::move(provider->pendingPast);
    screen->stage().channelPicker()->channelSelected(second);
    provider->pendingTimeline();
    auto past = std::make_shared<KRTimeline>();
    past->items = {HandProvider::entry("older", 50)};
    answer(past);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"two"}));
    ASSERT_TRUE(first->pastElements());
    EXPECT_EQ(first->pastElements()->size(), 1u);
}

TEST_F(DrawerScreenCases, OlderEntriesMergeByDateOneRequestAtATime) {
    auto only = channel("Skora Solo", 1);
    provider->list = KRChannelList{only};
    provider->live["Skora Solo"] = {{"live 1", 1000}, {"live 2", 1100}};
    start();
    provider->updates({});
    screen->requestMoreTimelineEntries();
    // The second call comes while the first is still unanswered and makes no new request.
    screen->requestMoreTimelineEntries();
    EXPECT_EQ(provider->pastAsked.size(), 1u) << "one request in flight at a time";
    ASSERT_TRUE(provider->pastFrom);
    // The oldest shown entry starts at 1000, so the request starts 1200 seconds earlier, at -200.
    EXPECT_EQ(provider->pastFrom->seconds, 1000 - 20 * 60)
        << "from the oldest entry, less the service's look-ahead";
    // The service promises no order: oldest first, newest first, mixed.
    auto past = std::make_shared<KRTimeline>();
    // The answer is out of order and is merged by start time: 700, 800, 900, then the live 1000
    // and 1100.
    past->items = {HandProvider::entry("p2", 800), HandProvider::entry("p1", 700),
                   HandProvider::entry("p3", 900)};
    provider->pendingPast(past);
    EXPECT_FALSE(screen->historyRequestInFlight());
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"p1", "p2", "p3", "live 1", "live 2"}));

    // The next pull asks from before the oldest past entry; an answer that adds nothing changes nothing.
    screen->requestMoreTimelineEntries();
    // The oldest entry is now p1 at 700, so the next request starts at 700 - 1200 = -500.
    EXPECT_EQ(provider->pastFrom->seconds, 700 - 20 * 60);
    auto same = std::make_shared<KRTimeline>();
    // p1 is already shown, so this answer must not add a duplicate.
    same->items = {HandProvider::entry("p1", 700)};
    provider->pendingPast(same);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"p1", "p2", "p3", "live 1", "live 2"}));
    EXPECT_FALSE(screen->historyRequestInFlight());
}

TEST_F(DrawerScreenCases, TheOnAirProgrammeKeepsItsPlaceJustBeforeTheNewestEntry) {
    auto only = channel("Skora Solo", 1);
    provider->list = KRChannelList{only};
    // As the poller lists them: the programme that started at 06:00 just before the song playing now.
    provider->live["Skora Solo"] = {
        {"song 1", 1000}, {"song 2", 1100}, {"morning show", 600}, {"song 3", 1200}};
    provider->types["morning show"] = "Program";
    start();
    provider->updates({});
    const std::vector<std::string> live = {"song 1", "song 2", "morning show", "song 3"};
    EXPECT_EQ(shownTitles(), live);
    // Older entries go before it all, in order among themselves; the live ones keep theirs.
    screen->requestMoreTimelineEntries();
    auto past = std::make_shared<KRTimeline>();
    past->items = {HandProvider::entry("p2", 800), HandProvider::entry("p1", 700)};
    provider->pendingPast(past);
    EXPECT_EQ(shownTitles(),
              (std::vector<std::string>{"p1", "p2", "song 1", "song 2", "morning show", "song 3"}));
    // A new cycle rebuilds the live part. The older entries merged earlier must stay in front of
    // it.
    provider->updates({}); // the next cycle
    EXPECT_EQ(shownTitles(),
              (std::vector<std::string>{"p1", "p2", "song 1", "song 2", "morning show", "song 3"}));
}

TEST_F(DrawerScreenCases, AChannelChangeShowsTheStoredTimelineWithoutOlderProgrammeEntries) {
    auto first = channel("Skora En", 1), second = channel("Skora To", 2);
    provider->list = KRChannelList{first, second};
    provider->answerAtOnce = false;
    start();
    // By start time these are song 100, morning 200, noon 300, news 400 and show 500. Only the
    // latest programme is kept, so morning and noon are dropped.
    second->timeLine->items = {HandProvider::entry("news", 400, "News"),
                               HandProvider::entry("show", 500, "Program"), HandProvider::entry("song", 100),
                               HandProvider::entry("morning", 200, "Program"),
                               HandProvider::entry("noon", 300, "Program")};
    screen->stage().channelPicker()->channelSelected(second);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"song", "news", "show"}));
    // Timelines are held, so the fresh one has not arrived and the spinner stays.
    EXPECT_NE(screen->stage().loadingIndicator(), nullptr) << "until the fresh timeline arrives";

    auto podcast = channel("Podcast", 3);
    // noSortOrFilter keeps the stored order, b, a, c, with both programmes kept.
    podcast->timeLine->noSortOrFilter = true;
    podcast->timeLine->items = {HandProvider::entry("b", 2, "Program"),
                                HandProvider::entry("a", 1, "Program"), HandProvider::entry("c", 3)};
    screen->stage().createTimelineForChannel(podcast);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"b", "a", "c"}));
}

} // namespace
