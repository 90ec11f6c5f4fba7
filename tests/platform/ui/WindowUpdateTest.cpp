// Layout and redraw marks on a window: one pass a loop turn, only the marked area redrawn.

#include "platform/ManualRunLoop.hpp"
#include "ui/FrameClock.hpp"
#include "ui/Label.hpp"
#include "ui/ScrollView.hpp"
#include "ui/SegmentedControl.hpp"
#include "ui/Window.hpp"

#include <gtest/gtest.h>

namespace {

using namespace ui;

struct CountingView : View {
    using View::View;
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
};

class WindowUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        window = make<Window>(Rect(0, 0, 320, 568));
        window->setRedrawHandler([this](const std::vector<Rect>& dirty) { passes.push_back(dirty); });
        content = make<CountingView>(Rect(0, 0, 320, 568));
        window->addSubview(content);
        loop->runUntilIdle();
        passes.clear();
        content->layouts = 0;
    }

    platform::ScopedManualRunLoop loop;
    std::shared_ptr<Window> window;
    std::shared_ptr<CountingView> content;
    std::vector<std::vector<Rect>> passes;
};

TEST_F(WindowUpdate, MarksOfOneTurnMakeOnePass) {
    auto box = make<View>(Rect(10, 10, 20, 20));
    content->addSubview(box);
    box->setBackgroundColor(Color(1, 0, 0));
    box->setAlpha(0.5);
    content->setNeedsLayout();
    content->setNeedsLayout();
    EXPECT_TRUE(passes.empty()) << "marking must not draw";
    EXPECT_EQ(content->layouts, 0) << "marking must not lay out";
    loop->runUntilIdle();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(content->layouts, 1);
    ASSERT_EQ(passes[0].size(), 1u);
    EXPECT_EQ(passes[0][0], Rect(10, 10, 20, 20));
    loop->runUntilIdle();
    EXPECT_EQ(passes.size(), 1u) << "nothing marked, nothing drawn";
}

TEST_F(WindowUpdate, ASelectionSetByCodeRedrawsTheSegmentControl) {
    auto segments = make<SegmentedControl>(std::vector<std::string>{"A", "B", "C"}, Rect(10, 8, 300, 29));
    content->addSubview(segments);
    loop->runUntilIdle();
    passes.clear();
    segments->setSelectedSegmentIndex(1);
    loop->runUntilIdle();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0], std::vector<Rect>{Rect(10, 8, 300, 29)});
    segments->setSelectedSegmentIndex(1); // unchanged: nothing to draw
    loop->runUntilIdle();
    EXPECT_EQ(passes.size(), 1u);
}

TEST_F(WindowUpdate, DirtyAreaFollowsWhatChanged) {
    auto box = make<View>(Rect(10.5, 10, 20, 20));
    content->addSubview(box);
    loop->runUntilIdle();
    passes.clear();
    // A move redraws where the view was and where it is, in whole points.
    box->setFrame({100, 200, 20, 20});
    loop->runUntilIdle();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0], (std::vector<Rect>{{10, 10, 21, 20}, {100, 200, 20, 20}}));
    // A shadow widens the area; hiding redraws it.
    passes.clear();
    box->setShadow(Color::black(), {0, 2}, 0.5, 3);
    loop->runUntilIdle();
    passes.clear();
    box->setHidden(true);
    loop->runUntilIdle();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0], (std::vector<Rect>{{95, 195, 30, 30}}));
    // Many separate marks collapse into their union; marks outside the window are dropped.
    passes.clear();
    for (int i = 0; i < 9; ++i)
        window->setNeedsDisplayInRect({i * 25.0, i * 40.0, 5, 5});
    window->setNeedsDisplayInRect({400, 700, 5, 5});
    loop->runUntilIdle();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0], (std::vector<Rect>{{0, 0, 205, 325}}));
}

TEST_F(WindowUpdate, AViewThatDrawsNothingComesAndGoesWithoutARedraw) {
    // A clear view over the whole screen that catches taps (a drawer's cover).
    auto cover = make<View>(Rect(0, 0, 320, 568));
    content->addSubview(cover);
    loop->runUntilIdle();
    EXPECT_TRUE(passes.empty());
    cover->removeFromSuperview();
    loop->runUntilIdle();
    EXPECT_TRUE(passes.empty());
    // What can draw still redraws where it lands: a background, something inside, a view of its own
    // kind.
    auto filled = make<View>(Rect(0, 0, 10, 10));
    filled->setBackgroundColor(Color(1, 0, 0));
    auto holder = make<View>(Rect(20, 0, 10, 10));
    holder->addSubview(make<View>(Rect(0, 0, 5, 5)));
    for (const ViewPtr& view : {filled, holder, ViewPtr(make<Label>(Rect(40, 0, 10, 10)))}) {
        content->addSubview(view);
        loop->runUntilIdle();
        ASSERT_EQ(passes.size(), 1u);
        EXPECT_EQ(passes[0], std::vector<Rect>{view->frame()});
        passes.clear();
        view->removeFromSuperview();
        loop->runUntilIdle();
        EXPECT_EQ(passes.size(), 1u);
        passes.clear();
    }
}

// A window host's display clock: its frames come when the test makes them, each drawing the window.
struct HostFrames : FrameClock::Source {
    HostFrames() { FrameClock::shared().setSource(this); }
    ~HostFrames() override { FrameClock::shared().setSource(nullptr); }
    void start() override {}
    void stop() override {}
};

TEST_F(WindowUpdate, WhileAHostsFramesRunAMarkIsDrawnWithTheNextFrame) {
    HostFrames host;
    const FrameClock::Id motion = FrameClock::shared().add([](double) {});
    auto box = make<View>(Rect(10, 10, 20, 20));
    box->setBackgroundColor(Color(1, 0, 0));
    content->addSubview(box);
    loop->runUntilIdle();
    EXPECT_TRUE(passes.empty()) << "a pass of its own before the frame";
    FrameClock::shared().tick();
    window->updateIfNeeded();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0], (std::vector<Rect>{{10, 10, 20, 20}}));
    loop->advance(1);
    EXPECT_EQ(passes.size(), 1u) << "drawn once";

    // The frames stop before the next one comes: the mark is drawn all the same, two frames on.
    box->setBackgroundColor(Color(0, 0, 1));
    FrameClock::shared().remove(motion);
    loop->runUntilIdle();
    EXPECT_EQ(passes.size(), 1u);
    loop->advance(2.0 / 60);
    EXPECT_EQ(passes.size(), 2u);
}

TEST_F(WindowUpdate, ScrollingRedrawsOnlyTheScrollView) {
    auto band = make<ScrollView>(Rect(0, 64, 320, 240));
    band->setContentSize({960, 240});
    band->addSubview(make<Label>(Rect(20, 20, 200, 30)));
    content->addSubview(band);
    content->addSubview(make<View>(Rect(0, 400, 320, 100)));
    loop->runUntilIdle();
    passes.clear();
    band->setContentOffset({120, 0});
    loop->runUntilIdle();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0], (std::vector<Rect>{{0, 64, 320, 240}}));
}

TEST_F(WindowUpdate, LayoutThatMarksAgainDoesNotSpin) {
    struct Restless : View {
        int layouts = 0;
        void layoutSubviews() override {
            ++layouts;
            setNeedsLayout();
            setNeedsDisplay();
        }
    };
    auto restless = make<Restless>();
    restless->setFrame({0, 0, 50, 50});
    content->addSubview(restless);
    loop->runUntilIdle();
    EXPECT_EQ(restless->layouts, 1);
    EXPECT_FALSE(window->isUpdateScheduled());
    // The next mark from outside lays it out again.
    restless->setAlpha(0.5);
    loop->runUntilIdle();
    EXPECT_EQ(restless->layouts, 2);
}

TEST_F(WindowUpdate, TreesOffTheWindowScheduleNothing) {
    auto loose = make<View>(Rect(0, 0, 10, 10));
    auto child = make<View>(Rect(0, 0, 5, 5));
    loose->addSubview(child);
    child->setNeedsLayout();
    child->setBackgroundColor(Color(0, 1, 0));
    loop->runUntilIdle();
    EXPECT_TRUE(passes.empty());
    // Removing a view redraws where it was.
    auto box = make<View>(Rect(5, 5, 10, 10));
    box->setBackgroundColor(Color(0, 0, 1));
    content->addSubview(box);
    loop->runUntilIdle();
    passes.clear();
    box->removeFromSuperview();
    loop->runUntilIdle();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0], (std::vector<Rect>{{5, 5, 10, 10}}));
}

} // namespace
