// The drawer's geometry, animation and drags on the virtual clock.

#include "mainscreen/drawer/KRDrawerMotion.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "render/RasterCache.hpp"
#include "render/Renderer.hpp"
#include "ui/Animation.hpp"
#include "ui/Screen.hpp"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using ui::GestureState;

class DrawerMotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen->addSubview(logo);
        screen->addSubview(drawer);
        drawer->setFrame({-184, 0, 184, 568});
    }
    void TearDown() override { ui::cancelAllAnimations(); }

    // A whole drag from x0 to x1 in the logo's coordinates, ended with `end`.
    void dragCapture(double x0, double x1, GestureState end = GestureState::Ended) {
        motion->menuCaptureViewDragged(GestureState::Began, {x0, 10});
        motion->menuCaptureViewDragged(GestureState::Changed, {x1, 10});
        if (end != GestureState::Changed) motion->menuCaptureViewDragged(end, {x1, 10});
    }

    platform::ScopedManualRunLoop loop;
    platform::LogCapture log;
    ui::ViewPtr screen = ui::make<ui::View>(ui::Rect{0, 0, 320, 568});
    ui::ViewPtr drawer = ui::make<ui::View>();
    ui::ViewPtr logo = ui::make<ui::View>(ui::Rect{0, 20, 60, 60});
    double pageAlpha = 1;
    std::shared_ptr<KRDrawerMotion> motion =
        std::make_shared<KRDrawerMotion>(screen, drawer, logo, [this](double alpha) { pageAlpha = alpha; });
};

TEST_F(DrawerMotionTest, OpeningCoversThePageAndClosingRemovesTheCoverWhenTheAnimationEnds) {
    motion->openChannelPicker();
    auto capture = motion->menuCaptureView();
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->superview(), screen.get());
    EXPECT_EQ(capture->frame(), ui::Rect(0, 0, 320, 568));
    EXPECT_EQ(screen->subviews().back(), drawer); // the drawer above the cover
    EXPECT_EQ(drawer->frame(), ui::Rect(0, 0, 184, 568));
    EXPECT_DOUBLE_EQ(pageAlpha, 0.3);
    EXPECT_DOUBLE_EQ(drawer->layer().shadowOpacity, 0.2);
    EXPECT_TRUE(log.contains("Opening channel picker: "));
    EXPECT_TRUE(log.contains("Animating to frame 184,568"));

    // Opening again replaces the cover.
    motion->openChannelPicker();
    EXPECT_NE(motion->menuCaptureView(), capture);
    EXPECT_EQ(capture->superview(), nullptr);

    motion->menuCaptureViewTapped(GestureState::Ended);
    EXPECT_EQ(drawer->frame(), ui::Rect(-184, 0, 184, 568));
    EXPECT_DOUBLE_EQ(pageAlpha, 1);
    EXPECT_TRUE(motion->menuCaptureView()); // until the animation has ended
    // Meanwhile a tap on the logo reaches the logo, not the cover.
    EXPECT_EQ(screen->hitTest(logo->frame().center()), logo.get());
    loop->advance(KRDrawerMotion::AnimationDuration);
    EXPECT_FALSE(motion->menuCaptureView());
    EXPECT_EQ(drawer->layer().shadowOpacity, 0);
    EXPECT_TRUE(log.contains("Menu capture closed menu"));
}

TEST_F(DrawerMotionTest, AClosingOvertakenByAnOpeningLeavesTheNewCoverAndShadow) {
    motion->openChannelPicker();
    loop->advance(KRDrawerMotion::AnimationDuration);
    motion->closeChannelPicker();
    motion->openChannelPicker();
    loop->advance(KRDrawerMotion::AnimationDuration);
    ASSERT_TRUE(motion->menuCaptureView());
    EXPECT_EQ(motion->menuCaptureView()->superview(), screen.get());
    EXPECT_DOUBLE_EQ(drawer->layer().shadowOpacity, 0.2);
    EXPECT_EQ(drawer->frame().x(), 0);
}

TEST_F(DrawerMotionTest, ADragFollowsTheFingerAndTheReleaseSnapsByTheHalfWidthRule) {
    struct Case {
        double from, to;
        GestureState end;
        double x; // where the drawer ends
    };
    // Drags on the cover of an open drawer: x = min(0, to - from).
    for (Case c : {Case{100, 160, GestureState::Ended, 0},       // to the right: stays open
                   Case{100, 8, GestureState::Ended, 0},         // released at -92 = -w/2: opens
                   Case{100, 7, GestureState::Ended, -184},      // one point more: shuts
                   Case{100, 7, GestureState::Cancelled, -184},  // a cancelled drag snaps alike
                   Case{100, 50, GestureState::Cancelled, 0}}) { // ... either way
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        motion->openChannelPicker();
        loop->advance(KRDrawerMotion::AnimationDuration);
        dragCapture(c.from, c.to, GestureState::Changed);
        const double d = std::min(0.0, c.to - c.from);
        EXPECT_EQ(drawer->frame(), ui::Rect(d, 0, 184, 568));
        EXPECT_DOUBLE_EQ(pageAlpha, 1 - 0.7 * (d + 184) / 184);
        motion->menuCaptureViewDragged(c.end, {c.to, 10});
        EXPECT_EQ(drawer->frame().x(), c.x);
        EXPECT_DOUBLE_EQ(pageAlpha, c.x == 0 ? 0.3 : 1.0);
        loop->advance(KRDrawerMotion::AnimationDuration);
        EXPECT_EQ(motion->menuCaptureView() != nullptr, c.x == 0);
    }
}

TEST_F(DrawerMotionTest, APanOnTheLogoPullsTheDrawerOutOfTheLeftEdge) {
    motion->channelIconPanned(GestureState::Began, {30, 30});
    motion->channelIconPanned(GestureState::Changed, {30, 30});
    EXPECT_EQ(drawer->frame(), ui::Rect(-184, 0, 184, 568)); // no movement: still shut
    EXPECT_DOUBLE_EQ(pageAlpha, 1);
    motion->channelIconPanned(GestureState::Changed, {150, 30});
    EXPECT_EQ(drawer->frame().x(), -64);
    motion->channelIconPanned(GestureState::Changed, {400, 30});
    EXPECT_EQ(drawer->frame().x(), 0); // clamped
    EXPECT_DOUBLE_EQ(pageAlpha, 0.3);
    motion->channelIconPanned(GestureState::Changed, {100, 30});
    motion->channelIconPanned(GestureState::Cancelled, {100, 30});
    EXPECT_EQ(drawer->frame().x(), -184); // -114 < -92: shut
    EXPECT_FALSE(motion->menuCaptureView());
}

TEST_F(DrawerMotionTest, ADragOnTheCoverOfAShutDrawerOnlyClosesIt) {
    motion->channelImageTapped(GestureState::Began); // taps act when they end
    EXPECT_EQ(drawer->frame().x(), -184);
    motion->channelImageTapped(GestureState::Ended);
    EXPECT_EQ(drawer->frame().x(), 0);
    dragCapture(100, 0, GestureState::Changed); // pushed to -100
    motion->closeChannelPicker();
    dragCapture(100, 200, GestureState::Changed); // shut: this move closes and does not follow
    EXPECT_EQ(drawer->frame().x(), -184);
    EXPECT_DOUBLE_EQ(pageAlpha, 1);
}

TEST_F(DrawerMotionTest, TheStateFollowsGlidesAndDragsAndAReleaseMidGlideActsOnIt) {
    using State = KRDrawerMotion::State;
    const double quarter = KRDrawerMotion::AnimationDuration / 4;
    // A press on the logo released without a move: the drawer goes where its state says.
    auto pressAndRelease = [this] {
        motion->channelIconPanned(GestureState::Began, {30, 30});
        motion->channelIconPanned(GestureState::Ended, {30, 30});
    };
    EXPECT_EQ(motion->state(), State::Shut);
    EXPECT_FALSE(motion->isOpen());

    for (bool opening : {true, false}) {
        SCOPED_TRACE(opening ? "opening" : "closing");
        const State gliding = opening ? State::Opening : State::Closing;
        if (opening)
            motion->channelImageTapped(GestureState::Ended);
        else
            motion->closeChannelPicker();
        EXPECT_EQ(motion->state(), gliding);
        EXPECT_EQ(motion->isOpen(), opening);
        loop->advance(quarter);
        // Still drawn on the side of the half-way line that it leaves.
        EXPECT_EQ(drawer->presentation().frame().x() < -92, opening);
        pressAndRelease();
        EXPECT_EQ(motion->state(), gliding);
        loop->advance(KRDrawerMotion::AnimationDuration);
        EXPECT_EQ(motion->state(), opening ? State::Open : State::Shut);
        EXPECT_EQ(drawer->frame().x(), opening ? 0 : -184);
        EXPECT_EQ(motion->menuCaptureView() != nullptr, opening);
    }

    // A closing overtaken by an opening does not settle the drawer as shut when it would have ended.
    motion->openChannelPicker();
    motion->closeChannelPicker();
    motion->openChannelPicker();
    loop->advance(KRDrawerMotion::AnimationDuration);
    EXPECT_EQ(motion->state(), State::Open);

    // Held by a finger, it is open only when pulled all the way out.
    dragCapture(100, 50, GestureState::Changed);
    EXPECT_EQ(motion->state(), State::Dragged);
    EXPECT_FALSE(motion->isOpen());
    dragCapture(100, 150, GestureState::Changed);
    EXPECT_TRUE(motion->isOpen());
}

TEST_F(DrawerMotionTest, AShutDrawersPictureAsItGlidesOutIsMadeAheadUntilWhatItShowsSettles) {
    ui::ScopedScreen dense({320, 568}, 2);
    render::RasterCache& cache = render::RasterCache::shared();
    cache.clear();
    drawer->setBackgroundColor(ui::Color{1, 1, 1, 1});
    auto row = ui::make<ui::View>(ui::Rect{10, 40, 120, 30});
    row->setBackgroundColor(ui::Color::black());
    drawer->addSubview(row);
    auto pixels = [](const ui::ImagePtr& image) {
        cairo_surface_flush(image->surface());
        const auto* data = cairo_image_surface_get_data(image->surface());
        return std::vector<unsigned char>(
            data,
            data + std::size_t(cairo_image_surface_get_stride(image->surface())) * image->pixelHeight());
    };

    motion->keepOpeningReady();
    loop->advance(KRDrawerMotion::ReadyDelay - 0.1);
    EXPECT_FALSE(cache.holds(*drawer));
    loop->advance(0.1);
    ASSERT_TRUE(cache.holds(*drawer));
    // Shut, it casts no shadow on the page.
    EXPECT_EQ(drawer->layer().shadowOpacity, 0);

    // What it shows changes: its picture is made again, once, and then nothing more is looked at.
    row->setBackgroundColor(ui::Color{1, 1, 1, 1});
    loop->advance(KRDrawerMotion::ReadyDelay);
    loop->advance(KRDrawerMotion::ReadyDelay);
    EXPECT_EQ(loop->pendingTimers(), 0u);

    // The opening's frames copy that picture, whose pixels are those of drawing the drawer afresh.
    motion->openChannelPicker();
    const std::size_t hits = cache.hits();
    const ui::ImagePtr copied = render::renderToImage(*drawer);
    EXPECT_EQ(cache.hits(), hits + 1);
    render::RasterCache::setEnabled(false);
    const ui::ImagePtr drawn = render::renderToImage(*drawer);
    render::RasterCache::setEnabled(true);
    ASSERT_TRUE(copied && drawn);
    EXPECT_EQ(pixels(copied), pixels(drawn));
}

TEST_F(DrawerMotionTest, TheDrawerIsTwiceAsWideOnTablets) {
    ui::ScopedScreen tablet({768, 1024});
    screen->setFrame({0, 0, 768, 1024});
    EXPECT_EQ(KRDrawerMotion::drawerWidth(), 368);
    motion->openChannelPicker();
    EXPECT_EQ(drawer->frame(), ui::Rect(0, 0, 368, 1024));
    EXPECT_EQ(motion->menuCaptureView()->frame(), ui::Rect(0, 0, 768, 1024));
}

} // namespace
