/*
 * Tests for the drag container, the strip along the bottom of the toolbar panel that opens upward
 * to the panel's top and closes back down. Each test builds a ToolbarRig on a manual run loop,
 * drives the strip by simulated touches or by calling forceToolbarToTop, closeDragArea and
 * dragContainerTapped directly, and then advances the loop so the snap and glide animations
 * finish. Checks read the strip's mode, frames and grip views, the toolbar's panelOpen flag and
 * selected tab, and counts of log lines. atRest() is the end condition shared by the last two
 * tests: the strip rests at the end of its mode, and the toolbar was told that mode.
 */
#include "ToolbarFixture.hpp"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

using Rig = ToolbarRig;
// Top and bottom edges of the panel: an open strip sits just above kTop, and a closed one starts
// at kBottom.
constexpr double kTop = Rig::PanelTop, kBottom = Rig::PanelTop + Rig::PanelHeight;

class DragContainerTest : public ::testing::Test {
protected:
    platform::ScopedManualRunLoop loop;
    platform::LogCapture log;
};

TEST_F(DragContainerTest, ClosedAndOpenStripsSitAtThePanelsEdgesWithTheirGrips) {
    struct Case {
        bool tablet;
        double closedHeight, openHeight, margin;
    };
    // Tablet sizes are twice a phone's. On both, the closed strip is a quarter of the open height
    // and the margin a fifth of it, e.g. 66 × 0.2 = 13.2.
    for (const Case& c : {Case{false, 16.5, 66, 13.2}, Case{true, 33, 132, 26.4}}) {
        SCOPED_TRACE(c.tablet ? "tablet" : "phone");
        Rig rig(*loop, c.tablet);
        auto& strip = *rig.container;
        EXPECT_FALSE(strip.dragMode());
        EXPECT_EQ(strip.frame(), ui::Rect(0, kBottom, rig.width, c.closedHeight));
        // While closed, only the bottom grip exists; opening swaps it for the top grip.
        ASSERT_TRUE(strip.dragBottomiv());
        EXPECT_EQ(strip.dragBottomiv()->frame().maxY(), 0); // just above the strip
        EXPECT_FALSE(strip.dragTopiv());
        // The follow view hangs from the strip: nothing of it shows inside the panel.
        EXPECT_EQ(strip.followView()->frame().y(), Rig::PanelHeight);

        strip.forceToolbarToTop({});
        loop->advance(KRDragContainer::SnapDuration);
        EXPECT_TRUE(strip.dragMode());
        EXPECT_DOUBLE_EQ(strip.frame().height(), c.openHeight);
        EXPECT_DOUBLE_EQ(strip.dragMargin(), c.margin);
        // An open strip stands one margin above the panel top, so its top grip at y = margin lines
        // up with kTop.
        EXPECT_DOUBLE_EQ(strip.frame().y(), kTop - c.margin);
        ASSERT_TRUE(strip.dragTopiv());
        EXPECT_DOUBLE_EQ(strip.dragTopiv()->frame().y(), c.margin);
        EXPECT_FALSE(strip.dragBottomiv());
        // Once open, the follow view covers the whole panel from the strip's origin.
        EXPECT_EQ(strip.followView()->frame(), ui::Rect(0, 0, rig.width, Rig::PanelHeight));
        EXPECT_TRUE(rig.toolbar->panelOpen());

        strip.closeDragArea();
        loop->advance(KRDragContainer::SnapDuration);
        EXPECT_FALSE(strip.dragMode());
        EXPECT_EQ(strip.frame(), ui::Rect(0, kBottom, rig.width, c.closedHeight));
        EXPECT_FALSE(rig.toolbar->panelOpen());
    }
}

TEST_F(DragContainerTest, ADragOpensFromTheThresholdOnAndGlidesBackShortOfIt) {
    struct Case {
        bool tablet;
        double distance;
        bool opens;
    };
    // Each pair sits on either side of the threshold, 50 points on a phone and 100 on a tablet:
    // the exact distance opens, one point less does not.
    for (const Case& c :
         {Case{false, 50, true}, Case{false, 49, false}, Case{true, 100, true}, Case{true, 99, false}}) {
        SCOPED_TRACE(testing::Message() << (c.tablet ? "tablet " : "phone ") << c.distance);
        Rig rig(*loop, c.tablet);
        const double y = rig.stripY() + 5;
        // Counts log lines from before this case, because the fixture's log persists across the
        // cases of the loop.
        const size_t shortDrags = log.count("Distance down");
        rig.touches->drag({20, y}, {20, y - c.distance});
        loop->advance(1.0);
        EXPECT_EQ(rig.container->dragMode(), c.opens);
        // A short drag logs "Distance down" once, and the strip glides back to its initial frame.
        EXPECT_EQ(log.count("Distance down") - shortDrags, c.opens ? 0u : 1u);
        if (!c.opens) {
            EXPECT_EQ(rig.container->frame(), rig.container->initialFramePosition());
        }
    }
}

TEST_F(DragContainerTest, TheStripMovesOnlyTowardsTheOtherEnd) {
    Rig rig(*loop);
    const ui::Rect closed = rig.container->frame();
    rig.touches->down({20, rig.stripY() + 5});
    // Moving down while closed leaves the frame where it was; only upward motion is followed.
    rig.touches->move({20, rig.stripY() + 45}); // down while closed
    EXPECT_EQ(rig.container->frame(), closed);
    rig.touches->move({20, rig.stripY() - 30}); // up: follows the finger
    EXPECT_LT(rig.container->frame().y(), closed.y());
    rig.touches->up();
    loop->advance(1);

    rig.container->forceToolbarToTop({});
    loop->advance(1);
    const ui::Rect open = rig.container->frame();
    // An open strip ignores an upward drag in the same way.
    rig.touches->down({20, open.y() + 20});
    rig.touches->move({20, open.y() - 20}); // up while open
    EXPECT_EQ(rig.container->frame(), open);
    rig.touches->up();
}

TEST_F(DragContainerTest, ASlowReleaseTakesAtMostTheDistanceOverThePanelHeight) {
    Rig rig(*loop);
    const double y = rig.stripY() + 5;
    // 60 points over 6 seconds in 60 steps is 10 points a second, slow enough that the glide time
    // follows from the distance still to go.
    rig.touches->drag({20, y}, {20, y - 60}, 6.0, 60); // 10 points a second
    // Released 60 points up; the rest of the way is the panel height less those 60 points.
    const double expected = (Rig::PanelHeight - 60) / Rig::PanelHeight;
    // The glide ends within 10 ms of the computed time: the strip is still closed just before it
    // and open just after.
    loop->advance(expected - 0.01);
    EXPECT_FALSE(rig.container->dragMode());
    loop->advance(0.02);
    EXPECT_TRUE(rig.container->dragMode());
}

TEST_F(DragContainerTest, TapsOnTheGripOpenAndOtherTapsGoToTheToolbar) {
    struct Case {
        bool tablet;
        double x;
        bool opens;
    };
    // The grip stands at the strip's centre on both; a tablet's range is twice a phone's.
    for (const Case& c : {Case{false, 150, true}, Case{false, 137, true}, Case{false, 177, false},
                          Case{false, 20, false}, Case{true, 384, true}, Case{true, 150, false}}) {
        SCOPED_TRACE(testing::Message() << (c.tablet ? "tablet " : "phone ") << c.x);
        Rig rig(*loop, c.tablet);
        rig.container->dragContainerTapped({c.x, 5});
        loop->advance(1);
        EXPECT_EQ(rig.container->dragMode(), c.opens);
        // A tap off the grip selects the tab under it, while the follow view is not scrolled.
        EXPECT_EQ(rig.toolbar->selectedIndex(), c.opens ? -1 : static_cast<int>(c.x * 4 / rig.width));
    }
}

TEST_F(DragContainerTest, AGripTapOnTheOpenStripDoesNothing) {
    Rig rig(*loop);
    rig.container->forceToolbarToTop({});
    loop->advance(1);
    const ui::Rect open = rig.container->frame();
    // A tap at the grip's x on an open strip neither closes it nor selects a tab.
    rig.container->dragContainerTapped({150, 5});
    loop->advance(1);
    EXPECT_TRUE(rig.container->dragMode());
    EXPECT_EQ(rig.container->frame(), open);
    EXPECT_EQ(rig.toolbar->selectedIndex(), -1);
}

TEST_F(DragContainerTest, OnlyTheNewestOfOverlappingMovesChangesTheMode) {
    Rig rig(*loop);
    // Only 0.1 s of the opening glide passes before the close begins.
    rig.container->forceToolbarToTop({});
    loop->advance(0.1);
    rig.container->closeDragArea(); // takes over the opening half-way
    loop->advance(1);
    EXPECT_FALSE(rig.container->dragMode());
    EXPECT_FALSE(rig.toolbar->panelOpen());
    EXPECT_EQ(log.count("setDragModeDown"), 0u); // the toolbar was never told it had opened
    // Back at the closed rest: the rig is 320 wide and a phone's closed strip is 16.5 high.
    EXPECT_EQ(rig.container->frame(), ui::Rect(0, kBottom, 320, 16.5));

    // And the other way round: a close taken over by an opening ends open.
    rig.container->forceToolbarToTop({});
    loop->advance(1);
    rig.container->closeDragArea();
    loop->advance(0.1);
    bool done = false;
    // The completion passed with the newer opening runs when that opening ends.
    rig.container->forceToolbarToTop([&] { done = true; });
    loop->advance(1);
    EXPECT_TRUE(rig.container->dragMode());
    EXPECT_TRUE(rig.toolbar->panelOpen());
    EXPECT_TRUE(done);
}

TEST_F(DragContainerTest, AForcedOpeningDuringTheGlideBackIsIgnored) {
    Rig rig(*loop);
    const double y = rig.stripY() + 5;
    // 30 points falls short of the 50-point threshold, so the strip starts gliding back, and
    // forced openings are refused during that glide.
    rig.touches->drag({20, y}, {20, y - 30});
    EXPECT_TRUE(rig.container->preventForceToolbar());
    bool done = false;
    rig.container->forceToolbarToTop([&] { done = true; });
    loop->advance(1);
    // The refused force never runs its completion, and the flag clears once the glide ends.
    EXPECT_FALSE(done);
    EXPECT_FALSE(rig.container->dragMode());
    EXPECT_FALSE(rig.container->preventForceToolbar());
    rig.container->forceToolbarToTop([&] { done = true; });
    loop->advance(1);
    EXPECT_TRUE(done);
}

TEST_F(DragContainerTest, ForcingTheOpenStripSetsDownModeAgain) {
    Rig rig(*loop);
    rig.container->forceToolbarToTop({});
    loop->advance(1);
    const ui::Rect open = rig.container->frame();
    // Forcing an already open strip does not move it but tells the toolbar again, hence two
    // setDragModeDown lines.
    rig.container->forceToolbarToTop({});
    loop->advance(1);
    EXPECT_EQ(rig.container->frame(), open);
    EXPECT_EQ(log.count("setDragModeDown"), 2u);
}

TEST_F(DragContainerTest, ANewPanelHeightWhileClosedSchedulesTheReturnToTheFirstTab) {
    Rig rig(*loop);
    rig.toolbar->selectButtonIndex(KRToolbarView::PodcastTab);
    // While the strip is closed, the panel becomes 350 high instead of the rig's height, and the
    // strip follows to the new bottom edge.
    rig.panel->setFrame({0, Rig::PanelTop, 320, 350});
    rig.container->updateContentViewHeight(*rig.panel);
    EXPECT_EQ(rig.container->frame(), ui::Rect(0, Rig::PanelTop + 350, 320, 16.5));
    EXPECT_TRUE(rig.toolbar->autoSwitchPending());
    // After AutoSwitchDelay the toolbar has left the Podcast tab for the Radio tab.
    loop->advance(KRToolbarView::AutoSwitchDelay);
    EXPECT_EQ(rig.toolbar->selectedIndex(), KRToolbarView::RadioTab);
}

// The strip at the rest of its mode, and the toolbar told that mode.
::testing::AssertionResult atRest(const Rig& rig) {
    const KRDragContainer& s = *rig.container;
    // Both resting positions are measured from the content view's frame.
    const ui::Rect c = s.contentViewFrame();
    const double followY = s.followView()->frame().y();
    // Open rest: the strip top is one margin above the content top and the follow view is at y 0.
    // Closed rest: the strip top is at the content bottom and the follow view is pushed down by
    // the content height.
    const bool rests = s.dragMode() ? s.frame().y() == c.y() - s.dragMargin() && followY == 0
                                    : s.frame().y() == c.maxY() && followY == c.height();
    // The mode must also agree with what the toolbar was told; a failure prints all four values.
    if (rests && s.dragMode() == rig.toolbar->panelOpen()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "open " << s.dragMode() << ", told open " << rig.toolbar->panelOpen() << ", strip y "
           << s.frame().y() << ", follow view y " << followY;
}

// A finger that takes the strip over during a glide and is then cancelled (the pointer grab lost)
// used to void the glide's mode change and leave the strip where the glide had put it: an open
// toolbar at the bottom whose grip did nothing, or a closed one standing at the top.
TEST_F(DragContainerTest, ADragCancelledDuringAGlideGoesBackToTheRestOfItsMode) {
    // open=true starts from an open strip and glides it closed, while open=false starts an opening
    // glide from closed. Either way a finger takes over 0.1 s in, moves 40 points above the strip
    // and is cancelled.
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "closing glide" : "opening glide");
        Rig rig(*loop);
        if (open) {
            rig.container->forceToolbarToTop({});
            loop->advance(1);
            rig.container->closeDragArea();
        } else {
            rig.container->forceToolbarToTop({});
        }
        loop->advance(0.1);
        const double y = rig.stripY();
        rig.touches->down({20, y + 5});
        rig.touches->move({20, y - 40});
        rig.touches->cancel();
        loop->advance(1);
        // The cancelled takeover keeps the mode the strip had before the glide, so a closing glide
        // ends open and an opening glide ends closed.
        EXPECT_EQ(rig.container->dragMode(), open);
        EXPECT_TRUE(atRest(rig));
    }
}

// Whatever a listener does with drags, taps, cancelled drags and the screen's own moves, once the
// strip settles it rests at one end and the toolbar was told which.
TEST_F(DragContainerTest, AnySequenceOfMovesSettlesAtARestTheToolbarWasToldOf) {
    // Seeding mt19937 with 1 to 200 gives the same eight-step sequences on every run, so a failing
    // seed can be replayed from its number.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        Rig rig(*loop);
        std::mt19937 rng(seed);
        auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
        std::string trail;
        for (int step = 0; step < 8; ++step) {
            const double y = rig.stripY();
            // Each step is one of seven moves picked by the generator, and trail records them for
            // the failure message.
            switch (rng() % 7) {
            case 0:
                trail += " drag-up";
                // Upward drags of 20 to 250 points over 0.05 to 0.5 s in 8 steps, so some cross
                // the threshold and some do not.
                rig.touches->drag({20, y + 5}, {20, y + 5 - uniform(20, 250)}, uniform(0.05, 0.5), 8);
                break;
            case 1:
                trail += " drag-down";
                // Downward drags start 20 points inside the strip.
                rig.touches->drag({20, y + 20}, {20, y + 20 + uniform(20, 250)}, uniform(0.05, 0.5), 8);
                break;
            case 2:
                trail += " grip-tap";
                // On a phone, x 150 falls on the grip and x 20 on a tab.
                rig.touches->tap({150, y + 5});
                break;
            case 3:
                trail += " tab-tap";
                rig.touches->tap({20, y + 5});
                break;
            case 4:
                trail += " force";
                rig.container->forceToolbarToTop({});
                break;
            case 5:
                trail += " close";
                rig.container->closeDragArea();
                break;
            case 6:
                trail += " cancelled-drag";
                rig.touches->down({20, y + 5});
                rig.touches->move({20, y - 40});
                rig.touches->cancel();
                break;
            }
            // Waiting up to 0.4 s between steps lets the next step land in the middle of a glide.
            loop->advance(uniform(0, 0.4));
        }
        // Two seconds let every glide and snap finish before the rest is checked.
        loop->advance(2);
        EXPECT_TRUE(atRest(rig)) << "seed " << seed << ":" << trail;
    }
}

} // namespace
