/*
 * Drives the drawer's KRPodcastBarView and the classic KRPodcastPlayer from one fake clock and the
 * manual run loop. Each bar gets a KRPodcastClock of three callbacks, is added under a
 * screen-sized view, and reads the clock on the loop's ticks. The tests check the time texts, the
 * handle and knob positions, that a drag seeks at most once per tick, that bars taken off the
 * screen stay idle, the tablet sizes, and the timeline strip's tap.
 */
#include "mainscreen/classic/KRPodcastPlayer.hpp"
#include "mainscreen/drawer/KRPodcastBarView.hpp"
#include "mainscreen/drawer/KRPodcastTimelineView.hpp"
#include "mainscreen/popup/KRMetadataBottomView.hpp"
#include "platform/ManualRunLoop.hpp"
#include "ui/Screen.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The on-demand player's clock as the bars poll it, with the seeks they ask for.
struct PlayerClock {
    // NAN stands for nothing loaded; the bars keep their starting texts until both values are
    // real.
    double elapsed = NAN;
    double duration = NAN;
    std::vector<double> seeks;
    // The lambdas capture this, so the PlayerClock must outlive every bar given its clock; as a
    // fixture member it does. The order is elapsed getter, duration getter, seek sink.
    KRPodcastClock clock() {
        return {[this] { return elapsed; }, [this] { return duration; },
                [this](double s) { seeks.push_back(s); }};
    }
};

class RecordingNowPlaying : public KRNowPlayingDelegate {
public:
    void updateWithProgramInfo(const KRProgramInfo&, bool) override {}
    void updatePodcastTime(const std::string& elapsed, const std::string& duration) override {
        // The two strings are joined with nothing between them, so the test compares "1:23" + "/
        // 10:00" as one line.
        line = elapsed + duration;
    }
    std::string line;
};

class PodcastBarsTest : public ::testing::Test {
protected:
    std::shared_ptr<KRPodcastBarView> drawerBar() {
        // At width 237 the drawer's handle runs along a 237 - 15 = 222 point track that starts at
        // x 4, as the position checks below use.
        auto bar = ui::make<KRPodcastBarView>(ui::Rect(12, 0, 237, 19), player.clock());
        screen->addSubview(bar);
        return bar;
    }
    std::shared_ptr<KRPodcastPlayer> classicBar() {
        auto bar = ui::make<KRPodcastPlayer>(ui::Rect(0, 0, 320, 57), player.clock());
        screen->addSubview(bar);
        return bar;
    }

    platform::ScopedManualRunLoop loop;
    ui::ScopedScreen phone{{320, 568}};
    // Bars are added under this view to count as on screen; removeFromSuperview is what stops
    // their polling.
    ui::ViewPtr screen = ui::make<ui::View>(ui::Rect(0, 0, 320, 568));
    PlayerClock player;
};

TEST_F(PodcastBarsTest, BothBarsShowTheTimesOfTheEpisode) {
    auto drawer = drawerBar();
    auto classic = classicBar();
    auto bottom = std::make_shared<RecordingNowPlaying>();
    drawer->nowPlaying = bottom;
    loop->advance(1); // nothing loaded yet: the texts stay
    EXPECT_EQ(drawer->elapsedLabel()->text(), "");
    EXPECT_EQ(classic->elapsedLabel()->text(), "0:00");

    player.elapsed = 83.9;
    player.duration = 600;
    loop->advance(1);
    EXPECT_EQ(drawer->elapsedLabel()->text(), "1:23");
    EXPECT_EQ(drawer->durationLabel()->text(), "/ 10:00");
    EXPECT_EQ(bottom->line, "1:23/ 10:00");
    // The duration label starts 2 points right of the elapsed label's width.
    EXPECT_DOUBLE_EQ(drawer->durationLabel()->frame().x(), drawer->elapsedLabel()->frame().width() + 2);
    // 83.9 / 600 = 0.1398; times 222 gives 31.04, floored to 31, plus the start 4 puts the handle
    // at 35.
    EXPECT_DOUBLE_EQ(drawer->barDragView()->frame().x(), 4 + std::floor(83.9 / 600 * (237 - 15)));
    EXPECT_EQ(classic->elapsedLabel()->text(), "1:23");
    // The classic bar shows what remains: 600 - 83.9 = 516.1 s, shown as -8:36 (516 s).
    EXPECT_EQ(classic->durationLabel()->text(), "-8:36");
    // The classic knob's centre is 41 plus the fraction of its 237 point track; the mask grows by
    // the same fraction.
    EXPECT_NEAR(classic->barView()->center().x, 41 + 0.1398 * 237, 0.01);
    EXPECT_NEAR(classic->progressMask()->frame().width(), 0.1398 * 237, 0.01);
}

TEST_F(PodcastBarsTest, UnknownOrEmptyLengthsMoveOnlyTheElapsedTime) {
    auto drawer = drawerBar();
    auto classic = classicBar();
    // NaN, zero and a negative length all count as unknown: the duration texts empty and the
    // drawer handle stays at the track start, x 4.
    for (double length : {double(NAN), 0.0, -1.0}) {
        player.elapsed = 61;
        player.duration = length;
        loop->advance(1);
        EXPECT_EQ(drawer->elapsedLabel()->text(), "1:01");
        EXPECT_EQ(drawer->durationLabel()->text(), "");
        EXPECT_EQ(classic->elapsedLabel()->text(), "1:01");
        EXPECT_EQ(classic->durationLabel()->text(), "");
        EXPECT_DOUBLE_EQ(drawer->barDragView()->frame().x(), 4);
    }
}

TEST_F(PodcastBarsTest, ALongEpisodeShowsEverySecond) {
    auto drawer = drawerBar();
    // 5 h 17 s is 18017 s, so each elapsed value lies past an hour and formatTime must carry
    // hours.
    player.duration = 5 * 3600 + 17;
    for (double second : {7201.0, 12345.0, 17999.0}) {
        player.elapsed = second;
        loop->advance(1);
        EXPECT_EQ(drawer->elapsedLabel()->text(), KRPodcastSeek::formatTime(second));
        // With no drag under way, each tick copies the clock's time into the seek's last drag
        // time.
        EXPECT_EQ(drawer->seek().lastDragTime(), second);
    }
}

TEST_F(PodcastBarsTest, DraggingSeeksOncePerTickAndTicksLeaveTheHandleAlone) {
    auto drawer = drawerBar();
    player.elapsed = 60;
    player.duration = 600;
    loop->advance(1);
    // The drag seeks nothing by itself: 500 lies past 4 + 222, so label and handle jump to the end
    // and only a later tick sends the pending time.
    drawer->dragHandleMoved(ui::GestureState::Began, 0);
    drawer->dragHandleMoved(ui::GestureState::Changed, 500); // beyond the end: clamps to it
    EXPECT_EQ(drawer->elapsedLabel()->text(), "10:00");
    const double handleAtEnd = drawer->barDragView()->frame().x();
    EXPECT_DOUBLE_EQ(handleAtEnd, 4 + 222);
    // 4 + 111 is halfway along the 222 track, 300 of 600 s; the next tick sends that one seek, not
    // one per move.
    drawer->dragHandleMoved(ui::GestureState::Changed, 4 + 111);
    loop->advance(1);
    EXPECT_EQ(player.seeks, std::vector<double>{300});
    player.elapsed = 300.5; // the player is where the finger asked; the finger stays
    drawer->dragHandleMoved(ui::GestureState::Changed, -50); // before the start: clamps to 0
    loop->advance(1);
    // The tick sent the clamped 0 and did not pull the handle to the player's 300.5.
    EXPECT_DOUBLE_EQ(drawer->barDragView()->frame().x(), 4) << "the tick did not move the handle";
    loop->advance(1); // nothing pending: no seek
    EXPECT_EQ(player.seeks, (std::vector<double>{300, 0}));
    // Ending the drag seeks once more to its last time, 0.
    drawer->dragHandleMoved(ui::GestureState::Ended, 0);
    EXPECT_EQ(player.seeks.back(), 0);

    auto classic = classicBar();
    classic->dragHandleMoved(ui::GestureState::Began, 0);
    classic->dragHandleMoved(ui::GestureState::Ended, 0); // no change: the time of its last drag
    EXPECT_EQ(player.seeks.back(), 0);
}

TEST_F(PodcastBarsTest, ABarOffTheScreenNeverPollsOrSeeks) {
    auto drawer = drawerBar();
    auto classic = classicBar();
    player.elapsed = 10;
    player.duration = 600;
    // A change is pending when both bars are removed; three seconds of ticks must neither send it
    // nor update the classic label.
    drawer->dragHandleMoved(ui::GestureState::Began, 0);
    drawer->dragHandleMoved(ui::GestureState::Changed, 100);
    drawer->removeFromSuperview();
    classic->removeFromSuperview();
    loop->advance(3);
    EXPECT_TRUE(player.seeks.empty());
    EXPECT_EQ(classic->elapsedLabel()->text(), "0:00");
    EXPECT_FALSE(drawer->seek().running());
}

TEST_F(PodcastBarsTest, TabletHandleSizes) {
    // This screen overrides the fixture's phone screen only for this test's scope.
    ui::ScopedScreen tablet({768, 1024});
    auto drawer = ui::make<KRPodcastBarView>(ui::Rect(50, 0, 573, 38), player.clock());
    EXPECT_EQ(drawer->dragHandle()->frame().size, (ui::Size{88, 88}));
    // On the tablet the track starts at x 8 where the phone's starts at 4.
    EXPECT_DOUBLE_EQ(drawer->barDragView()->frame().x(), 8);
}

// The marks a finger aims at grow with the tablet's doubled controls beside them: the classic bar's
// knob with its drag handle (as far as the times under it leave room), the popup bar's close mark
// with its play button.
TEST_F(PodcastBarsTest, OnATabletTheKnobAndTheCloseMarkGrow) {
    // Both image sizes are read before the loop, under the fixture's phone screen.
    const ui::Size knob = ui::Image::named("podcastBarHandle")->size();
    const ui::Size mark = ui::Image::named("lukkBar")->size();
    for (const bool tablet : {false, true}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        ui::ScopedScreen device(tablet ? ui::Size{768, 1024} : ui::Size{320, 568});
        const double f = tablet ? 2 : 1;
        auto classic = ui::make<KRPodcastPlayer>(ui::Rect(0, 0, 768, 123), player.clock());
        const ui::Rect shown = classic->barView()->frame();
        if (tablet)
            EXPECT_GE(shown.height(), 1.25 * knob.height);
        else
            EXPECT_EQ(shown.size, knob);
        // One point of slack lets the knob touch the elapsed label's top.
        EXPECT_LE(shown.maxY(), classic->elapsedLabel()->frame().y() + 1); // as the phone has it
        EXPECT_DOUBLE_EQ(shown.width() / shown.height(), knob.width / knob.height);
        // The popup bar is 88 points high on the phone and 176 on the tablet.
        auto bar = KRMetadataBottomView::fromLayout(ui::Rect(0, 0, 768, 2 * f * 44));
        EXPECT_EQ(bar->closeButton()->frame().size, (ui::Size{f * mark.width, f * mark.height}));
    }
}

TEST(PodcastTimelineViewTest, ATapReturnsToTheLiveRadio) {
    auto strip = ui::make<KRPodcastTimelineView>(ui::Rect(0, 0, 320, 77));
    EXPECT_EQ(strip->label()->text(), "Lytt til direktesendingen");
    int returned = 0;
    strip->setOnPodcastFinished([&] { ++returned; });
    // The strip carries exactly one recognizer; attached to it, a touch that begins and ends at
    // the same point is a tap and must call the finished callback once.
    ASSERT_EQ(strip->gestureRecognizers().size(), 1u);
    auto& tap = *strip->gestureRecognizers().front();
    tap.attach(strip.get());
    ui::Touch touch;
    touch.location = touch.startLocation = {100, 30};
    tap.touchBegan(touch);
    tap.touchEnded(touch);
    EXPECT_EQ(returned, 1);
}

} // namespace
