// The drawer screen's controls on the virtual clock: top buttons, the drawer through the screen,
// the popup's steps and re-entry, podcast mode's places and its remote events, and rotation.

#include "../../playback/radio/FakeStreamPlayer.hpp"
#include "../../radio/store/TempAppRoot.hpp"
#include "mainscreen/drawer/KRNowPlayingView.hpp"
#include "mainscreen/drawer/KRPodcastBarView.hpp"
#include "mainscreen/drawer/KRPodcastTimelineView.hpp"
#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "mainscreen/timeline/KRContentImageView.hpp"
#include "media/AudioSink.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/NotificationCenter.hpp"
#include "platform/Settings.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "radio/shell/KRAppDelegate.hpp"
#include "radio/ui/UIButtonWithBlock.hpp"
#include "render/Renderer.hpp"
#include "speakup/ui/KRToolbarSpeakUpPanel.hpp"
#include "ui/Animation.hpp"
#include "ui/Label.hpp"
#include "ui/Screen.hpp"
#include "ui/Window.hpp"

#include <arpa/inet.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A view the screen holds, which the test needs to be there.
template <class T> T& must(const std::shared_ptr<T>& view) {
    // Aborts instead of failing an assertion, so a missing view stops the run before any
    // dereference. It returns a reference so calls can chain on the view.
    if (!view) std::abort();
    return *view;
}

// Accepts any format and discards every sample, so episodes play through the offline player
// without an audio device.
struct QuietSink : media::AudioSink {
    bool open(const media::SinkFormat&) override { return true; }
    bool write(const std::int16_t*, std::size_t) override { return true; }
    std::string name() const override { return "quiet"; }
};

// An episode's server that takes the connection and never answers: the episode stays loading,
// playing as far as the app can tell, until the test ends it.
class SilentEpisodeServer {
public:
    // A zero-initialised address has port 0, so the system picks a free loopback port, which
    // getsockname then reads back. Any failing socket, bind, listen or getsockname aborts the run.
    // Connections are never accepted, so a client waits for a reply that never comes.
    SilentEpisodeServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(fd_, 4) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            std::abort();
        port_ = ntohs(address.sin_port);
    }
    // Closing the listening socket ends the connections still waiting on it.
    ~SilentEpisodeServer() { ::close(fd_); }
    // Percent-escaped, as a page sends it.
    std::string escapedAddress(const std::string& name) const {
        return "http%3A%2F%2F127.0.0.1%3A" + std::to_string(port_) + "%2F" + name;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

class DrawerControlsTest : public ::testing::Test {
protected:
    // Live streams use fake players, and the offline player writes to QuietSink. Shared managers
    // and the channel provider start empty, so each test builds its own screen state.
    void SetUp() override {
        QDRadioManager::resetSharedManager();
        KRPlaybackManager::resetSharedManager();
        KRAdManager::resetSharedManager();
        KRChannelProvider::setSharedProvider(nullptr);
        QDRadioManager::setStreamerFactory(
            [](const std::string& address) -> std::shared_ptr<LiveStreamPlayer> {
                return std::make_shared<FakeStreamPlayer>(address);
            });
        media::MediaPlayer::Options options;
        options.sinkFactory = [] { return std::make_unique<QuietSink>(); };
        KROfflinePlayer::setPlayerOptions(options);
        KROfflinePlayer::resetSharedPlayer();
    }
    // Animations are cancelled and the root controller detached before the screen is dropped, so
    // nothing still animates or refers to it. Player options are then reset to defaults for the
    // next test.
    void TearDown() override {
        ui::cancelAllAnimations();
        if (window) window->setRootViewController(nullptr);
        screen.reset();
        KROfflinePlayer::resetSharedPlayer();
        KROfflinePlayer::setPlayerOptions({});
        QDRadioManager::setStreamerFactory(nullptr);
        QDRadioManager::resetSharedManager();
        KRChannelProvider::setSharedProvider(nullptr);
        KRAnalytics::resetSharedManager();
    }
    // The screen in a window of the screen's size, with a drawer of no channels.
    void show(ui::Size size) {
        // Emplacing into the optional replaces any earlier screen size, so a test may call show
        // again with another size. The window matches the size, and the drawer is built with no
        // channels.
        screenSize.emplace(size);
        window = ui::make<ui::Window>(ui::Rect({0, 0}, size));
        window->setRootViewController(screen);
        screen->stage().createChannelPickerWithChannels({});
    }
    // Returns the x position and text of each label in the button row, in subview order. The
    // buttons themselves are skipped.
    std::vector<std::pair<double, std::string>> buttonPlaces() {
        std::vector<std::pair<double, std::string>> places;
        for (const auto& view : must(screen->channelButtonContainer.lock()).subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view))
                places.emplace_back(view->frame().x(), label->text());
        return places;
    }
    // One popup step on the virtual clock; opening and closing each take two.
    void step() { loop->advance(KRDrawerPopupPresenter::StepDuration); }

    // Members are destroyed in reverse order, so the screen and window go before the log capture
    // and the run loop.
    platform::ScopedManualRunLoop loop;
    TempAppRoot root;
    platform::LogCapture log;
    std::optional<ui::ScopedScreen> screenSize;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<KRUI3ViewController> screen = std::make_shared<KRUI3ViewController>();
};

// With no channel only "Send inn" is made, in the rightmost of four 80-point slots at x = 240.
// Three navigation links then fill the slots leftward at 80-point steps: 240, 160, 80, 0.
TEST_F(DrawerControlsTest, TopButtonsFillTheSlotsFromTheRight) {
    show({320, 568});
    auto& container = must(screen->channelButtonContainer.lock());
    container.setFrame({0, 66, 320, 56});
    auto channel = std::make_shared<KRChannelInfo>();
    screen->topButtons().createTopButtonsForChannel(nullptr);
    EXPECT_EQ(buttonPlaces(), (std::vector<std::pair<double, std::string>>{{240, "Send inn"}}));

    channel->navigationPodcast = "http://127.0.0.1/podcast";
    channel->navigationVideo = "http://127.0.0.1/video";
    channel->navigationRecent = "http://127.0.0.1/news";
    screen->topButtons().createTopButtonsForChannel(channel);
    EXPECT_EQ(buttonPlaces(), (std::vector<std::pair<double, std::string>>{
                                  {240, "Send inn"}, {160, "Podkast"}, {80, "Video"}, {0, "Aktuelt"}}));
    // Each button is 80 by 80, and each title label sits at y = 30 with size 80 by 20. The icon
    // must lie between y 0 and 30 and be centred at x = 40.
    for (const auto& view : container.subviews()) {
        if (auto button = std::dynamic_pointer_cast<UIButtonWithBlock>(view)) {
            EXPECT_EQ(view->frame().size, ui::Size(80, 80));
            // The icon sits above its title, not under the title's text.
            button->layoutSubviews();
            const ui::Rect icon = button->imageView().frame();
            EXPECT_GT(icon.height(), 0);
            EXPECT_LE(icon.maxY(), 30.0);
            EXPECT_GE(icon.y(), 0.0);
            EXPECT_DOUBLE_EQ(icon.midX(), 40.0);
        } else
            EXPECT_EQ((std::pair{view->frame().y(), view->frame().size}),
                      (std::pair{30.0, ui::Size(80, 20)}));
    }

    // With podcast and video cleared, "Aktuelt" moves into the next free slot at 160, leaving no
    // gap.
    channel->navigationPodcast.clear();
    channel->navigationVideo.clear();
    screen->topButtons().createTopButtonsForChannel(channel);
    EXPECT_EQ(buttonPlaces(),
              (std::vector<std::pair<double, std::string>>{{240, "Send inn"}, {160, "Aktuelt"}}));
    // Index 2 is taken as the news button, which relies on the row's subviews coming as
    // button-then-label pairs.
    auto news = std::dynamic_pointer_cast<UIButtonWithBlock>(container.subviews().at(2));
    ASSERT_TRUE(news);
    // Pressing the button logs the address and hands it to the popup.
    news->buttonPressed();
    EXPECT_TRUE(log.contains("Opening popup with http://127.0.0.1/news"));
    EXPECT_EQ(screen->popup().url(), "http://127.0.0.1/news");
}

// On a 768 by 1024 tablet each slot is 768 / 4 = 192 wide. The title label is 40 tall at y = 64
// and must fit in the row, and the icon stays above y = 64.
TEST_F(DrawerControlsTest, OnATabletTheButtonRowGrowsToHoldItsTitlesAndThePagesMoveDown) {
    show({768, 1024});
    auto& container = must(screen->channelButtonContainer.lock());
    const auto& titles = must(screen->channelTitleView.lock());
    const auto& content = must(screen->contentContainer.lock());
    screen->topButtons().createTopButtonsForChannel(nullptr);
    auto label = std::dynamic_pointer_cast<ui::Label>(container.subviews().back());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->frame(), ui::Rect(576, 64, 192, 40));
    EXPECT_LE(label->frame().maxY(), container.bounds().height()) << "the title is not cut off";
    auto button = std::dynamic_pointer_cast<UIButtonWithBlock>(container.subviews().front());
    ASSERT_TRUE(button);
    button->layoutSubviews();
    EXPECT_LE(button->imageView().frame().maxY(), 64.0);
    EXPECT_GE(titles.frame().y(), container.frame().maxY()) << "the channel title stays clear of the row";
    EXPECT_DOUBLE_EQ(content.frame().y(), titles.frame().maxY());
    // The tablet's title lines and thumbnails are twice a phone's: their bands hold them whole.
    EXPECT_DOUBLE_EQ(titles.frame().height(), 2 * 77.0) << "the artist line under the title is cut";
    const auto& strip = must(screen->timelineContainer.lock());
    EXPECT_EQ(strip.frame(), ui::Rect(0, 784, 768, 240)) << "the thumbnails' times and titles are cut";
    EXPECT_LT(content.frame().maxY(), strip.frame().y());
    EXPECT_LT(must(screen->pauseButton.lock()).frame().maxY(), strip.frame().y());
}

// Opening shows the panel at alpha 0 behind a full blur and hides the pause button. Rotation is
// blocked, the strip moves down 160 and the bar waits 45 below its place. The first step fades the
// panel in and slides the bar up; the second reaches Shown and allows rotation again.
TEST_F(DrawerControlsTest, ThePopupOpensAndClosesInTwoStepsAndAnOpeningMeanwhileIsNotLost) {
    show({320, 568});
    auto& popup = must(screen->popupContentView.lock());
    auto& blur = must(screen->blurView.lock());
    auto& strip = must(screen->timelineContainer.lock());
    auto& bar = must(popup.bottomBar());
    const double stripY = strip.frame().y(), barY = bar.frame().y();
    screen->openPopupViewWithUrl("http://127.0.0.1/a");
    EXPECT_EQ(screen->popup().state(), KRDrawerPopupPresenter::State::Opening);
    EXPECT_EQ(popup.url(), "http://127.0.0.1/a") << "the panel is given the page to load";
    EXPECT_FALSE(popup.isHidden());
    EXPECT_EQ(popup.alpha(), 0);
    EXPECT_EQ(blur.alpha(), 1);
    EXPECT_EQ(must(screen->pauseButton.lock()).alpha(), 0);
    EXPECT_FALSE(screen->shouldAutorotate());
    EXPECT_EQ(strip.frame().y(), stripY + 160) << "the thumbnail strip goes down";
    EXPECT_EQ(bar.frame().y(), barY + 45) << "the bar waits out of sight";
    step();
    EXPECT_EQ(popup.alpha(), 1);
    EXPECT_EQ(bar.frame().y(), barY) << "the bar slides in with the panel";
    step();
    EXPECT_EQ(screen->popup().state(), KRDrawerPopupPresenter::State::Shown);
    EXPECT_TRUE(screen->shouldAutorotate());

    // Shown: another page only replaces the content.
    screen->openPopupViewWithUrl("http://127.0.0.1/b");
    EXPECT_EQ(screen->popup().state(), KRDrawerPopupPresenter::State::Shown);
    EXPECT_EQ(screen->popup().url(), "http://127.0.0.1/b");

    // Closing, then an opening before the closing has ended: it opens once the closing is done.
    screen->popup().close();
    // An opening asked for while closing is held back. After the closing's two steps the popup is
    // opening the held address.
    screen->openPopupViewWithUrl("http://127.0.0.1/c");
    EXPECT_EQ(screen->popup().state(), KRDrawerPopupPresenter::State::Closing);
    step();
    step();
    EXPECT_EQ(screen->popup().state(), KRDrawerPopupPresenter::State::Opening);
    EXPECT_EQ(screen->popup().url(), "http://127.0.0.1/c");
    // Two steps finish that opening. The repeated close is ignored, and two more steps end in
    // Hidden with blur, strip and pause button back as before.
    step();
    step();
    screen->popup().close();
    screen->popup().close(); // a second close changes nothing
    step();
    step();
    EXPECT_EQ(screen->popup().state(), KRDrawerPopupPresenter::State::Hidden);
    EXPECT_TRUE(popup.isHidden());
    EXPECT_EQ(blur.alpha(), 0);
    EXPECT_EQ(strip.frame().y(), stripY) << "the strip is back in its place";
    EXPECT_EQ(must(screen->pauseButton.lock()).alpha(), 1);
}

// Each opening logs one analytics event. The host view must take the web view's frame and parent,
// at least 500 tall, and hold one panel at (0, 140, 320, 300) owned by this screen.
TEST_F(DrawerControlsTest, TheSpeakUpPopupIsCountedAndHostsItsPanelSlot) {
    show({320, 568});
    screen->topButtons().openRezazPopup();
    EXPECT_EQ(log.count("--> AnalyticsEvent: speakUpOpen"), 1u) << "one event per opening";
    auto host = screen->popup().attachedView();
    ASSERT_TRUE(host);
    // The host takes the page's place in the panel, so taps on the Speak Up screen reach it.
    auto page = must(screen->popupContentView.lock()).webView();
    ASSERT_TRUE(page);
    EXPECT_EQ(host->frame(), page->frame());
    EXPECT_EQ(host->superview(), page->superview());
    EXPECT_GE(host->frame().height(), 500);
    ASSERT_EQ(host->subviews().size(), 1u);
    EXPECT_EQ(host->subviews()[0]->frame(), ui::Rect(0, 140, 320, 300));
    auto panel = std::dynamic_pointer_cast<KRToolbarSpeakUpPanel>(host->subviews()[0]);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->speakUpViewController()) << "a Speak Up screen is hosted";
    EXPECT_EQ(panel->ownerViewController(), screen);
}

// The open drawer dims the thumbnail strip and the channel image to 0.3. The PNG is written only
// when SKORA_RENDER_OUT names a folder.
TEST_F(DrawerControlsTest, TheDrawerOpensFromTheScreenAndDimsThePage) {
    show({320, 568});
    screen->stage().openChannelPicker();
    EXPECT_TRUE(screen->stage().isChannelPickerOpen());
    EXPECT_DOUBLE_EQ(must(screen->timelineContainer.lock()).alpha(), 0.3);
    EXPECT_DOUBLE_EQ(must(screen->channelImageView.lock()).alpha(), 0.3);
    if (const char* out = std::getenv("SKORA_RENDER_OUT")) {
        window->layoutIfNeeded();
        EXPECT_TRUE(render::renderToPng(*window, std::string(out) + "/drawer-open.png"));
    }
    screen->closeChannelPicker();
    // Closing completes after one drawer animation duration on the virtual clock. The pause button
    // is visible again and the capture view is gone.
    loop->advance(KRDrawerMotion::AnimationDuration);
    EXPECT_FALSE(screen->stage().isChannelPickerOpen());
    EXPECT_DOUBLE_EQ(must(screen->pauseButton.lock()).alpha(), 1);
    EXPECT_FALSE(must(screen->stage().drawerMotion()).menuCaptureView());
}

// The two heights differ by 88, and so does each expected y (317 to 405, 360 to 448, 344 to 432),
// so these views keep their distance from the bottom.
TEST_F(DrawerControlsTest, PodcastModePlacesItsViewsByTheScreenHeight) {
    struct Case {
        ui::Size size;
        double bar, strip, blur;
    };
    for (Case c : {Case{{320, 480}, 317, 360, 344}, Case{{320, 568}, 405, 448, 432}}) {
        SCOPED_TRACE(c.size.height);
        // A new controller for each case, since show gives it a new window and size.
        screen = std::make_shared<KRUI3ViewController>();
        show(c.size);
        // The escaped path and title are decoded: "Episode%201" becomes "Episode 1", and the path
        // becomes the plain address the offline player is given.
        screen->podcastMode().playPodcastWithProperties({{"path", "http%3A%2F%2F127.0.0.1%3A9%2Fep1.mp3"},
                                                         {"title", "Episode%201"},
                                                         {"image", "http://127.0.0.1:9/ep1.png"},
                                                         {"url", "http://127.0.0.1:9/ep1.html"},
                                                         {"podcastId", "77"}});
        ASSERT_TRUE(screen->podcastMode().isPodcastMode());
        EXPECT_EQ(must(screen->podcastMode().podcastBundle()).streamUrl, "http://127.0.0.1:9/ep1.mp3");
        EXPECT_EQ(must(screen->podcastMode().podcastBundle()).title, "Episode 1");
        EXPECT_EQ(must(screen->podcastMode().podcastPlayer()).frame(), ui::Rect(12, c.bar, 237, 19));
        EXPECT_EQ(must(screen->podcastMode().podcastTimelineView()).frame().y(), c.strip);
        EXPECT_EQ(must(screen->podcastMode().timelineBlurView()).frame().y(), c.blur);
        EXPECT_LE(must(screen->podcastMode().podcastContentView()).frame().height(), 221);
        EXPECT_TRUE(must(screen->contentContainer.lock()).isHidden());
        EXPECT_EQ(must(screen->podcastMode().podcastNowPlaying()).programTitle()->text(), "Episode 1");
        EXPECT_EQ(KROfflinePlayer::sharedPlayer().currentStream(), "http://127.0.0.1:9/ep1.mp3");

        // A person looks at it with SKORA_RENDER_OUT=folder.
        if (const char* out = std::getenv("SKORA_RENDER_OUT")) {
            window->layoutIfNeeded();
            EXPECT_TRUE(render::renderToPng(*window, std::string(out) + "/podcast-mode-" +
                                                         std::to_string(int(c.size.height)) + ".png"));
        }

        // The same episode again only resumes; leaving rebuilds nothing until a new episode.
        auto bar = screen->podcastMode().podcastPlayer();
        screen->podcastMode().playPodcastWithBundle(screen->podcastMode().podcastBundle());
        EXPECT_EQ(screen->podcastMode().podcastPlayer(), bar);
        screen->podcastMode().closePodcastAndPlayRadio(true);
        EXPECT_FALSE(screen->podcastMode().isPodcastMode());
        EXPECT_FALSE(must(screen->contentContainer.lock()).isHidden());
        EXPECT_FALSE(screen->podcastMode().podcastTimelineView());
        window->setRootViewController(nullptr);
    }
}

// A file, ftp, javascript or empty address each leaves podcast mode off and the offline player
// without a stream. The refusal of the file address is logged.
TEST_F(DrawerControlsTest, APageMayOnlyPlayWebAddresses) {
    show({320, 568});
    for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x.mp3", "javascript:alert(1)", ""}) {
        screen->podcastMode().playPodcastWithProperties({{"path", address}, {"title", "x"}});
        EXPECT_FALSE(screen->podcastMode().isPodcastMode()) << address;
    }
    EXPECT_TRUE(log.contains("Refused podcast address from a page: file:///etc/passwd"));
    EXPECT_TRUE(KROfflinePlayer::sharedPlayer().currentStream().empty());
}

// A second Pause leaves the episode paused rather than toggling. Each event is logged once, which
// makes two.
TEST_F(DrawerControlsTest, RemotePlayAndPauseInPodcastModeDoWhatTheySay) {
    show({320, 568});
    screen->podcastMode().playPodcastWithProperties({{"path", "http://127.0.0.1:9/ep.mp3"}, {"title", "E"}});
    ASSERT_TRUE(screen->podcastMode().isPodcastMode());
    auto& player = KROfflinePlayer::sharedPlayer();
    screen->playPause().remoteControlReceivedWithEvent(ui::RemoteEvent::Pause);
    EXPECT_FALSE(player.isPlaying());
    screen->playPause().remoteControlReceivedWithEvent(
        ui::RemoteEvent::Pause); // still paused, not toggled back
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(log.count("---> VC Remote control event received"), 2u);
}

// The live player reports a failure or an end: both play buttons offer play, and one tap starts a
// new stream, also before the failed one has been torn down.
TEST_F(DrawerControlsTest, AFailedOrEndedStreamShowsPlayAndOneTapStartsItAgain) {
    show({320, 568});
    auto& radio = QDRadioManager::sharedManager();
    auto fake = [&] { return std::dynamic_pointer_cast<FakeStreamPlayer>(radio.streamer()); };
    // Sets the fake player's error, makes it announce the state, then posts the status
    // notification with the player as sender. Draining the loop lets the screen react before the
    // test checks it.
    auto announce = [&](Vantor::State state, Vantor::ErrorCode error) {
        auto player = fake();
        ASSERT_TRUE(player);
        player->error = error;
        player->announce(state);
        platform::NotificationCenter::defaultCenter().post(std::string(Vantor::StatusChangedNotification),
                                                           player.get());
        loop->runUntilIdle();
    };
    // Both play buttons are checked: the screen's pause button image and the popup bar's image
    // name.
    auto shows = [&](const char* image) {
        EXPECT_EQ(must(screen->pauseButton.lock()).imageForState(ui::StateNormal), ui::Image::named(image))
            << image;
        auto popup = screen->popupContentView.lock();
        EXPECT_EQ(must(must(popup).bottomBar()).playPauseImageName(), image);
    };
    radio.setStationUrl("http://127.0.0.1:9/p1.aac", "P1");
    const struct {
        const char* name;
        Vantor::State state;
        Vantor::ErrorCode error;
    } ends[] = {{"failed", Vantor::State::Stopping, Vantor::ErrorCode::NetworkConnectionFailed},
                {"ended", Vantor::State::Initialized, Vantor::ErrorCode::NoError}};
    // Each case starts and confirms playback, then ends it as a failure or a normal end. The
    // single tap must yield a different player whose first recorded call is "start".
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        radio.playRadioStreamWithAlarmFallback(nullptr, 1);
        announce(Vantor::State::Playing, Vantor::ErrorCode::NoError);
        shows("pause_btn_n");
        auto ended = fake();
        announce(end.state, end.error);
        shows("play_btn_n");
        must(screen->pauseButton.lock()).sendActions(ui::ControlEvent::TouchUpInside);
        auto again = fake();
        ASSERT_TRUE(again && again != ended) << "the tap did not start a new stream";
        EXPECT_TRUE(!again->calls.empty() && again->calls.front() == "start");
        announce(Vantor::State::Playing, Vantor::ErrorCode::NoError);
        shows("pause_btn_n");
        // Pausing and advancing the clock lets any timed work from the pause run before the next
        // case starts.
        radio.pauseRadioStream();
        loop->advance(2);
    }
}

// While a video is full screen, the orientation mask stays at 2 until the popup's second step
// reaches Shown, then becomes 26. Ending full screen brings it back to 2.
TEST_F(DrawerControlsTest, LandscapeOnlyWithThePopupFullyShownAndAVideoFullScreen) {
    show({320, 568});
    KRAppDelegate app;
    app.setIsVideoInFullScreenMode(true);
    EXPECT_EQ(screen->supportedInterfaceOrientations(), 2u);
    screen->openPopupViewWithUrl("http://127.0.0.1/v");
    step();
    EXPECT_EQ(screen->supportedInterfaceOrientations(), 2u); // half faded
    step();
    EXPECT_EQ(screen->supportedInterfaceOrientations(), 26u);
    app.setIsVideoInFullScreenMode(false);
    EXPECT_EQ(screen->supportedInterfaceOrientations(), 2u);
}

// Whatever starts the radio or an episode while the popup shows a page stops the page's own media:
// the page's clip has paused the radio, and any way back to the radio must silence it.
TEST_F(DrawerControlsTest, WhateverStartsTheRadioOrAnEpisodeStopsThePagesMedia) {
    show({320, 568});
    auto& radio = QDRadioManager::sharedManager();
    radio.setStationUrl("http://127.0.0.1:9/p1.aac", "P1");
    // Counts the page-media stop lines after draining the loop, so stops that are queued rather
    // than immediate are included.
    auto stops = [&] {
        loop->runUntilIdle();
        return log.count("stopWebAudio = ");
    };
    const struct {
        const char* path;
        std::function<void()> start;
    } paths[] = {
        {"Space or a media key",
         [&] { screen->playPause().remoteControlReceivedWithEvent(ui::RemoteEvent::TogglePlayPause); }},
        {"the desktop's play", [&] { KRPlaybackManager::sharedManager().playCurrentStream(); }},
        {"the screen's button",
         [&] { must(screen->pauseButton.lock()).sendActions(ui::ControlEvent::TouchUpInside); }},
        {"a channel pick in podcast mode", [&] { screen->podcastMode().closePodcastAndPlayRadio(true); }},
        {"an episode",
         [&] {
             screen->podcastMode().playPodcastWithProperties(
                 {{"path", "http://127.0.0.1:9/ep.mp3"}, {"title", "E"}});
         }},
    };
    // The radio plays once before the popup opens, so every path below has a stream it can resume.
    radio.toggleRadioStream(); // the radio has played: the registry knows it
    screen->openPopupViewWithUrl("http://127.0.0.1/recent");
    step();
    step();
    // Before each path, both the radio and the offline player are paused so the path really starts
    // something. The channel-pick path needs podcast mode first, so an episode is started before
    // it.
    for (const auto& path : paths) {
        SCOPED_TRACE(path.path);
        if (std::string(path.path).starts_with("a channel pick"))
            screen->podcastMode().playPodcastWithProperties(
                {{"path", "http://127.0.0.1:9/ep.mp3"}, {"title", "E"}});
        radio.pauseRadioStream();
        KROfflinePlayer::sharedPlayer().pause();
        const size_t before = stops();
        path.start();
        EXPECT_GT(stops(), before) << "the page's media plays on";
    }

    // A closed popup stopped its page as it closed; the Speak Up panel has no page media.
    screen->popup().close();
    step();
    step();
    radio.pauseRadioStream();
    size_t before = stops();
    radio.toggleRadioStream();
    EXPECT_EQ(stops(), before);
    screen->topButtons().openRezazPopup();
    radio.pauseRadioStream();
    before = stops();
    radio.toggleRadioStream();
    EXPECT_EQ(stops(), before);
}

// The popup page's episode buttons follow the episode whatever pauses or resumes it: the page is
// told once for each change it did not make itself, never for one it made.
TEST_F(DrawerControlsTest, ThePagesEpisodeButtonFollowsTheEpisodeByEveryPath) {
    const std::string host = "http://127.0.0.1:8642/";
    // Keeps the configured web host and sets a loopback one, which the page address and its sender
    // address are built from; `kept` is written back at the end.
    const std::string kept = platform::Settings::shared().get(platform::setting::WebHost);
    platform::Settings::shared().set(platform::setting::WebHost, host);
    show({320, 568});
    SilentEpisodeServer episodes;
    auto& popup = must(screen->popupContentView.lock());
    screen->openPopupViewWithUrl(host + "podcast?channel=1");
    step();
    step();
    // Simulates a link clicked in the page's main frame with the page as sender. The loop is
    // drained so the command's effects have run.
    auto pageSends = [&](const std::string& command) {
        popup.webView()->navigate(ui::NavigationRequest{"rorurudade://" + command,
                                                        ui::NavigationType::LinkClicked,
                                                        ui::NavigationFrame::Main,
                                                        host + "podcast?channel=1",
                                                        {}});
        loop->runUntilIdle();
    };
    // Counts the calls that tell the page about episode 77, after draining the loop.
    auto told = [&] {
        loop->runUntilIdle();
        return log.count(R"(Calling JS -> zemu.togglePodcastButtonState("77"))");
    };
    auto& player = KROfflinePlayer::sharedPlayer();
    // The silent server keeps the episode loading, so the player still reports playing.
    pageSends("playPodcast?podcastId=77&title=E&path=" + episodes.escapedAddress("ep77.mp3"));
    ASSERT_TRUE(screen->podcastMode().isPodcastMode());
    ASSERT_TRUE(player.isPlaying());
    loop->advance(1); // the bar has slid in with the episode's title
    EXPECT_EQ(told(), 0u) << "the page shows the episode it started";

    const struct {
        const char* path;
        std::function<void()> act;
        bool playing;
    } changes[] = {
        {"the desktop's pause",
         [&] { screen->playPause().remoteControlReceivedWithEvent(ui::RemoteEvent::Pause); }, false},
        {"the desktop's play",
         [&] { screen->playPause().remoteControlReceivedWithEvent(ui::RemoteEvent::Play); }, true},
        {"Space",
         [&] { screen->playPause().remoteControlReceivedWithEvent(ui::RemoteEvent::TogglePlayPause); },
         false},
        {"the screen's button",
         [&] { must(screen->pauseButton.lock()).sendActions(ui::ControlEvent::TouchUpInside); }, true},
        {"the bar's button", [&] { must(popup.bottomBar()).pauseButtonPressed(); }, false},
        {"the player alone", [&] { player.resume(); }, true},
    };
    // The changes alternate between pause and play, so each one really changes the state and must
    // add exactly one call.
    size_t expected = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE(change.path);
        change.act();
        EXPECT_EQ(player.isPlaying(), change.playing);
        EXPECT_EQ(told(), ++expected) << "the page was not told exactly once";
    }
    // The page's own pause and play: it shows them already.
    pageSends("pausePodcast");
    EXPECT_FALSE(player.isPlaying());
    pageSends("playPodcast?podcastId=77&title=E&path=" + episodes.escapedAddress("ep77.mp3"));
    EXPECT_TRUE(player.isPlaying());
    // The page's own pause and play add no calls.
    EXPECT_EQ(told(), expected);
    // Another episode from the page replaces this one: one change for the page, made by it.
    pageSends("playPodcast?podcastId=78&title=F&path=" + episodes.escapedAddress("ep78.mp3"));
    EXPECT_EQ(told(), expected);
    EXPECT_EQ(log.count("Calling JS -> zemu.togglePodcastButtonState"), expected);
    // The radio comes back (a channel pick): the episode stops, and the page shows it.
    screen->podcastMode().closePodcastAndPlayRadio(true);
    loop->runUntilIdle();
    EXPECT_EQ(log.count(R"(Calling JS -> zemu.togglePodcastButtonState("78"))"), 1u);
    platform::Settings::shared().set(platform::setting::WebHost, kept);
}

// An episode that ends or fails by itself leaves both play buttons offering play.
TEST_F(DrawerControlsTest, AnEpisodeThatEndsLeavesThePlayButtonsOfferingPlay) {
    show({320, 568});
    screen->podcastMode().playPodcastWithProperties({{"path", "http://127.0.0.1:9/ep.mp3"}, {"title", "E"}});
    ASSERT_TRUE(screen->podcastMode().isPodcastMode());
    auto& player = KROfflinePlayer::sharedPlayer();
    EXPECT_EQ(must(screen->pauseButton.lock()).imageForState(ui::StateNormal),
              ui::Image::named("pause_btn_n"));
    // Waits at most ten seconds for the player to stop on its own; the test fails if it keeps
    // playing.
    ASSERT_TRUE(loop->runUntil([&] { return !player.isPlaying(); }, std::chrono::seconds(10)))
        << "the episode's address answered";
    loop->runUntilIdle();
    // The screen stays in podcast mode after the episode ends, while both buttons show play.
    EXPECT_TRUE(screen->podcastMode().isPodcastMode());
    EXPECT_EQ(must(screen->pauseButton.lock()).imageForState(ui::StateNormal),
              ui::Image::named("play_btn_n"));
    EXPECT_EQ(must(must(screen->popupContentView.lock()).bottomBar()).playPauseImageName(), "play_btn_n");
}

} // namespace
