/*
 * Checks the image helpers by reading back pixels from the images they return: gradients, the
 * label fade mask, whole-point resizing, cropped view rendering, desaturation with blur, and
 * unique temporary folders. Most tests first install a ScopedScreen at scale 2, and the images
 * then come out at that scale. The pixel indices below are therefore device pixels, twice the
 * point values.
 */
#include "gfx/Cairo.hpp"
#include "platform/Folders.hpp"
#include "radio/ui/NSFileManagerTemporary.hpp"
#include "radio/ui/UIImageGradient.hpp"
#include "radio/ui/UIImageSaturation.hpp"
#include "radio/ui/UIImageSimpleResize.hpp"
#include "radio/ui/UILabelFade.hpp"
#include "radio/ui/UIViewRender.hpp"
#include "ui/Screen.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using ui::Color;

// A {10, 100} point gradient at scale 2 is 20 x 200 pixels. Every row must be one colour, and red
// must never rise from one row to the next.
TEST(UIImageGradient, RowsAreUniformFromTopToBottom) {
    ui::ScopedScreen screen({320, 568}, 2);
    auto image = UIImageGradient::gradientImageFromTopColor(Color::whiteColor(), Color::black(), {10, 100});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2.0);
    EXPECT_EQ(image->pixelWidth(), 20);
    EXPECT_EQ(image->pixelHeight(), 200);
    EXPECT_TRUE(image->pixel(0, 0).near(Color::whiteColor(), 0.01));
    EXPECT_TRUE(image->pixel(5, 199).near(Color::black(), 0.01));
    // This starts above any channel value (at most 1), so the first row always passes the
    // darker-going-down check.
    double previous = 2;
    for (int y = 0; y < 200; ++y) {
        Color first = image->pixel(0, y);
        for (int x = 1; x < 20; ++x)
            ASSERT_TRUE(image->pixel(x, y).near(first, 1e-9)) << x << "," << y;
        EXPECT_LE(first.red, previous); // darker going down
        previous = first.red;
    }
    // The screen is still at scale 2, so 50 points wide gives 100 pixels. Column 99 is the last
    // one and should be close to pure red.
    auto across = UIImageGradient::gradientImageFromLeftColor(Color::black(), Color(1, 0, 0), {50, 5});
    EXPECT_TRUE(across->pixel(0, 3).near(Color::black(), 0.02));
    EXPECT_TRUE(across->pixel(99, 0).near(Color(1, 0, 0), 0.02));
}

// No screen is installed here, so the mask comes out at scale 1 with 200 pixels for 200 points.
// Columns up to 159 stay opaque (80% of 200 is 160). Column 180 is halfway through the 160 to 200
// fade, so alpha is about 0.5, and column 199 is nearly clear.
TEST(UILabelFade, OpaqueToEightyPercentThenFades) {
    ui::Label label({0, 0, 200, 20});
    auto fade = UILabelFade::gradientImage(label);
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->scale(), 1.0);
    EXPECT_EQ(fade->pixelWidth(), 200);
    for (int x : {0, 100, 159})
        EXPECT_NEAR(fade->pixel(x, 10).alpha, 1.0, 1.0 / 255) << x;
    EXPECT_NEAR(fade->pixel(180, 10).alpha, 0.5, 0.03);
    EXPECT_LT(fade->pixel(199, 10).alpha, 0.03);
    EXPECT_TRUE(fade->pixel(50, 10).near(Color::whiteColor()));
}

// Explicit sizes go down to whole points: 99.7 x 50.2 gives 99 x 50, which is 198 pixels wide at
// scale 2. The fresh source has clear pixels. The WithAlpha path keeps them clear, while the plain
// path gives full alpha.
TEST(UIImageSimpleResize, WholePointsAtScreenScale) {
    ui::ScopedScreen screen({320, 568}, 2);
    auto source = ui::Image::create(10, 10, 1);
    auto resized = UIImageSimpleResize::simpleResizeWithAlphaToSize(*source, {99.7, 50.2});
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->size(), (ui::Size{99, 50}));
    EXPECT_EQ(resized->pixelWidth(), 198);
    EXPECT_TRUE(resized->pixel(5, 5).isClear());
    auto opaque = UIImageSimpleResize::simpleResizeToSize(*source, {4, 4});
    EXPECT_EQ(opaque->pixel(1, 1).alpha, 1.0);
    auto scaled = UIImageSimpleResize::simpleResizeWithAlphaToScale(*source, 0.33);
    EXPECT_EQ(scaled->size(), (ui::Size{4, 4})); // 3.3 rounded up
}

// Translucent layers, a view alpha and rounded corners make sure cropping composites exactly like
// the full render. The crop {5, 8, 40, 20} points becomes an 80 x 40 pixel image whose origin sits
// at pixel (10, 16) of the whole render.
TEST(UIViewRender, CroppedRenderOfHalfTransparentPartsMatchesTheWhole) {
    ui::ScopedScreen screen({320, 568}, 2);
    auto view = ui::make<ui::View>(ui::Rect(0, 0, 60, 40));
    view->setBackgroundColor(Color(0, 0, 1, 0.3));
    auto inner = ui::make<ui::View>(ui::Rect(10, 10, 30, 20));
    inner->setBackgroundColor(Color(1, 0.5, 0, 0.5));
    inner->setAlpha(0.6);
    inner->setCornerRadius(6);
    view->addSubview(inner);
    auto whole = UIViewRender::imageByRenderingView(*view);
    auto part = UIViewRender::imageByRenderingViewCroppedTo(*view, {5, 8, 40, 20});
    ASSERT_TRUE(whole && part);
    EXPECT_EQ(whole->size(), (ui::Size{60, 40}));
    EXPECT_EQ(part->size(), (ui::Size{40, 20}));
    EXPECT_EQ(part->scale(), 2.0);
    // Each cropped pixel must match the whole render, shifted by (10, 16), to within one 8-bit
    // step.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_TRUE(part->pixel(x, y).near(whole->pixel(x + 10, y + 16), 1.0 / 255)) << x << "," << y;
    // Pixel (2, 2) lies only on the outer background, whose alpha is 0.3.
    EXPECT_NEAR(whole->pixel(2, 2).alpha, 0.3, 0.01);
}

// The left half of a 20 x 20 image is filled pure red. Saturation 0 must give a grey whose
// channels equal red's grey weight of about 0.2125, and saturation 1 must leave red unchanged. The
// blur pads each side by 9 pixels, giving 38 in all. Blurred column 19 is source column 10, right
// on the red/clear edge, so its alpha must fall in between.
TEST(UIImageSaturation, GreyAndBlurred) {
    auto source = ui::Image::create(20, 20, 1);
    gfx::CairoContext cr(source->surface());
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 10, 20);
    cairo_fill(cr);
    auto grey = UIImageSaturation::imageDesaturated(*source, 0);
    Color g = grey->pixel(2, 2);
    EXPECT_NEAR(g.red, g.green, 0.01);
    EXPECT_NEAR(g.red, 0.2125, 0.01);
    auto same = UIImageSaturation::imageDesaturated(*source, 1);
    EXPECT_TRUE(same->pixel(2, 2).near(Color(1, 0, 0)));
    auto blurred = UIImageSaturation::imageBlurred(*source);
    EXPECT_EQ(blurred->pixelWidth(), 20 + 2 * 9);
    Color edge = blurred->pixel(9 + 10, 10);
    EXPECT_GT(edge.alpha, 0.2);
    EXPECT_LT(edge.alpha, 0.8); // the hard edge is soft now
}

// Two folders are created under a per-process root inside the system temporary folder. They must
// differ, must exist, and must sit directly in Folders::temporary(). Afterwards the root is reset
// and the whole tree is removed.
TEST(NSFileManagerTemporary, FreshDirectoriesOfTheirOwn) {
    auto root = std::filesystem::temp_directory_path() / ("skora-tmp-" + std::to_string(::getpid()));
    platform::Folders::setRoot(root.string());
    auto a = NSFileManagerTemporary::createUniqueTemporaryDirectory();
    auto b = NSFileManagerTemporary::createUniqueTemporaryDirectory();
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(std::filesystem::is_directory(*a));
    EXPECT_EQ(std::filesystem::path(*a).parent_path(), std::filesystem::path(platform::Folders::temporary()));
    platform::Folders::setRoot("");
    std::filesystem::remove_all(root);
}

} // namespace
