// A window's retained pixels: redrawing only what was marked gives the pixels of a full redraw.

#include "render/BackingStore.hpp"

#include "platform/ManualRunLoop.hpp"
#include "render/Renderer.hpp"
#include "render/TestScreen.hpp"
#include "ui/ScrollView.hpp"
#include "ui/Window.hpp"

#include <cstring>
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

} // namespace
