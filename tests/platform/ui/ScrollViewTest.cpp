/*
 * Drives a 320-point-wide ScrollView over 1000-point-wide content with synthetic touches and a
 * manual run loop, and checks the delegate callbacks that a Recorder logs. Each test gets a fresh
 * root view, scroller and recorder from the Scrolling fixture, and the run loop is advanced by
 * hand to step animations and deceleration. The tests cover programmatic and animated offsets, the
 * order of drag and deceleration callbacks, clamping and delegate changes of the rest target,
 * paging, and when the scroller takes or leaves a pan. TearDown cancels animations so none
 * outlives its test.
 */
#include "ui/ScrollView.hpp"

#include "platform/ManualRunLoop.hpp"
#include "ui/Animation.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/TouchDriver.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace ui;

struct Recorder : ScrollViewDelegate {
    std::vector<std::string> calls;
    std::vector<Point> offsets;
    Point velocity;
    // When set, rewrites the proposed rest target at willEndDragging, so tests can steer where a
    // deceleration ends.
    std::function<void(Point&)> adjustTarget;
    void scrollViewDidScroll(ScrollView& s) override {
        // Consecutive scroll callbacks fold into one "scroll" entry, so call sequences compare
        // without counting frames, while offsets still keeps every step.
        if (calls.empty() || calls.back() != "scroll") calls.push_back("scroll");
        offsets.push_back(s.contentOffset());
    }
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBeginDragging"); }
    void scrollViewWillEndDragging(ScrollView&, Point v, Point& target) override {
        calls.push_back("willEndDragging");
        velocity = v;
        if (adjustTarget) adjustTarget(target);
    }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        calls.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override {
        calls.push_back("didEndScrollingAnimation");
    }
};

class Scrolling : public ::testing::Test {
protected:
    Scrolling()
        : driver(root, &*loop) {
        root->addSubview(scroller);
        // A 1000-wide content in a 320-wide frame gives a largest horizontal offset of 1000 - 320
        // = 680, the clamp the later tests expect.
        scroller->setContentSize({1000, 100});
        scroller->setDelegate(recorder);
    }
    // Ends any deceleration or animated offset still running, so none carries into the next test.
    void TearDown() override { cancelAllAnimations(); }
    platform::ScopedManualRunLoop loop;
    std::shared_ptr<View> root = make<View>(Rect(0, 0, 320, 480));
    std::shared_ptr<ScrollView> scroller = make<ScrollView>(Rect(0, 0, 320, 100));
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    TouchDriver driver;
};

TEST_F(Scrolling, ProgrammaticOffsetsTellTheDelegateAtOnce) {
    scroller->setContentOffset({200, 0});
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"scroll"}));
    EXPECT_EQ(scroller->contentOffset(), (Point{200, 0}));
    // Taken as given, even outside the content.
    scroller->setContentOffset({-40, 0});
    EXPECT_EQ(scroller->contentOffset(), (Point{-40, 0}));
}

TEST_F(Scrolling, AnimatedOffsetStepsThenEnds) {
    scroller->setContentOffset({300, 0}, true);
    EXPECT_TRUE(scroller->isScrollAnimating());
    // Advancing past AnimationDuration lets the animation finish; the many recorded offsets show
    // that it stepped rather than jumped.
    loop->advance(ScrollView::AnimationDuration + 0.05);
    EXPECT_EQ(scroller->contentOffset(), (Point{300, 0}));
    EXPECT_GT(recorder->offsets.size(), 5u);
    EXPECT_EQ(recorder->calls.back(), "didEndScrollingAnimation");
    EXPECT_FALSE(scroller->isScrollAnimating());
}

TEST_F(Scrolling, DragSequenceWithDeceleration) {
    driver.drag({300, 50}, {100, 50}, 0.2, 10); // a quick flick to the left
    // Only one "scroll" appears because Recorder folds repeated scroll calls; decelerate is true
    // because the release still had speed.
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"willBeginDragging", "scroll", "willEndDragging",
                                        "didEndDragging(decelerate)", "willBeginDecelerating"}));
    EXPECT_GT(recorder->velocity.x, 0.5); // points per millisecond; the offset grows: positive
    EXPECT_TRUE(scroller->isDecelerating());
    // Waiting past MaximumDecelerationDuration must end the deceleration however far the flick
    // would carry.
    loop->advance(ScrollView::MaximumDecelerationDuration + 0.05);
    EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");
    EXPECT_FALSE(scroller->isDecelerating());
}

TEST_F(Scrolling, DragsAndTargetsStayInTheContent) {
    recorder->adjustTarget = [](Point& t) { t.x = 5000; };
    // A rightward drag from offset 0 would push the offset negative; unlike setContentOffset,
    // dragging is held at 0.
    driver.drag({10, 50}, {300, 50}, 0.5, 10); // pulls past the start
    for (Point p : recorder->offsets)
        EXPECT_GE(p.x, 0);
    loop->advance(2);
    EXPECT_EQ(scroller->contentOffset(), (Point{680, 0})); // the delegate's 5000, clamped
}

TEST_F(Scrolling, DelegateMayMoveTheTarget) {
    // 360 lies inside 0 to 680, so the rest point is taken exactly as the delegate set it.
    recorder->adjustTarget = [](Point& t) { t.x = 360; };
    driver.drag({300, 50}, {200, 50}, 0.5, 10);
    loop->advance(2);
    EXPECT_EQ(scroller->contentOffset(), (Point{360, 0}));
    EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");
}

TEST_F(Scrolling, SlowReleaseOnTheSpotDoesNotDecelerate) {
    // Five 20-point moves 50 ms apart carry the offset 100 points; the half-second rest before
    // lifting leaves no speed, so no deceleration starts.
    driver.down({300, 50});
    for (int i = 1; i <= 5; ++i) {
        loop->advance(0.05);
        driver.move({300 - 20.0 * i, 50});
    }
    loop->advance(0.5); // rests before lifting
    driver.up();
    EXPECT_EQ(recorder->calls.back(), "didEndDragging");
    EXPECT_EQ(scroller->contentOffset(), (Point{100, 0}));
}

TEST_F(Scrolling, PagingMovesOnePageOnAFlickAndSnapsOtherwise) {
    scroller->setPagingEnabled(true);
    // Pages are the 320-point frame width, so a fast flick from offset 0 lands on 320.
    driver.drag({300, 50}, {200, 50}, 0.1, 5); // fast: next page
    loop->advance(1);
    EXPECT_EQ(scroller->contentOffset(), (Point{320, 0}));
    // A slow 40-point drag returns to the page it started on.
    driver.drag({100, 50}, {60, 50}, 2.0, 10); // slow and short: back to the page
    loop->advance(1);
    EXPECT_EQ(scroller->contentOffset(), (Point{320, 0}));
    // Two more fast flicks toward the end: the last page's offset is capped at 680 rather than a
    // multiple of 320.
    driver.drag({300, 50}, {10, 50}, 0.1, 5);
    loop->advance(1);
    driver.drag({300, 50}, {10, 50}, 0.1, 5);
    loop->advance(1);
    EXPECT_EQ(scroller->contentOffset(), (Point{680, 0})); // the last page ends at the content
}

TEST_F(Scrolling, ScrollDisabledIgnoresDragsAndANewDragTakesOverDeceleration) {
    // With scrolling disabled the drag produces no delegate call at all, not even
    // willBeginDragging.
    scroller->setScrollEnabled(false);
    driver.drag({300, 50}, {100, 50});
    EXPECT_TRUE(recorder->calls.empty());
    scroller->setScrollEnabled(true);
    driver.drag({300, 50}, {100, 50}, 0.2, 10);
    ASSERT_TRUE(scroller->isDecelerating());
    // A vertical stroke has nothing to scroll here and leaves the deceleration running.
    driver.drag({100, 50}, {100, 90}, 0.1, 2);
    EXPECT_TRUE(scroller->isDecelerating());
    // A horizontal drag stops it and scrolls from where it stood.
    driver.down({100, 50});
    driver.move({130, 50});
    EXPECT_FALSE(scroller->isDecelerating());
    EXPECT_TRUE(scroller->isDragging());
    // Holding the finger still while the loop runs must not move the offset: no deceleration
    // continues under a drag.
    Point held = scroller->contentOffset();
    loop->advance(1);
    EXPECT_EQ(scroller->contentOffset(), held);
    driver.up();
    // Two drags began, the flick and this one; the disabled drag and the vertical stroke never
    // began dragging.
    EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "willBeginDragging"), 2);
}

TEST_F(Scrolling, NothingToScrollLeavesThePanToOthers) {
    // Content no wider than the 320-point frame leaves nothing to scroll, so the pan recognizer
    // fails instead of claiming the touch.
    scroller->setContentSize({320, 100});
    driver.drag({300, 50}, {100, 50});
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(scroller->panGestureRecognizer().state(), GestureState::Failed);
}

} // namespace
