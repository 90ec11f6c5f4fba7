// The channel strip's pick flow, its overview band and the marquee.

#include "../../radio/images/ImageTestSupport.hpp"
#include "../../radio/store/TempAppRoot.hpp"
#include "FakeStreamPlayer.hpp"
#include "TestServer.hpp"
#include "gfx/Cairo.hpp"
#include "mainscreen/classic/KRChannelPicker.hpp"
#include "mainscreen/classic/KRChannelPickerItem.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/NotificationCenter.hpp"
#include "playback/KRNowPlayingManager.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/catalogue/CatalogueImageLoader.hpp"
#include "radio/images/KRImageCache.hpp"
#include "ui/Animation.hpp"
#include "ui/AppEvents.hpp"
#include "ui/Screen.hpp"
#include "ui/TextLayout.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <pango/pango.h>

namespace {

// Records in call order the channel changes, track changes, podcast closes and skin applications
// the picker sends; the other callbacks do nothing and no station name is known.
struct RecordingScreen : KRMainControllerDelegate {
    void contentViewUpdateForChannelChange(std::shared_ptr<KRChannelInfo> c) override {
        calls.push_back("change:" + c->channelName);
    }
    void contentViewUpdateForTrackChange(std::shared_ptr<KRChannelInfo> c) override {
        calls.push_back("track:" + c->channelName);
    }
    void showPodcastPlayerWithSameChannel(bool) override {}
    void closePodcastPlayer() override { calls.push_back("closePodcast"); }
    void applyBackgroundSkin() override { calls.push_back("skin"); }
    void showAdView(ui::ViewPtr, ui::Size) override {}
    void hideAdView() override {}
    std::optional<std::string> currentStationName() override { return std::nullopt; }
    std::vector<std::string> calls;
};

// The program name is the channel name plus " morgen", which is what the overview and the
// now-playing title show before any metadata arrives.
std::shared_ptr<KRChannelInfo> channel(int id, const std::string& name, const std::string& stream) {
    auto c = std::make_shared<KRChannelInfo>();
    c->channelId = id;
    c->channelName = name;
    c->streamUrl = stream;
    c->currentProgram = std::make_shared<KRProgramInfo>();
    c->currentProgram->programName = name + " morgen";
    return c;
}

class ChannelStripTest : public ::testing::Test {
protected:
    // Shared managers are reset so no earlier test leaks state into this one; the factory keeps
    // every FakeStreamPlayer it makes, so players.size() counts how many streams were started.
    ChannelStripTest() {
        KRPlaybackManager::resetSharedManager();
        KRAnalytics::resetSharedManager();
        QDRadioManager::resetSharedManager();
        QDRadioManager::setStreamerFactory([this](const std::string& address) {
            auto player = std::make_shared<FakeStreamPlayer>(address);
            players.push_back(player);
            return player;
        });
        // The delegate is set before any test configures the picker, so the first configure's
        // calls are recorded.
        picker->setDelegate(screen);
    }
    ~ChannelStripTest() override {
        // Animations are cancelled first, then the managers are reset and the factory cleared so
        // its lambda, which captures this, does not outlive the fixture.
        ui::cancelAllAnimations();
        QDRadioManager::resetSharedManager();
        QDRadioManager::setStreamerFactory(nullptr);
        KRPlaybackManager::resetSharedManager();
        KRImageCache::resetSharedCache();
        KRNowPlayingManager::resetSharedManager();
    }
    std::string title() const {
        const auto& values = KRNowPlayingManager::sharedManager().values();
        // Empty when the manager holds no values or no "title" key.
        return values && values->count("title") ? values->at("title").stringOr() : "";
    }

    platform::ScopedManualRunLoop loop;
    // The phone screen gives the strip its phone sizes, 68-point tiles on a 64-point high strip.
    ui::ScopedScreen phone{{320, 568}};
    std::vector<std::shared_ptr<FakeStreamPlayer>> players;
    std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>();
    std::shared_ptr<KRChannelPicker> picker = ui::make<KRChannelPicker>(ui::Rect(0, 0, 320, 64));
};

TEST_F(ChannelStripTest, StartUpPicksTheFirstChannelAndPicksFollowTheListenersPause) {
    auto one = channel(14, "Skora Radio", "http://127.0.0.1:1/one"),
         two = channel(21, "Skora Pop", "http://127.0.0.1:1/two");
    auto twin = channel(22, "Skora Radio", "http://127.0.0.1:1/twin"); // the same name as the first
    picker->configureWithChannels({one, two, twin});
    auto& radio = QDRadioManager::sharedManager();
    EXPECT_EQ(picker->selectedChannel(), one);
    EXPECT_EQ(radio.streamUrl(), one->streamUrl);
    // Exactly one player was made: configuring started the first channel's stream at once.
    ASSERT_EQ(players.size(), 1u);                              // started at once, unpaused
    EXPECT_EQ(screen->calls, std::vector<std::string>{"skin"}); // no channel change for the first pick
    EXPECT_TRUE(picker->closedState());
    EXPECT_EQ(picker->channelScroller()->frame(), ui::Rect(0, 0, 68, 64));
    // Closed, the scroller shows one 68-point tile and the overview takes the remaining 320 - 68 =
    // 252 points.
    EXPECT_EQ(picker->channelOverview()->frame(), ui::Rect(68, 0, 252, 64));

    screen->calls.clear();
    picker->channelSelected(one); // the selected channel again: nothing
    EXPECT_TRUE(screen->calls.empty());

    picker->channelSelected(twin); // a channel that shares the selected one's name: nothing changes
    EXPECT_EQ(picker->selectedChannel(), one);
    EXPECT_TRUE(screen->calls.empty());
    EXPECT_EQ(radio.streamUrl(), one->streamUrl);

    radio.pauseRadioStream();
    // After pausing, the player count is kept so the pick below can be shown to start no new
    // stream.
    const size_t made = players.size();
    picker->channelSelected(two); // paused: the address is handed over, nothing starts
    EXPECT_EQ(picker->selectedChannel(), two);
    EXPECT_EQ(radio.streamUrl(), two->streamUrl);
    EXPECT_EQ(players.size(), made);
    // The overview shows the new channel's program name even though nothing plays.
    EXPECT_EQ(picker->channelOverview()->currentTrackLabel()->srcText(), "Skora Pop morgen");
    EXPECT_FALSE(picker->channelOverview()->onlineIsPlaying()); // the next press starts the radio
    EXPECT_EQ(title(), "Skora Pop morgen");
}

TEST_F(ChannelStripTest, ALogoThatArrivesAfterTheListStillReachesItsTile) {
    using namespace std::chrono_literals;
    TempAppRoot root; // where logo files are kept
    testsupport::TestServer server;
    // A 116x68 PNG is served after a 0.3 s delay, so its arrival comes after the list's delivery
    // deadline.
    server.route("/logo", {.body = pngBytes(116, 68), .contentType = "image/png", .delay = 0.3});
    auto one = channel(14, "Skora Radio", "http://127.0.0.1:1/one"),
         two = channel(21, "Skora Pop", "http://127.0.0.1:1/two");
    for (const auto& c : {one, two}) {
        c->cachedImage = std::make_shared<QDCachedImage>();
        c->cachedImage->address = server.url("/logo");
    }
    two->cachedImage->address = server.url("/logo?two"); // a logo of its own, the same picture
    bool delivered = false;
    CatalogueImageLoader::start({one, two}, [&] { delivered = true; });
    // Waits up to 5 s until both logo addresses have been requested.
    ASSERT_TRUE(loop->runUntil([&] { return server.hits("/logo") == 2; }, 5000ms));
    // Advancing past the deadline makes the loader deliver the list without waiting for the slow
    // logos.
    loop->advance(CatalogueImageLoader::DeliveryDeadline);
    ASSERT_TRUE(delivered);
    ASSERT_FALSE(one->cachedImage->image); // the list goes out before its logos

    picker->configureWithChannels({one, two});
    const auto& tiles = picker->channelItems();
    ASSERT_EQ(tiles.size(), 2u);
    // The first tile starts without a logo; the picture that arrives later must still fill both
    // tiles.
    EXPECT_FALSE(tiles[0]->logoView()->image());
    ASSERT_TRUE(loop->runUntil([&] { return tiles[0]->logoView()->image() && tiles[1]->logoView()->image(); },
                               5000ms));
    // Each tile holds the very image its channel's cachedImage holds, not another copy of the
    // picture.
    EXPECT_EQ(tiles[0]->logoView()->image(), one->cachedImage->image);
    EXPECT_EQ(tiles[1]->logoView()->image(), two->cachedImage->image);
}

TEST_F(ChannelStripTest, TilesOpenTheStripAndAPickClosesItAgain) {
    auto one = channel(14, "Skora Radio", "http://127.0.0.1:1/one"),
         two = channel(21, "Skora Pop", "http://127.0.0.1:1/two");
    picker->configureWithChannels({one, two});
    // The first tap on a closed strip only opens it; the selection stays on the first channel.
    picker->tileTapped(picker->channelItems()[1], two); // closed: opens
    EXPECT_FALSE(picker->closedState());
    EXPECT_EQ(picker->selectedChannel(), one);
    loop->advance(1);
    EXPECT_EQ(picker->channelScroller()->frame().width(), 320);
    picker->tileTapped(picker->channelItems()[1], two); // open: picks and closes
    EXPECT_TRUE(picker->closedState());
    EXPECT_EQ(picker->selectedChannel(), two);
    loop->advance(1);
    // Closed again, the row is scrolled so the picked second tile fills the one visible slot:
    // index 1 times 68 points.
    EXPECT_EQ(picker->channelScroller()->contentOffset().x, 68);
    EXPECT_EQ(picker->channelItems()[1]->infoLabel()->alpha(), 1);
    // Open again, the row starts at its first tile: every channel is in view.
    picker->tileTapped(picker->channelItems()[1], two);
    loop->advance(1);
    EXPECT_EQ(picker->channelScroller()->contentOffset().x, 0);
}

TEST_F(ChannelStripTest, BackFromOnDemandContentThePickPlaysAndTheButtonSaysSo) {
    auto one = channel(14, "Skora Radio", "http://127.0.0.1:1/one"),
         two = channel(21, "Skora Pop", "http://127.0.0.1:1/two");
    picker->configureWithChannels({one, two});
    // On-demand content pauses the radio, so no stream is left.
    picker->showOfflineContentWithTitle("Episode"); // on-demand: the radio is paused
    ASSERT_FALSE(QDRadioManager::sharedManager().hasStream());
    picker->channelSelected(two);
    // A pick made after on-demand content starts the stream, unlike a pick made while the listener
    // paused the radio.
    EXPECT_TRUE(QDRadioManager::sharedManager().hasStream());
    auto overview = picker->channelOverview();
    // The button shows the pause image while the radio plays.
    EXPECT_EQ(overview->pauseButton()->currentImage()->name(), "pause");
    EXPECT_TRUE(overview->onlineIsPlaying()); // the next press pauses
    // A tap on it pauses, and the stream is gone.
    overview->pauseButton()->sendTap();
    EXPECT_FALSE(QDRadioManager::sharedManager().hasStream());
}

TEST_F(ChannelStripTest, ATileNamesArtistAndTitleOnlyWhenItHasBoth) {
    auto one = channel(14, "Skora Radio", "http://127.0.0.1:1/one");
    picker->configureWithChannels({one});
    auto tile = picker->channelItems().front();
    struct Case {
        const char* artist;
        const char* title;
        const char* shown;
    };
    // Only when both artist and title are non-empty does the tile show "artist - title"; if either
    // is missing it falls back to the program name.
    for (const Case& c :
         {Case{"Lina Frost", "Fjellvise", "Lina Frost - Fjellvise"},
          Case{"Lina Frost", "", "Skora Radio morgen"}, Case{"", "Fjellvise", "Skora Radio morgen"}}) {
        one->currentProgram->artist = c.artist;
        one->currentProgram->title = c.title;
        tile->updateMetadataForChannel(*one);
        EXPECT_EQ(tile->metadataLabel()->text(), c.shown) << c.artist << " / " << c.title;
    }
    // Its two lines stand closer together than the font would set them.
    auto label = tile->metadataLabel();
    label->setText("Ein lang tittel som går over to linjer");
    // The natural height is the font's own two-line height at the label's width; sizeThatFits must
    // come out lower.
    const double natural = ui::measureText(label->text(), label->font(), label->frame().width(), 2).height;
    EXPECT_LT(label->sizeThatFits({label->frame().width(), 0}).height, natural);
}

// Where the label's lines begin, as it sets them: each after a space, never inside a word.
std::vector<std::string> setLines(const ui::Label& label) {
    // The layout gets the label's own width, line count, break mode, alignment and line height, so
    // its breaks match the label's.
    ui::TextLayout layout(label.text(), label.font(), label.frame().width(), label.numberOfLines(),
                          label.lineBreakMode(), label.textAlignment());
    layout.setLineHeightMultiple(label.lineHeightMultiple());
    std::vector<std::string> lines;
    for (GSList* line = pango_layout_get_lines_readonly(layout.pango()); line; line = line->next) {
        const auto* set = static_cast<PangoLayoutLine*>(line->data);
        // Pango's start_index and length are byte offsets into the layout's text; givenOffset
        // turns them into offsets into the label's text before substr.
        const size_t from = layout.givenOffset(size_t(set->start_index));
        const size_t to = layout.givenOffset(size_t(set->start_index + set->length));
        lines.push_back(label.text().substr(from, to - from));
    }
    return lines;
}

TEST(ChannelTile, ANameBreaksOnlyBetweenWordsOnPhonesAndTablets) {
    for (const ui::Size screen : {ui::Size{320, 568}, ui::Size{768, 1024}}) {
        ui::ScopedScreen size{screen};
        // Tiles are 136x128 on a tablet and 68x64 on a phone.
        const double T = ui::isTablet() ? 136 : 68, H = ui::isTablet() ? 128 : 64;
        for (const char* name : {"Spelemannslag", "Northbound Choir - Over fjellet",
                                 "Spelemannslagsfestivalen i Nordfjord", "Salt and Silver"}) {
            SCOPED_TRACE(std::string(name) + (ui::isTablet() ? " on a tablet" : " on a phone"));
            auto c = std::make_shared<KRChannelInfo>();
            c->channelName = "Northbound";
            c->currentProgram = std::make_shared<KRProgramInfo>();
            c->currentProgram->programName = name;
            auto tile = ui::make<KRChannelPickerItem>(ui::Rect(0, 0, T, H));
            tile->setChannelItem(c);
            const auto& label = *tile->metadataLabel();
            const auto lines = setLines(label);
            ASSERT_FALSE(lines.empty());
            // The last line may end in the label's ellipsis; every other line ends between words.
            for (size_t i = 0; i + 1 < lines.size(); ++i) {
                EXPECT_TRUE(!lines[i].empty() && lines[i].back() == ' ')
                    << "a word breaks after \"" << lines[i] << "\"";
                // Trailing spaces are trimmed before measuring; the line must fit the label's
                // width within half a point.
                const std::string ink = lines[i].substr(0, lines[i].find_last_not_of(' ') + 1);
                EXPECT_LE(ui::singleLineWidth(ink, label.font()), label.frame().width() + 0.5)
                    << "line " << i << " \"" << lines[i] << "\" is wider than its label";
            }
        }
    }
}

TEST_F(ChannelStripTest, AnEmptyChannelListLeavesAStripThatSaysSo) {
    // An empty list selects nothing and the overview shows its placeholder text.
    picker->configureWithChannels({});
    EXPECT_EQ(picker->selectedChannel(), nullptr);
    EXPECT_EQ(picker->channelOverview()->currentTrackLabel()->srcText(), "Ingen kanaler");
    picker->updateChannelMetadata({}); // logged, nothing fails
    // No stream was started for the empty list.
    EXPECT_TRUE(players.empty());
}

TEST_F(ChannelStripTest, TheMarqueeMovesOnlyTextsThatDoNotFitAndNamesTheLockScreen) {
    auto label = ui::make<KRScrollLabel>(ui::Rect(0, 0, 100, 20));
    label->setFont(ui::Font::systemFont(12));
    const double width = ui::singleLineWidth("Fjellvise", label->font());
    label->setFrame({0, 0, width, 20}); // exactly as wide as the label: it moves
    label->setScollText("Fjellvise");
    label->beginScrolling();
    EXPECT_TRUE(label->isScrolling());
    // Each round travels farther than the text's own width.
    EXPECT_GT(label->scrollExtent(), width);
    // The label rests RestTicks ticks before it moves; the extra 0.001 s lands just past the last
    // rest tick.
    loop->advance(KRScrollLabel::RestTicks * KRScrollLabel::TickInterval + 0.001);
    EXPECT_EQ(label->textInsetX(), 0); // two seconds of rest
    // Three ticks later the text has moved and its left side fades.
    loop->advance(3 * KRScrollLabel::TickInterval);
    EXPECT_GT(label->textInsetX(), 0);
    EXPECT_TRUE(label->fadesLeft());
    // Once round, it rests again for the same two seconds, a tick later moves on.
    const double toWrap = std::ceil(label->scrollExtent()) - label->textInsetX();
    loop->advance(toWrap * KRScrollLabel::TickInterval);
    EXPECT_EQ(label->textInsetX(), 0);
    // At the wrap the countdown is reloaded with RestTicks, so the rest starts again.
    EXPECT_EQ(label->timerCountdown(), KRScrollLabel::RestTicks);
    loop->advance(KRScrollLabel::RestTicks * KRScrollLabel::TickInterval + 0.001);
    EXPECT_EQ(label->textInsetX(), 0);
    loop->advance(KRScrollLabel::TickInterval);
    EXPECT_EQ(label->textInsetX(), 1);
    // A one-letter text fits, so beginScrolling does not start the marquee and the label shows it
    // as it is.
    label->setScollText("F");
    label->beginScrolling();
    EXPECT_FALSE(label->isScrolling());
    EXPECT_EQ(label->text(), "F");

    picker->configureWithChannels({channel(14, "Skora Radio", "http://127.0.0.1:1/one")});
    auto overview = picker->channelOverview();
    KRProgramInfo song;
    song.artist = "Lina Frost";
    song.title = "Fjellvise";
    song.programName = "Ettermiddag";
    // A song with both artist and title names the lock screen "artist - title", while the program
    // label keeps the program name.
    overview->updateWithProgramInfo(song, true);
    EXPECT_EQ(title(), "Lina Frost - Fjellvise");
    EXPECT_EQ(overview->currentProgramLabel()->text(), "Ettermiddag");
    EXPECT_EQ(overview->pauseButton()->currentImage()->name(), "play");
    EXPECT_EQ(overview->streamType(), 0);
    overview->updateWithOfflineContext({{"title", "Episode"}}, true); // a download: the recording banner
    // The offline context switches the stream type from 0 to 2, leaves the radio stopped, names
    // the lock screen after the episode and empties the program label.
    EXPECT_EQ(overview->streamType(), 2);
    EXPECT_FALSE(QDRadioManager::sharedManager().isPlaying());
    EXPECT_EQ(title(), "Episode");
    EXPECT_EQ(overview->currentProgramLabel()->text(), "");
}

TEST_F(ChannelStripTest, TheMarqueeStandsStillWhileTheWindowIsInTheBackground) {
    auto label = ui::make<KRScrollLabel>(ui::Rect(0, 0, 60, 20));
    label->setScollText("Lina Frost - Fjellvise");
    label->beginScrolling();
    auto& centre = platform::NotificationCenter::defaultCenter();
    // Each post is followed by runUntilIdle so observers have run before the checks.
    auto post = [&](std::string_view name) {
        centre.post(std::string(name), nullptr);
        loop->runUntilIdle();
    };
    // Minimised while it moves: no timer runs; back, it moves on from where it stood.
    loop->advance(KRScrollLabel::RestTicks * KRScrollLabel::TickInterval + 2.5 * KRScrollLabel::TickInterval);
    const double inset = label->textInsetX();
    ASSERT_GT(inset, 0);
    post(ui::kDidEnterBackground);
    EXPECT_FALSE(label->isScrolling());
    loop->advance(10);
    // Ten seconds in the background leave the inset where it stood.
    EXPECT_EQ(label->textInsetX(), inset);
    post(ui::kWillEnterForeground);
    loop->advance(KRScrollLabel::TickInterval + 0.001);
    // Back in the foreground, one tick moves it on by a point with no new rest.
    EXPECT_EQ(label->textInsetX(), inset + 1);
    // Minimised while it rests, or given a new text there: back, the rest starts again.
    post(ui::kDidEnterBackground);
    label->setScollText("Ola Nordmann - Vinterlys");
    label->beginScrolling();
    // A new text set in the background does not start the marquee until the window returns.
    EXPECT_FALSE(label->isScrolling());
    post(ui::kWillEnterForeground);
    EXPECT_TRUE(label->isScrolling());
    // Back, the full rest runs again: just before its end the inset is still 0, and a tick after
    // it is 1.
    loop->advance(KRScrollLabel::RestTicks * KRScrollLabel::TickInterval - 0.01);
    EXPECT_EQ(label->textInsetX(), 0);
    loop->advance(KRScrollLabel::TickInterval + 0.02);
    EXPECT_EQ(label->textInsetX(), 1);
}

// The marquee at a scale and a place on the device, over an opaque ground.
ui::ImagePtr drawnMarquee(const KRScrollLabel& label, double scale, ui::Point at, bool plainLine) {
    // The image spans the offset plus 200x40 points at the given scale.
    ui::ImagePtr image = ui::Image::create(ui::Size{at.x + 200, at.y + 40}, scale, true);
    gfx::CairoContext cr(image->surface());
    // Scaling before the translate keeps the offset in points, so a fractional offset falls
    // between device pixels.
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.4);
    cairo_paint(cr);
    cairo_translate(cr, at.x, at.y);
    if (plainLine) {
        // The line set afresh where the inset puts it, as it shows where nothing fades.
        ui::TextLayout layout(label.text(), label.font(), ui::UnboundedWidth, 1, ui::LineBreakMode::Clip);
        const ui::Rect b = label.bounds();
        cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
        cairo_clip(cr);
        // The line is centred vertically in the label's bounds and shifted left by the inset.
        layout.draw(cr, {b.x() - label.textInsetX(), b.y() + (b.height() - layout.size().height) / 2},
                    label.textColor());
    } else {
        label.draw(cr);
    }
    // The surface is flushed before its pixels are read directly.
    cairo_surface_flush(image->surface());
    return image;
}

TEST_F(ChannelStripTest, TheMarqueeMovesItsKeptLineAndShowsWhatSettingTheLineAtEachTickWould) {
    struct Case {
        double scale;
        ui::Point at; // a place between device pixels keeps its fraction in the kept line
    };
    for (const Case& c : {Case{1, {0, 0}}, Case{2, {0, 0}}, Case{1, {10.5, 3.25}}, Case{2, {10.25, 3.75}}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.at.x << "," << c.at.y);
        auto label = ui::make<KRScrollLabel>(ui::Rect(0, 0, 120, 22));
        label->setFont(ui::Font::systemFont(13));
        label->setScollText("Lina Frost - Fjellvise fra nord");
        label->beginScrolling();
        loop->advance(KRScrollLabel::RestTicks * KRScrollLabel::TickInterval + 0.001);
        // The ticks add up: the insets checked are those after 0, 1 and 13 ticks of movement.
        for (int ticks : {0, 1, 12}) {
            loop->advance(ticks * KRScrollLabel::TickInterval);
            SCOPED_TRACE(testing::Message() << "inset " << label->textInsetX());
            ui::ImagePtr kept = drawnMarquee(*label, c.scale, c.at, false);
            // The label must have drawn from its kept line, not set the text anew.
            ASSERT_TRUE(label->drewFromKeptLine());
            ui::ImagePtr plain = drawnMarquee(*label, c.scale, c.at, true);
            // Between the fades the text is opaque: the pixels must be the line's own.
            const int from = int(std::ceil((c.at.x + 0.2 * 120) * c.scale)) + 1;
            const int to = int(std::floor((c.at.x + 0.8 * 120) * c.scale)) - 1;
            cairo_surface_t* a = kept->surface();
            cairo_surface_t* b = plain->surface();
            int differing = 0;
            for (int y = 0; y < kept->pixelHeight(); ++y) {
                // Rows are found through the stride and compared as whole 32-bit pixels, so any
                // difference in any channel counts.
                const auto* rowA = reinterpret_cast<const std::uint32_t*>(
                    cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a));
                const auto* rowB = reinterpret_cast<const std::uint32_t*>(
                    cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b));
                for (int x = from; x < to; ++x)
                    differing += rowA[x] != rowB[x];
            }
            EXPECT_EQ(differing, 0);
        }
        // Ticks only moved the pixels; a new text makes them again once.
        EXPECT_EQ(label->keptLinesMade(), 1);
        label->setScollText("Ola Nordmann - Vinterlys over byen");
        label->beginScrolling();
        drawnMarquee(*label, c.scale, c.at, false);
        drawnMarquee(*label, c.scale, c.at, false);
        // The new text made one new kept line on the first draw; the second draw reused it, so the
        // count is 2.
        EXPECT_EQ(label->keptLinesMade(), 2);
    }
}

} // namespace
