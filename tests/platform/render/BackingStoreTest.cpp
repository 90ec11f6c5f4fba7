// A window's retained pixels: redrawing only what was marked gives the pixels of a full redraw.

#include "render/BackingStore.hpp"

#include "platform/ManualRunLoop.hpp"
#include "render/RasterCache.hpp"
#include "render/Renderer.hpp"
#include "render/TestScreen.hpp"
#include "ui/ScrollView.hpp"
#include "ui/Window.hpp"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace ui;

// The number of pixels whose channels differ by more than one step.
int differingPixels(const Image& a, const Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
    int count = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        auto* ra =
            cairo_image_surface_get_data(a.surface()) + y * cairo_image_surface_get_stride(a.surface());
        auto* rb =
            cairo_image_surface_get_data(b.surface()) + y * cairo_image_surface_get_stride(b.surface());
        for (int x = 0; x < a.pixelWidth() * 4; x += 4) {
            for (int c = 0; c < 4; ++c) {
                if (std::abs(int(ra[x + c]) - int(rb[x + c])) > 1) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

TEST(BackingStore, PartialRedrawsMatchAFullRedraw) {
    platform::ScopedManualRunLoop loop;
    auto window = make<Window>(Rect(0, 0, 320, 568));
    ViewPtr screen = render::buildSampleScreen();
    window->addSubview(screen);
    render::BackingStore store;
    ASSERT_TRUE(store.resize({320, 568}, 2));
    EXPECT_FALSE(store.resize({320, 568}, 2));
    store.redrawAll(*window);
    std::vector<Rect> redrawn;
    window->setRedrawHandler([&](const std::vector<Rect>& dirty) {
        redrawn = dirty;
        store.redraw(*window, dirty);
    });
    loop->runUntilIdle();

    // Scroll the picture band, move the badge, fade the header: three kinds of change.
    ScrollView* band = nullptr;
    for (auto& sub : screen->subviews())
        if (auto* s = dynamic_cast<ScrollView*>(sub.get())) band = s;
    ASSERT_NE(band, nullptr);
    band->setContentOffset({137, 0});
    screen->subviews().back()->setCenter({100, 300});
    screen->subviews()[1]->setAlpha(0.4);
    loop->runUntilIdle();
    ASSERT_FALSE(redrawn.empty());

    ImagePtr full = render::renderToImage(*window, 2);
    ASSERT_TRUE(full);
    EXPECT_EQ(differingPixels(*store.image(), *full), 0);
}

// A screen whose bottom stands still while its page fades: a translucent wallpaper larger than the
// window with a mark on it, a picture over part of it, and the page.
struct FadingScreen {
    std::shared_ptr<Window> window = make<Window>(Rect(0, 0, 320, 568));
    ViewPtr screen = make<View>(Rect(0, 0, 320, 568));
    ViewPtr wallpaper = make<View>(Rect(-13, -32, 346, 632));
    ViewPtr mark = make<View>(Rect(40, 60, 50, 50));
    ViewPtr overlay = make<View>(Rect(0, 300, 320, 268));
    ViewPtr page = make<View>(Rect(20, 150, 280, 200));

    FadingScreen() {
        screen->setBackgroundColor(Color(0.1, 0.1, 0.3, 1));
        wallpaper->setBackgroundColor(Color(0.8, 0.2, 0.1, 0.6));
        mark->setBackgroundColor(Color(0, 0, 1, 1));
        wallpaper->addSubview(mark);
        overlay->setBackgroundColor(Color(0, 0, 0, 0.5));
        page->setBackgroundColor(Color(1, 1, 1, 0.9));
        for (const auto& view : {wallpaper, overlay, page})
            screen->addSubview(view);
        window->addSubview(screen);
    }
};

TEST(BackingStore, AStillBottomOfTheStackKeptUnderAFadeShowsWhatDrawingAfreshShows) {
    platform::ScopedManualRunLoop loop;
    FadingScreen kept, fresh;
    render::BackingStore store;
    ASSERT_TRUE(store.resize({320, 568}, 2));
    store.redrawAll(*kept.window);
    kept.window->setRedrawHandler([&](const std::vector<Rect>& dirty) { store.redraw(*kept.window, dirty); });
    loop->runUntilIdle();
    // The same screen drawn afresh each time, without anything kept.
    auto same = [&](const std::function<void(FadingScreen&)>& change) {
        change(kept);
        change(fresh);
        loop->runUntilIdle();
        render::RasterCache::setEnabled(false);
        ImagePtr drawn = render::renderToImage(*fresh.window, 2);
        render::RasterCache::setEnabled(true);
        return drawn ? differingPixels(*store.image(), *drawn) : -1;
    };

    // From the second frame of the fade on, the still views below the page are kept.
    for (double alpha : {0.9, 0.7, 0.5, 0.3})
        EXPECT_EQ(same([&](FadingScreen& s) { s.page->setAlpha(alpha); }), 0) << "page at alpha " << alpha;
    // A change deep inside a kept view, one of a kept view itself and one of the screen's own
    // background each show in the next frame.
    EXPECT_EQ(same([](FadingScreen& s) {
                  s.mark->setCenter({200, 400});
                  s.page->setAlpha(0.6);
              }),
              0)
        << "after the mark moved";
    EXPECT_EQ(same([](FadingScreen& s) {
                  s.overlay->setBackgroundColor(Color(0, 0.5, 0, 0.5));
                  s.page->setAlpha(0.4);
              }),
              0)
        << "after the picture changed";
    EXPECT_EQ(same([](FadingScreen& s) { s.screen->setBackgroundColor(Color(0.3, 0.3, 0.1, 1)); }), 0)
        << "after the background changed";
}

} // namespace
