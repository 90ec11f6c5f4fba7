// Work that waits until its view is on screen: where a view counts as shown, and when the work runs.

#include "ui/ShownWatch.hpp"

#include "platform/ManualRunLoop.hpp"
#include "ui/Window.hpp"

#include <gtest/gtest.h>

namespace {

using namespace ui;

class ShownWatchTest : public ::testing::Test {
protected:
    // Each test starts from a window holding a clipping strip, with passes emptied, so only the
    // redraws the test itself causes are counted.
    void SetUp() override {
        window = make<Window>(Rect(0, 0, 320, 568));
        // Each redraw pass logs its dirty rectangles; tests count passes to see in which pass the
        // work was drawn.
        window->setRedrawHandler([this](const std::vector<Rect>& dirty) { passes.push_back(dirty); });
        // A clipping strip of 100 x 100 points: the half-size margin reaches 50 points past each edge.
        strip = make<View>(Rect(0, 0, 100, 100));
        strip->setClipsToBounds(true);
        window->addSubview(strip);
        // Draining the loop runs the passes the setup caused, which are then cleared.
        loop->runUntilIdle();
        passes.clear();
    }

    // The returned pointer keeps the view alive; the parent holds it in its subviews.
    std::shared_ptr<View> box(const Rect& frame, const ViewPtr& parent) {
        auto view = make<View>(frame);
        parent->addSubview(view);
        return view;
    }

    platform::ScopedManualRunLoop loop;
    std::shared_ptr<Window> window;
    std::shared_ptr<View> strip;
    std::vector<std::vector<Rect>> passes;
};

TEST_F(ShownWatchTest, AViewIsShownWithinItsClippingAncestorsWidenedByHalfTheirSize) {
    struct Case {
        const char* what;
        Rect frame;
        bool shown;
    };
    // With the strip's 100 points widened by 50 each side, the reach is -50 to 150: a frame
    // starting at 140 is in, at 151 out, and -80 to -60 lies above -50; a zero width never counts.
    const Case cases[] = {
        {"inside", {10, 10, 20, 20}, true},
        {"just past the right edge, within the margin", {140, 10, 20, 20}, true},
        {"beyond the margin", {151, 10, 20, 20}, false},
        {"beyond the margin above", {10, -80, 20, 20}, false},
        {"empty", {10, 10, 0, 20}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isWithinShownArea(*box(c.frame, strip)), c.shown) << c.what;

    // A scroll of the clipping view brings a far view near.
    auto far = box({400, 10, 20, 20}, strip);
    EXPECT_FALSE(isWithinShownArea(*far));
    // Scrolled bounds at x 300 show 300 to 400, widened to 250 to 450, which holds the view at
    // 400.
    strip->setBounds({{300, 0}, strip->bounds().size});
    EXPECT_TRUE(isWithinShownArea(*far));

    // A view that does not clip lets its subviews out; the window still clips.
    auto loose = box({0, 200, 10, 10}, window);
    // loose does not clip, so x 300 counts; 600 lies past the window's 320 points and its
    // half-width margin of 160.
    EXPECT_TRUE(isWithinShownArea(*box({300, 0, 10, 10}, loose)));
    EXPECT_FALSE(isWithinShownArea(*box({600, 0, 10, 10}, loose)));

    // Hidden, itself or above.
    auto inner = box({10, 10, 20, 20}, loose);
    // Hiding loose hides inner although inner itself is not hidden.
    loose->setHidden(true);
    EXPECT_FALSE(isWithinShownArea(*inner));
}

TEST_F(ShownWatchTest, TheWorkRunsOnceInThePassThatBringsTheViewNearAndIsDrawnInIt) {
    // At x 400 the picture is past the strip's reach of 150, so the watch waits.
    auto picture = box({400, 10, 20, 20}, strip);
    int runs = 0;
    auto watch = whenShown(picture, [&] {
        ++runs;
        picture->setBackgroundColor(Color(1, 0, 0));
    });
    loop->runUntilIdle();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(watch.waiting());
    EXPECT_TRUE(passes.empty()) << "a watch alone draws nothing";

    // Bounds at x 330 widen to 280 to 480, bringing the picture at 400 to 420 into reach.
    strip->setBounds({{330, 0}, strip->bounds().size});
    loop->runUntilIdle();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(watch.waiting());
    EXPECT_EQ(passes.size(), 1u) << "what the work marked is drawn by the same pass";

    // A further scroll leaves the count at 1: a finished watch does not run again.
    strip->setBounds({{340, 0}, strip->bounds().size});
    loop->runUntilIdle();
    EXPECT_EQ(runs, 1);
}

TEST_F(ShownWatchTest, AWindowOffScreenAHiddenAncestorOrNoWindowAtAllHoldTheWorkBack) {
    int runs = 0;
    // Not yet in a window: it runs once the view joins one.
    auto loose = make<View>(Rect(0, 0, 20, 20));
    // The watch can be set before the view has a window; it keeps waiting rather than failing.
    auto first = whenShown(loose, [&] { ++runs; });
    loop->runUntilIdle();
    EXPECT_EQ(runs, 0);
    window->setOnScreen(false);
    strip->addSubview(loose);
    loop->runUntilIdle();
    EXPECT_EQ(runs, 0) << "the window is minimised";
    window->setOnScreen(true);
    loop->runUntilIdle();
    EXPECT_EQ(runs, 1);

    strip->setHidden(true);
    // Created under a hidden strip, the new view waits until the strip is shown again.
    auto second = whenShown(box({0, 0, 10, 10}, strip), [&] { ++runs; });
    loop->runUntilIdle();
    EXPECT_EQ(runs, 1);
    strip->setHidden(false);
    loop->runUntilIdle();
    EXPECT_EQ(runs, 2);
}

TEST_F(ShownWatchTest, ADroppedWatchOrAViewThatWentNeverRuns) {
    int runs = 0;
    auto far = box({400, 10, 20, 20}, strip);
    {
        // Dropping the returned watch at the end of this block cancels the work, although the
        // scroll to 380 below brings far into reach.
        auto dropped = whenShown(far, [&] { ++runs; });
    }
    auto gone = make<View>(Rect(0, 0, 10, 10));
    auto kept = whenShown(gone, [&] { ++runs; });
    // Releasing the last reference to gone ends the watch: kept stops waiting and its work never
    // runs.
    gone.reset();
    strip->setBounds({{380, 0}, strip->bounds().size});
    box({0, 0, 10, 10}, strip);
    loop->runUntilIdle();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(kept.waiting());
}

} // namespace
