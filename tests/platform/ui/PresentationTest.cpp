#include "platform/ManualRunLoop.hpp"
#include "ui/Animation.hpp"
#include "ui/FrameClock.hpp"
#include "ui/ScrollView.hpp"
#include "ui/Window.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace ui;

class Presented : public ::testing::Test {
protected:
    void TearDown() override { cancelAllAnimations(); }
    platform::ScopedManualRunLoop loop;
    std::shared_ptr<View> view = make<View>(Rect(0, 0, 20, 20));
};

// The standard curves' values at a quarter and half of the time; the ends are exact for all.
TEST_F(Presented, EachCurveAtZeroQuarterHalfAndEnd) {
    struct Case {
        AnimationCurve curve;
        double quarter, half;
    };
    const Case cases[] = {
        {AnimationCurve::Linear, 0.25, 0.5},
        {AnimationCurve::EaseInOut, 0.1292, 0.5},
        {AnimationCurve::EaseIn, 0.0935, 0.3154},
        {AnimationCurve::EaseOut, 0.3781, 0.6846},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.curve));
        performWithoutAnimation([&] { view->setAlpha(1); });
        animate(2, [&] { view->setAlpha(0); }, {}, {.curve = c.curve});
        EXPECT_EQ(view->alpha(), 0.0) << "the model takes its final value at once";
        EXPECT_DOUBLE_EQ(view->presentation().alpha, 1);
        loop->advance(0.5);
        EXPECT_NEAR(view->presentation().alpha, 1 - c.quarter, 1e-3);
        loop->advance(0.5);
        EXPECT_NEAR(view->presentation().alpha, 1 - c.half, 1e-3);
        loop->advance(1);
        EXPECT_DOUBLE_EQ(view->presentation().alpha, 0);
        loop->advance(FrameClock::TimerInterval);
        EXPECT_FALSE(view->isPresentingAnimation()) << "the next frame takes the finished track out";
    }
}

TEST_F(Presented, FrameMovesAfterItsDelayWhileHitTestingFollowsTheModel) {
    auto root = make<View>(Rect(0, 0, 200, 100));
    root->addSubview(view);
    animate(1,
            [&] {
                view->setFrame({100, 0, 20, 20});
            },
            {}, {.delay = 0.5, .curve = AnimationCurve::Linear});
    loop->advance(0.5);
    EXPECT_EQ(view->presentation().frame(), Rect(0, 0, 20, 20));
    loop->advance(0.5);
    EXPECT_EQ(view->presentation().frame(), Rect(50, 0, 20, 20));
    EXPECT_EQ(root->hitTest({110, 10}), view.get());
    EXPECT_EQ(root->hitTest({55, 10}), root.get());
}

// A later animation of a property starts from where the earlier one is drawn, at once or, beginning
// from the current state, where the earlier one has got to when the later one's delay is over.
TEST_F(Presented, LaterAnimationTakesOverFromWhatIsDrawn) {
    struct Case {
        bool fromCurrentState;
        double atEndOfDelay, halfWayAfter;
    };
    const Case cases[] = {{false, 0.75, 0.75 + 0.25 * 0.5}, {true, 0.25, 0.25 + 0.75 * 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromCurrentState);
        performWithoutAnimation([&] { view->setAlpha(1); });
        std::optional<bool> first;
        animate(
            1, [&] { view->setAlpha(0); }, [&](bool f) { first = f; }, {.curve = AnimationCurve::Linear});
        loop->advance(0.25);
        animate(1, [&] { view->setAlpha(1); }, {},
                {.delay = 0.5, .curve = AnimationCurve::Linear, .beginFromCurrentState = c.fromCurrentState});
        EXPECT_EQ(first, false);
        EXPECT_NEAR(view->presentation().alpha, 0.75, 1e-9);
        loop->advance(0.5);
        EXPECT_NEAR(view->presentation().alpha, c.atEndOfDelay, 1e-9);
        loop->advance(0.5);
        EXPECT_NEAR(view->presentation().alpha, c.halfWayAfter, 1e-9);
        loop->advance(0.5);
        EXPECT_DOUBLE_EQ(view->presentation().alpha, 1);
    }
}

TEST_F(Presented, ColoursAndCornersMoveToo) {
    performWithoutAnimation([&] { view->setBackgroundColor(Color::clear()); });
    animate(1,
            [&] {
                view->setBackgroundColor(Color(1, 0, 0, 1));
                view->setCornerRadius(10);
            },
            {}, {.curve = AnimationCurve::Linear});
    loop->advance(0.5);
    Presentation p = view->presentation();
    EXPECT_TRUE(p.backgroundColor.near(Color(1, 0, 0, 0.5))) << "faded in its own hue, not through black";
    EXPECT_DOUBLE_EQ(p.cornerRadius, 5);
}

TEST_F(Presented, RemovedViewShowsItsModelAtOnceAndStopsTheFrames) {
    auto root = make<View>(Rect(0, 0, 200, 100));
    root->addSubview(view);
    std::optional<bool> finished;
    animate(
        1,
        [&] {
            view->setCenter({150, 50});
        },
        [&](bool f) { finished = f; });
    loop->advance(0.3);
    EXPECT_TRUE(FrameClock::shared().isRunning());
    view->removeFromSuperview();
    EXPECT_EQ(finished, false);
    EXPECT_EQ(view->presentation().center, (Point{150, 50}));
    EXPECT_FALSE(FrameClock::shared().isRunning());
    EXPECT_EQ(loop->pendingTimers(), 0u);
}

// Nothing on the way, nothing scheduled: after an animation ends, for a change to the same value and
// for a key that is only timed, no frame and no timer but the completion's.
TEST_F(Presented, NoFrameWhileNothingMoves) {
    animate(0.4, [&] { view->setAlpha(0.5); });
    loop->advance(0.5);
    EXPECT_FALSE(FrameClock::shared().isRunning());
    EXPECT_EQ(loop->pendingTimers(), 0u);

    animate(0.4, [&] { view->setAlpha(0.5); });
    EXPECT_FALSE(FrameClock::shared().isRunning());
    EXPECT_EQ(loop->pendingTimers(), 1u) << "only the completion";
    loop->advance(0.5);

    auto scroll = make<ScrollView>(Rect(0, 0, 100, 100));
    scroll->setContentSize({100, 1000});
    scroll->setContentOffset({0, 500}, true);
    EXPECT_TRUE(FrameClock::shared().isRunning());
    loop->advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 500}));
    EXPECT_FALSE(FrameClock::shared().isRunning());
    EXPECT_EQ(loop->pendingTimers(), 0u);
}

// Frames and an animation's completion come from two clocks: on a busy machine the completion of a
// slide that takes its view away (a sheet going down) can come before a frame has drawn the slide's
// end. Where the last frame drew the view is redrawn all the same, not left showing it.
TEST_F(Presented, AViewTakenAwayBeforeItsLastFrameLeavesNothingWhereItWasDrawn) {
    struct HeldFrames : FrameClock::Source {
        HeldFrames() { FrameClock::shared().setSource(this); }
        ~HeldFrames() override { FrameClock::shared().setSource(nullptr); }
        void start() override {}
        void stop() override {}
    } frames;
    auto window = make<Window>(Rect(0, 0, 100, 200));
    std::vector<Rect> redrawn;
    window->setRedrawHandler(
        [&](const std::vector<Rect>& dirty) { redrawn.insert(redrawn.end(), dirty.begin(), dirty.end()); });
    auto sheet = make<View>(Rect(0, 0, 100, 200));
    window->addSubview(sheet);
    window->updateIfNeeded();
    animate(
        1,
        [&] {
            sheet->setFrame({0, 200, 100, 200});
        },
        [&](bool) { sheet->removeFromSuperview(); }, {.curve = AnimationCurve::Linear});
    loop->advance(0.5);
    FrameClock::shared().tick();
    window->updateIfNeeded();
    redrawn.clear();
    loop->advance(0.6); // the completion, with no frame since the one half way down
    ASSERT_EQ(sheet->superview(), nullptr);
    window->updateIfNeeded();
    EXPECT_TRUE(std::any_of(redrawn.begin(), redrawn.end(), [](const Rect& r) {
        return r.contains({50, 150});
    })) << "the lower half, where the last frame drew the sheet";
}

// Each frame redraws where the view was drawn and where it is now, also under a moving superview.
TEST_F(Presented, FramesMarkWhereTheViewIsDrawn) {
    auto window = make<Window>(Rect(0, 0, 300, 100));
    std::vector<Rect> redrawn;
    window->setRedrawHandler([&](const std::vector<Rect>& dirty) { redrawn = dirty; });
    auto panel = make<View>(Rect(0, 0, 100, 100));
    window->addSubview(panel);
    panel->addSubview(view);
    window->updateIfNeeded();
    animate(1, [&] { panel->setCenter({250, 50}); }, {}, {.curve = AnimationCurve::Linear});
    loop->advance(0.5);
    redrawn.clear();
    view->setBackgroundColor(Color(0, 0, 1, 1));
    window->updateIfNeeded();
    ASSERT_FALSE(redrawn.empty());
    Rect all = redrawn.front();
    for (const Rect& r : redrawn)
        all = all.united(r);
    EXPECT_TRUE(all.contains({110, 10})) << "the child as drawn inside the sliding panel";
}

} // namespace
