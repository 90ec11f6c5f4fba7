// Kept rasters of costly views (shadows, masks, rasterised layers): a frame drawn from them has the
// pixels of drawing every view again, and a change inside a view is never hidden by its raster.

#include "render/RasterCache.hpp"

#include "platform/ManualRunLoop.hpp"
#include "render/BackingStore.hpp"
#include "render/Renderer.hpp"
#include "render/ShadowCache.hpp"
#include "ui/Animation.hpp"
#include "ui/BlurView.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"
#include "ui/ScrollView.hpp"
#include "ui/Window.hpp"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using namespace ui;

constexpr double Scale = 2;

// Pixels whose channels differ by more than three steps of 255. A view drawn into a group of
// another size rounds a few antialiased edge pixels by up to three steps (seen on rounded corners
// at half pixels), which no eye sees; anything stale or misplaced differs by far more.
int differingPixels(const Image& a, const Image& b, int steps = 3) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
    cairo_surface_flush(a.surface());
    cairo_surface_flush(b.surface());
    const int stride = cairo_image_surface_get_stride(a.surface());
    const unsigned char* pa = cairo_image_surface_get_data(a.surface());
    const unsigned char* pb = cairo_image_surface_get_data(b.surface());
    int count = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(pa[y * stride + x * 4 + c]) - int(pb[y * stride + x * 4 + c])) > steps) {
                    ++count;
                    break;
                }
    return count;
}

// The frame drawn afresh, every view drawn again.
ImagePtr drawnAgain(const View& root) {
    render::RasterCache::setEnabled(false);
    ImagePtr image = render::renderToImage(root, Scale);
    render::RasterCache::setEnabled(true);
    return image;
}

// A strip of cards over a striped background: a shadowed card with a text, a masked one, a
// translucent shadowed one holding a shadowed label, and a rasterised one.
struct Strip {
    platform::ScopedManualRunLoop loop;
    std::shared_ptr<Window> window = make<Window>(Rect(0, 0, 200, 120));
    std::shared_ptr<ScrollView> scroll = make<ScrollView>(Rect(0, 10, 200, 100));
    std::shared_ptr<Label> text = make<Label>(Rect(4, 20, 52, 20));
    std::shared_ptr<View> maskShape = make<View>(Rect(0, 0, 60, 30));
    std::vector<std::shared_ptr<View>> cards;
    render::BackingStore store;

    Strip() {
        render::RasterCache::shared().clear();
        for (int i = 0; i < 8; ++i) {
            auto stripe = make<View>(Rect(0, i * 15, 200, 7));
            stripe->setBackgroundColor(Color(0.2, 0.4, 0.8, 1));
            window->addSubview(stripe);
        }
        window->addSubview(scroll);
        scroll->setContentSize({600, 100});
        for (int i = 0; i < 4; ++i) {
            auto card = make<View>(Rect(10 + i * 70, 15, 60, 60));
            card->setBackgroundColor(Color(0.9, 0.5 + i * 0.1, 0.2, 1));
            card->setCornerRadius(6);
            card->setBorder(0.5, Color(1, 1, 1, 0.7));
            card->setShadow(Color::black(), {0, 2}, 0.6, 2.5);
            scroll->addSubview(card);
            cards.push_back(card);
        }
        text->setText("11:42");
        text->setTextColor(Color::black());
        cards[0]->addSubview(text);
        maskShape->setBackgroundColor(Color::black());
        maskShape->setCornerRadius(15);
        cards[1]->setMask(maskShape);
        cards[2]->setAlpha(0.7);
        auto header = make<Label>(Rect(0, 0, 60, 15));
        header->setText("Header");
        header->setBackgroundColor(Color(1, 1, 1, 0.75));
        header->setShadow(Color::black(), {0, 1.5}, 0.45, 2.5);
        cards[2]->addSubview(header);
        cards[3]->setShouldRasterize(true, Scale);
        store.resize(window->bounds().size, Scale);
        window->setRedrawHandler([this](const std::vector<Rect>& dirty) { store.redraw(*window, dirty); });
        window->updateIfNeeded();
        store.redrawAll(*window);
    }
    ~Strip() { render::RasterCache::shared().clear(); }

    // A tinted blur over the strip, as the popup's.
    std::shared_ptr<BlurView> addBlur(const Rect& frame) {
        auto blur = make<BlurView>(frame);
        blur->setBlurRadius(6);
        blur->setTintColor(Color(0.1, 0.1, 0.3, 1));
        window->addSubview(blur);
        return blur;
    }

    // Frames of the window's clock, each change made before its frame (counted from 1), each frame
    // compared with drawing again.
    using Changes = std::vector<std::pair<int, std::function<void()>>>;
    void framesMatch(int frames, const Changes& changes) {
        for (int frame = 1; frame <= frames; ++frame) {
            for (const auto& [at, change] : changes)
                if (at == frame) change();
            loop->advance(1.0 / 60);
            EXPECT_TRUE(frameMatches()) << "frame " << frame;
        }
    }

    // Draws a frame as the window does (the marked parts only) and compares it with drawing again.
    ::testing::AssertionResult frameMatches() {
        window->updateIfNeeded();
        ImagePtr fresh = drawnAgain(*window);
        if (!fresh || !store.image()) return ::testing::AssertionFailure() << "nothing drawn";
        if (int n = differingPixels(*store.image(), *fresh))
            return ::testing::AssertionFailure() << n << " pixels differ";
        return ::testing::AssertionSuccess();
    }
};

TEST(RasterCache, FramesFromKeptRastersMatchDrawingAgain) {
    Strip strip;
    // Whole device pixels: half points at scale 2, there and back, so every card is kept and reused.
    for (double x : {0.0, 0.5, 3.0, 7.5, 12.0, 7.5, 3.0, 0.0, 20.0}) {
        strip.scroll->setContentOffset({x, 0});
        EXPECT_TRUE(strip.frameMatches()) << "offset " << x;
    }
    EXPECT_GT(render::RasterCache::shared().bytes(), 0u) << "no raster was kept: the test proves nothing";

    // Changes inside kept views, each drawn at once.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"text inside a shadowed card", [&] { strip.text->setText("11:43"); }},
        {"shadow of a card",
         [&] {
             strip.cards[0]->setShadow(Color(1, 0, 0, 1), {2, 2}, 0.8, 4);
         }},
        {"alpha of a kept card", [&] { strip.cards[2]->setAlpha(0.3); }},
        {"the mask's shape",
         [&] {
             strip.maskShape->setCornerRadius(4);
             strip.cards[1]->setMask(strip.maskShape); // the mask is outside the tree: set again
         }},
        {"clipping of a card", [&] { strip.cards[0]->setClipsToBounds(true); }},
        {"background of a rasterised card", [&] { strip.cards[3]->setBackgroundColor(Color::white(1)); }},
        {"a subview added", [&] { strip.cards[3]->addSubview(make<View>(Rect(5, 5, 10, 10))); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        // Drawn twice: the second frame is the one drawn from a kept raster.
        EXPECT_TRUE(strip.frameMatches()) << what;
        strip.scroll->setContentOffset({strip.scroll->contentOffset().x + 0.5, 0});
        EXPECT_TRUE(strip.frameMatches()) << what << ", then scrolled";
    }
}

TEST(RasterCache, FractionsOfAPixelAreDrawnAgainExceptForRasterisedViews) {
    Strip strip;
    // A quarter point is half a device pixel: shadowed cards are drawn at the fraction, exactly.
    for (double x : {0.25, 0.25, 1.25, 0.25}) {
        strip.scroll->setContentOffset({x, 0});
        EXPECT_TRUE(strip.frameMatches()) << "offset " << x;
    }

    // A rasterised view lands on the nearest whole device pixel, kept or not.
    Strip alone;
    for (size_t i = 0; i < 3; ++i)
        alone.cards[i]->removeFromSuperview();
    alone.scroll->setContentOffset({0.5, 0});
    ImagePtr whole = drawnAgain(*alone.window);
    alone.scroll->setContentOffset({0.4, 0}); // 0.8 device pixels: moved to 1
    ImagePtr fraction = drawnAgain(*alone.window);
    ASSERT_TRUE(whole && fraction);
    EXPECT_EQ(differingPixels(*whole, *fraction), 0);
    EXPECT_TRUE(alone.frameMatches());
    alone.scroll->setContentOffset({0.45, 0});
    EXPECT_TRUE(alone.frameMatches());
    EXPECT_GT(render::RasterCache::shared().bytes(), 0u);
}

} // namespace

namespace {

// A panel that slides and fades in front of the strip, as a drawer or a popup does: its frames come
// from one kept raster, and they equal drawing the panel again where it is drawn, at every frame,
// even when something inside it changes on the way.
TEST(RasterCache, SlidingAndFadingLayersMatchDrawingAgain) {
    Strip strip;
    auto panel = make<View>(Rect(-120, 0, 120, 120));
    panel->setBackgroundColor(Color(0.95, 0.95, 0.9, 1));
    auto title = make<Label>(Rect(8, 8, 100, 20));
    title->setText("Channels");
    title->setTextColor(Color::black());
    auto row = make<View>(Rect(8, 40, 100, 30));
    row->setBackgroundColor(Color(0.3, 0.6, 0.3, 1));
    row->setCornerRadius(5);
    panel->addSubview(title);
    panel->addSubview(row);
    strip.window->addSubview(panel);
    ASSERT_TRUE(strip.frameMatches());

    // A slide on an ease-in-out curve leaves the panel at fractions of a point on most frames.
    animate(0.5, [&] {
        panel->setFrame({0, 0, 120, 120});
        panel->setAlpha(0.8);
    });
    const std::pair<int, std::function<void()>> changes[] = {
        {10, [&] { title->setText("Stations"); }},
        {16, [&] { row->setBackgroundColor(Color(0.8, 0.2, 0.2, 1)); }},
    };
    for (int frame = 1; frame <= 32; ++frame) {
        for (const auto& [at, change] : changes)
            if (at == frame) change();
        strip.loop->advance(1.0 / 60);
        EXPECT_TRUE(strip.frameMatches()) << "frame " << frame;
        if (frame == 4) {
            EXPECT_GT(render::RasterCache::shared().bytes(), 0u) << "the sliding panel is not kept";
        }
    }
    ImagePtr end = render::renderToImage(*strip.window, Scale);
    EXPECT_GT(end->pixel(60, 56).red, 0.7) << "the last change inside the panel is not shown";
    cancelAllAnimations();
}

// A fading panel is kept from one frame to the next while nothing inside it moves. When something
// inside it is on its way (a bar sliding out, its own size), it is drawn differently at every frame
// of that motion; a redraw for another view's sake between two frames draws it twice under one
// mark, which must not pass for a steady panel: a raster made then is stale at the next frame.
TEST(RasterCache, APanelWhoseInsideMovesIsNotKeptBetweenFrames) {
    struct Case {
        const char* what;
        bool kept;
        std::function<void(View& panel, View& bar)> changes;
    };
    const Case cases[] = {
        {"fading, still inside", true, [](View& panel, View&) { panel.setAlpha(0); }},
        {"fading, a bar sliding out", false,
         [](View& panel, View& bar) {
             panel.setAlpha(0);
             bar.setFrame(bar.frame().offsetBy(0, 30));
         }},
        {"growing", false,
         [](View& panel, View&) {
             panel.setBounds({0, 0, 200, 140});
         }},
    };
    for (const auto& [what, kept, changes] : cases) {
        Strip strip;
        auto panel = make<View>(Rect(0, 0, 200, 120));
        panel->setBackgroundColor(Color(0.95, 0.95, 0.9, 1));
        auto bar = make<View>(Rect(0, 90, 200, 30));
        bar->setBackgroundColor(Color(0.3, 0.6, 0.3, 1));
        panel->addSubview(bar);
        strip.window->addSubview(panel);
        ASSERT_TRUE(strip.frameMatches()) << what;

        animate(0.4, [&] { changes(*panel, *bar); });
        bool wasKept = false;
        for (int frame = 1; frame <= 12; ++frame) {
            strip.loop->advance(1.0 / 60);
            EXPECT_TRUE(strip.frameMatches()) << what << ", frame " << frame;
            wasKept = wasKept || render::RasterCache::shared().holds(*panel);
            // The clock under the panel ticks over between two frames.
            strip.text->setText(frame % 2 ? "11:43" : "11:42");
            EXPECT_TRUE(strip.frameMatches()) << what << ", between frames " << frame << " and " << frame + 1;
            wasKept = wasKept || render::RasterCache::shared().holds(*panel);
        }
        EXPECT_EQ(wasKept, kept) << what;
        cancelAllAnimations();
    }
}

// A layer as large as the window that shows only a small card (a popup's page) is composited over
// the card's pixels only; when the card moves inside it on the way, or a second card shows, the
// new raster's pixels show in full, not cut to where the old raster had any.
TEST(RasterCache, ASparseLayerShowsAllItsPixelsAsTheyChange) {
    Strip strip;
    auto layer = make<View>(Rect(0, 0, 200, 120));
    auto card = make<View>(Rect(20, 20, 40, 30));
    card->setBackgroundColor(Color(0.9, 0.1, 0.1, 1));
    auto second = make<View>(Rect(120, 70, 50, 30));
    second->setBackgroundColor(Color(0.1, 0.9, 0.1, 1));
    second->setHidden(true);
    layer->addSubview(card);
    layer->addSubview(second);
    layer->setAlpha(0);
    strip.window->addSubview(layer);
    ASSERT_TRUE(strip.frameMatches());

    animate(0.5, [&] { layer->setAlpha(1); });
    const Strip::Changes changes = {
        {8,
         [&] {
             card->setFrame({130, 60, 40, 30});
         }},
        {14, [&] { second->setHidden(false); }},
        {20,
         [&] {
             card->setFrame({0, 0, 200, 120});
         }},
    };
    strip.framesMatch(32, changes);
    cancelAllAnimations();
}

} // namespace

namespace {

// A panel fading in over a blur of the strip, as the popup does over its background: the blur's
// backdrop is kept between frames and what it covers wholly is not drawn, yet every frame equals
// drawing everything again, also when something under the blur changes on the way.
TEST(RasterCache, FadingOverAKeptBlurMatchesDrawingAgain) {
    Strip strip;
    auto blur = strip.addBlur(Rect(0, 0, 200, 120));
    auto panel = make<View>(Rect(30, 20, 140, 80));
    panel->setBackgroundColor(Color(0.95, 0.95, 0.9, 1));
    panel->setAlpha(0);
    strip.window->addSubview(panel);
    ASSERT_TRUE(strip.frameMatches());

    animate(0.5, [&] { panel->setAlpha(1); });
    const Strip::Changes changes = {
        {8, [&] { strip.cards[0]->setBackgroundColor(Color(0.1, 0.8, 0.1, 1)); }},
        {14,
         [&] {
             strip.scroll->setContentOffset({40, 0});
         }},
        {20, [&] { strip.text->setText("12:00"); }},
        {24, [&] { blur->setTintColor(Color(0.6, 0.1, 0.1, 1)); }},
    };
    strip.framesMatch(32, changes);
    cancelAllAnimations();
}

} // namespace

namespace {

// A rasterised card that grows and shrinks under a scale transform, as the drawer's thumbnails do
// near the strip's edge: every frame is its one raster resampled, equal to drawing again, in the
// place and at the size of the card drawn directly; a change inside it still shows.
TEST(RasterCache, RasterisedViewsUnderAScaleAreResampledFromOneRaster) {
    Strip strip;
    const auto& card = strip.cards[3];
    strip.scroll->setContentOffset({150, 0});
    ASSERT_TRUE(strip.frameMatches());
    std::size_t bytes = 0;
    for (double scale : {0.84, 0.9, 0.97, 1.0, 0.93, 0.84, 1.1}) {
        card->setTransform(Transform::scale(scale, scale));
        EXPECT_TRUE(strip.frameMatches()) << "scale " << scale;
        if (scale == 0.84 && !bytes) bytes = render::RasterCache::shared().bytes();
        EXPECT_EQ(render::RasterCache::shared().bytes(), bytes) << "drawn again at scale " << scale;
        // Resampling softens edges by a pixel; a card out of place or of another size differs by far
        // more (a 60-point card two device pixels off is 240 pixels of edge).
        card->setShouldRasterize(false);
        ImagePtr direct = drawnAgain(*strip.window);
        card->setShouldRasterize(true, Scale);
        EXPECT_LT(differingPixels(*strip.store.image(), *direct, 96), 60) << "scale " << scale;
    }
    card->setBackgroundColor(Color(0.1, 0.8, 0.1, 1));
    EXPECT_TRUE(strip.frameMatches()) << "a change inside the scaled card";
    EXPECT_LT(strip.store.image()->pixel(200, 110).red, 0.3); // the card's middle, in device pixels
}

// A rasterised view drawn first under a scale and then at its own scale (a thumbnail that grows as
// it comes to rest at the strip's edge) is drawn there from the raster made for the scale.
TEST(RasterCache, ARasterisedViewFirstDrawnUnderAScaleStillShowsAtItsOwnScale) {
    Strip strip;
    const auto& card = strip.cards[3];
    strip.scroll->setContentOffset({150, 0});
    card->setTransform(Transform::scale(0.84, 0.84));
    card->setBackgroundColor(Color(0.1, 0.8, 0.1, 1)); // its earlier raster is stale
    ASSERT_TRUE(strip.frameMatches());
    card->setTransform(Transform::identity());
    EXPECT_TRUE(strip.frameMatches());
    EXPECT_LT(strip.store.image()->pixel(200, 110).red, 0.3); // the card's middle, in device pixels
}

} // namespace

namespace {

// A shadow is kept with the alpha that cast it and cast again only where that alpha changed: every
// frame equals casting it all again, after changes that keep the alpha (a colour), change it in a
// few places (a border's opacity) or everywhere (a background's), when the view is drawn at new
// places (the kept shadow is placed anew) and under a redraw's clip.
TEST(RasterCache, AShadowThatComesBackAsItWasFindsItsRasterAgain) {
    Strip strip;
    // A translucent shadowed card, drawn through the cache with or without its shadow and kept
    // once drawn twice the same way; a drawer's shadow goes as it shuts and comes back as it was
    // when it opens.
    const auto& card = strip.cards[0];
    card->setAlpha(0.9);
    strip.window->updateIfNeeded();
    strip.store.redrawAll(*strip.window);
    auto keptRaster = [&]() -> cairo_surface_t* {
        const cairo_matrix_t device{Scale, 0, 0, Scale, 0, 0};
        const auto* raster = render::RasterCache::shared().find(*card, render::RasterKey::of(*card, device));
        return raster ? raster->surface.get() : nullptr;
    };
    cairo_surface_t* kept = keptRaster();
    ASSERT_NE(kept, nullptr);
    card->setShadow(Color::black(), {0, 2}, 0, 2.5);
    EXPECT_TRUE(strip.frameMatches()) << "shadow off";
    card->setShadow(Color::black(), {0, 2}, 0.6, 2.5);
    EXPECT_TRUE(strip.frameMatches()) << "shadow back";
    EXPECT_EQ(keptRaster(), kept) << "the shadow that came back was cast again";
    card->setShadow(Color::black(), {0, 2}, 0.3, 2.5);
    EXPECT_TRUE(strip.frameMatches()) << "another shadow";
    EXPECT_NE(keptRaster(), kept) << "a raster of another shadow was kept";
}

TEST(RasterCache, KeptShadowsMatchCastingAgain) {
    Strip strip;
    render::ShadowCache::shared().clear();
    // A rasterised card whose shadow shows through it, holding a shadowed header.
    const auto& card = strip.cards[3];
    card->setFrame({220, 5, 170, 95}); // large enough that a change at its edge is cast again there only
    card->setBackgroundColor(Color(0.9, 0.6, 0.2, 0.5));
    auto header = make<Label>(Rect(0, 0, 60, 15));
    header->setText("11:42");
    header->setBackgroundColor(Color(1, 1, 1, 0.75));
    header->setShadow(Color::black(), {0, 1.5}, 0.45, 2.5);
    card->addSubview(header);
    strip.scroll->setContentOffset({214, 0});
    auto wholeFrameMatches = [&]() -> ::testing::AssertionResult {
        ImagePtr fresh = drawnAgain(*strip.window);
        ImagePtr kept = render::renderToImage(*strip.window, Scale);
        if (int n = differingPixels(*kept, *fresh))
            return ::testing::AssertionFailure() << n << " pixels differ";
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(wholeFrameMatches());
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"header colour, same alpha", [&] { header->setBackgroundColor(Color(1, 0.5, 0, 0.75)); }},
        {"border opacity", [&] { card->setBorder(0.5, Color(1, 0.5, 0, 1)); }},
        {"header colour back", [&] { header->setBackgroundColor(Color(1, 1, 1, 0.75)); }},
        {"border opacity back", [&] { card->setBorder(0.5, Color(1, 1, 1, 0.2)); }},
        {"text", [&] { header->setText("Heading"); }},
        {"background opacity", [&] { card->setBackgroundColor(Color(0.9, 0.6, 0.2, 0.9)); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_TRUE(wholeFrameMatches()) << what;
    }

    // A card like it but for its text, new to the cache: cast from the first card's shadow.
    auto twin = make<View>(Rect(400, 5, 170, 95));
    twin->setBackgroundColor(card->backgroundColor());
    twin->setCornerRadius(6);
    twin->setBorder(0.5, Color(1, 1, 1, 0.2));
    twin->setShadow(Color::black(), {0, 2}, 0.6, 2.5);
    twin->setShouldRasterize(true, Scale);
    auto twinHeader = make<Label>(Rect(0, 0, 60, 15));
    twinHeader->setText("12:07");
    twinHeader->setBackgroundColor(Color(1, 1, 1, 0.75));
    twinHeader->setShadow(Color::black(), {0, 1.5}, 0.45, 2.5);
    twin->addSubview(twinHeader);
    strip.scroll->addSubview(twin);
    strip.scroll->setContentOffset({394, 0});
    EXPECT_TRUE(wholeFrameMatches()) << "a card like another";

    // A shadowed card drawn directly (it changes every frame) as it scrolls by whole pixels and by
    // fractions of one.
    auto text = strip.text;
    for (double x : {0.0, 0.5, 3.0, 3.25, 3.75, 0.5}) {
        strip.scroll->setContentOffset({x, 0});
        text->setTextColor(text->textColor().red > 0.5 ? Color::black() : Color(1, 0, 0, 1));
        EXPECT_TRUE(strip.frameMatches()) << "offset " << x;
    }

    // Redraws of a few pixels whose clip cuts the first card's shadow: cast under that clip, then
    // kept for it.
    strip.store.redrawAll(*strip.window);
    for (int i = 0; i < 3; ++i) {
        text->setTextColor(i % 2 ? Color::black() : Color(0, 0, 1, 1));
        strip.window->updateIfNeeded();
        strip.store.redrawAll(*strip.window);
        strip.store.redraw(*strip.window, {Rect(66, 30, 9, 41)});
        ImagePtr fresh = drawnAgain(*strip.window);
        EXPECT_EQ(differingPixels(*strip.store.image(), *fresh), 0) << "redraw " << i;
    }
    EXPECT_GT(render::ShadowCache::shared().bytes(), 0u) << "no shadow was kept: the test proves nothing";
}

// A shadow is cast from all its view draws: a change of opacity inside a shadowed view, of its own
// background or border or of a subview's, changes the shadow beyond the view, and the frame drawn
// from the marked parts still equals drawing again.
TEST(RasterCache, OpacityChangesInsideAShadowedViewRedrawItsShadow) {
    Strip strip;
    const auto& card = strip.cards[0];
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"background half transparent", [&] { card->setBackgroundColor(Color(0.9, 0.5, 0.2, 0.5)); }},
        {"border opaque", [&] { card->setBorder(0.5, Color(1, 1, 1, 1)); }},
        {"background opaque", [&] { card->setBackgroundColor(Color(0.9, 0.5, 0.2, 1)); }},
        {"subview at the edge",
         [&] {
             strip.text->setFrame({0, 20, 60, 20});
         }},
        {"subview's background", [&] { strip.text->setBackgroundColor(Color(0, 0, 0, 0.8)); }},
    };
    card->setBackgroundColor(Color(0.9, 0.5, 0.2, 0.3));
    ASSERT_TRUE(strip.frameMatches());
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_TRUE(strip.frameMatches()) << what;
    }
}

// A blur's own settings change what it draws: each change alone shows in the next frame.
TEST(RasterCache, ABlursSettingsAloneRedrawIt) {
    Strip strip;
    auto blur = strip.addBlur(Rect(20, 20, 120, 70));
    ASSERT_TRUE(strip.frameMatches());
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"tint", [&] { blur->setTintColor(Color(0.6, 0.1, 0.1, 1)); }},
        {"radius", [&] { blur->setBlurRadius(14); }},
        {"iterations", [&] { blur->setIterations(1); }},
        {"blur off", [&] { blur->setBlurEnabled(false); }},
        {"blur on", [&] { blur->setBlurEnabled(true); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_TRUE(strip.frameMatches()) << what;
    }
}

} // namespace
