/*
 * Checks that render::renderToImage turns view trees into images whose pixels match the expected
 * colours. It covers backgrounds, borders, rounded corners, alpha groups, clipping, transforms,
 * image content modes, text, shadows, masks, cropped renders, blur views, progress bars and the
 * test screen's PNG. Each test builds its own views with make, renders them at scale 1 through
 * draw or at scale 2 directly, and samples single pixels. It compares them with near within a
 * small tolerance, so antialiasing and rounding by a step or two of an 8-bit channel do not fail a
 * test.
 */
#include "render/Renderer.hpp"

#include "gfx/Cairo.hpp"
#include "platform/Folders.hpp"
#include "render/TestScreen.hpp"
#include "ui/BlurView.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"
#include "ui/ProgressView.hpp"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace ui;

::testing::AssertionResult near(const Color& actual, const Color& expected, double tolerance = 2.0 / 255) {
    // The default tolerance of 2/255 allows two steps of an 8-bit channel; on failure both colours
    // are printed, so the EXPECT shows what was actually drawn.
    if (actual.near(expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.description() << " instead of " << expected.description();
}

// Renders at scale 1 so that pixels are points.
ImagePtr draw(const View& view) {
    return render::renderToImage(view, 1.0);
}

TEST(Renderer, BackgroundBorderAndRoundedCorners) {
    auto v = make<View>(Rect(0, 0, 40, 40));
    v->setBackgroundColor(Color(1, 0, 0));
    // A 4-point border: pixel (1, 20) lies within it and must be blue, while (20, 20) lies inside
    // it and shows the red background.
    v->setBorder(4, Color(0, 0, 1));
    ImagePtr square = draw(*v);
    EXPECT_TRUE(near(square->pixel(20, 20), Color(1, 0, 0)));
    EXPECT_TRUE(near(square->pixel(1, 20), Color(0, 0, 1)));
    // Without a corner radius the square's very corner pixel belongs to the border.
    EXPECT_TRUE(near(square->pixel(0, 0), Color(0, 0, 1)));
    // A radius of 15 cuts the corner away, so (0, 0) falls outside the rounded shape and stays
    // transparent.
    v->setCornerRadius(15);
    ImagePtr rounded = draw(*v);
    EXPECT_TRUE(near(rounded->pixel(0, 0), Color::clear()));
    EXPECT_TRUE(near(rounded->pixel(20, 20), Color(1, 0, 0)));
    // Only the top-left corner rounded.
    v->setCornerRadius(15, CornerTopLeft);
    ImagePtr one = draw(*v);
    EXPECT_TRUE(near(one->pixel(0, 0), Color::clear()));
    // With only the top-left corner rounded, the bottom-right corner pixel still carries the
    // square border.
    EXPECT_TRUE(near(one->pixel(39, 39), Color(0, 0, 1)));
}

TEST(Renderer, AlphaClippingAndTransforms) {
    auto root = make<View>(Rect(0, 0, 100, 100));
    root->setBackgroundColor(Color::whiteColor());
    auto box = make<View>(Rect(0, 0, 50, 50));
    box->setBackgroundColor(Color(0, 0, 0));
    // Half-transparent black over the white root gives grey 0.5 in each channel.
    box->setAlpha(0.5);
    auto overflowing = make<View>(Rect(40, 40, 30, 30)); // pokes out of box
    overflowing->setBackgroundColor(Color(0, 0, 0));
    box->addSubview(overflowing);
    root->addSubview(box);
    ImagePtr image = draw(*root);
    EXPECT_TRUE(near(image->pixel(10, 10), Color(0.5, 0.5, 0.5)));
    EXPECT_TRUE(near(image->pixel(45, 45), Color(0.5, 0.5, 0.5))); // one group: no darker overlap
    // (65, 65) lies in the subview beyond box's 50-point bounds; it is still drawn there while box
    // does not clip.
    EXPECT_TRUE(near(image->pixel(65, 65), Color(0.5, 0.5, 0.5)));
    box->setClipsToBounds(true);
    image = draw(*root);
    // With clipping on, the part of the subview outside box is gone and the white root shows
    // through.
    EXPECT_TRUE(near(image->pixel(65, 65), Color::whiteColor()));
    // A scale transform about the centre: 0.5 leaves the middle 25 points of the box.
    box->setAlpha(1);
    // Scaling the 50-point box by 0.5 about its centre (25, 25) leaves it spanning 12.5 to 37.5,
    // so (5, 5) turns white and (25, 25) stays black.
    box->setTransform(Transform::scale(0.5, 0.5));
    image = draw(*root);
    EXPECT_TRUE(near(image->pixel(5, 5), Color::whiteColor()));
    EXPECT_TRUE(near(image->pixel(25, 25), Color::black()));
}

TEST(Renderer, ImagesByContentModeAndTextIsDrawn) {
    ImagePtr red = Image::create(10, 20);
    gfx::CairoContext cr(red->surface());
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    auto imageView = make<ImageView>(Rect(0, 0, 40, 40));
    imageView->setImage(red);
    // AspectFit scales the 10x20 image by min(40/10, 40/20) = 2, giving 20x40 centred at x 10 to
    // 30; x 5 is outside it and x 20 inside.
    imageView->setContentMode(ContentMode::AspectFit); // 20 x 40 in the middle
    ImagePtr fit = draw(*imageView);
    EXPECT_TRUE(near(fit->pixel(5, 20), Color::clear()));
    EXPECT_TRUE(near(fit->pixel(20, 20), Color(1, 0, 0)));
    // Expected in the top-right corner: (35, 5) is covered and (5, 5), at the far left, is not.
    imageView->setContentMode(ContentMode::TopRight);
    ImagePtr corner = draw(*imageView);
    EXPECT_TRUE(near(corner->pixel(35, 5), Color(1, 0, 0)));
    EXPECT_TRUE(near(corner->pixel(5, 5), Color::clear()));

    auto label = make<Label>(Rect(0, 0, 120, 30));
    label->setFont(Font("HelveticaNeue-Bold", 20));
    label->setText("Radio");
    ImagePtr text = draw(*label);
    // Counts pixels more than half opaque; over 60 of the 3600 shows that glyphs were drawn,
    // without depending on the font's exact shapes.
    int dark = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            dark += text->pixel(x, y).alpha > 0.5;
    EXPECT_GT(dark, 60);
    EXPECT_TRUE(near(text->pixel(119, 0), Color::clear()));
}

TEST(Renderer, ShadowAndMask) {
    auto root = make<View>(Rect(0, 0, 60, 60));
    auto card = make<View>(Rect(10, 10, 30, 30));
    card->setBackgroundColor(Color::whiteColor());
    // The shadow is offset 6 points down, so below the card, which ends at y 40, it covers y 40 to
    // 46; (25, 43) lies there.
    card->setShadow(Color::black(), {0, 6}, 0.8, 0);
    root->addSubview(card);
    ImagePtr shadowed = draw(*root);
    EXPECT_GT(shadowed->pixel(25, 43).alpha, 0.5); // below the card
    EXPECT_TRUE(near(shadowed->pixel(25, 25), Color::whiteColor()));
    EXPECT_TRUE(near(shadowed->pixel(25, 5), Color::clear()));

    // The mask is in the card's coordinates: it covers the card's left 15 points, which is root x
    // 10 to 25.
    auto mask = make<View>(Rect(0, 0, 15, 30)); // left half only
    mask->setBackgroundColor(Color::black());
    // The shadow is switched off first so that it cannot show where the mask hides the card.
    card->setShadow(Color::black(), {0, 0}, 0, 0);
    card->setMask(mask);
    ImagePtr masked = draw(*root);
    // (15, 25) lies in the masked-in left half; (35, 25) lies in the hidden right half and must be
    // transparent.
    EXPECT_TRUE(near(masked->pixel(15, 25), Color::whiteColor()));
    EXPECT_TRUE(near(masked->pixel(35, 25), Color::clear()));
}

TEST(Renderer, CroppedRenderEqualsThatPartOfTheWhole) {
    auto root = make<View>(Rect(0, 0, 80, 60));
    auto half = make<View>(Rect(10, 5, 50, 40));
    half->setBackgroundColor(Color(0, 0.5, 1, 0.5));
    half->setCornerRadius(10);
    auto label = make<Label>(Rect(0, 30, 80, 30));
    label->setText("Tekst");
    label->setTextColor(Color(1, 0, 0, 0.7));
    root->addSubview(half);
    root->addSubview(label);
    ImagePtr whole = render::renderToImage(*root, 2.0);
    // The crop rect at scale 2 gives 80x90 pixels starting at whole-image pixel (40, 20), hence
    // the offsets in the comparison below.
    ImagePtr part = render::renderToImage(*root, Rect(20, 10, 40, 45), 2.0);
    ASSERT_TRUE(whole && part);
    EXPECT_EQ(part->pixelWidth(), 80);
    EXPECT_EQ(part->pixelHeight(), 90);
    int differing = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 80; ++x)
            differing += !part->pixel(x, y).near(whole->pixel(x + 40, y + 20), 1.0 / 255);
    EXPECT_EQ(differing, 0);
}

TEST(Renderer, BlurViewSoftensWhatLiesBehindIt) {
    auto root = make<View>(Rect(0, 0, 100, 60));
    auto left = make<View>(Rect(0, 0, 50, 60));
    left->setBackgroundColor(Color(1, 0, 0));
    auto right = make<View>(Rect(50, 0, 50, 60));
    right->setBackgroundColor(Color(0, 0, 1));
    auto holder = make<View>(Rect(10, 10, 80, 40)); // moves the blur off the origin
    // holder at (10, 10) places the blur at root x 20 to 90, y 10 to 50, which is pixels 40 to 180
    // and 20 to 100 at scale 2.
    auto blur = make<BlurView>(Rect(10, 0, 60, 40));
    blur->setBlurRadius(8);
    root->addSubview(left);
    root->addSubview(right);
    root->addSubview(holder);
    holder->addSubview(blur);
    auto check = [&](const char* what) {
        ImagePtr image = render::renderToImage(*root, 2.0);
        // At scale 2 the pixels are points (50, 30) on the red/blue edge, (25, 30) well inside the
        // red under the blur, and (5, 5) outside the blur.
        Color middle = image->pixel(100, 60), inside = image->pixel(50, 60), outside = image->pixel(10, 10);
        // The edge pixel must mix both sides, which shows that the blur read what lies behind it
        // at its offset place.
        EXPECT_GT(middle.red, 0.25) << what << " " << middle.description();
        EXPECT_GT(middle.blue, 0.25) << what << " " << middle.description();
        EXPECT_TRUE(near(inside, Color(1, 0, 0), 0.05)) << what;
        EXPECT_TRUE(near(outside, Color(1, 0, 0))) << what;
        // Point (75, 30) is far enough from the edge for the radius-8 blur to leave it nearly pure
        // blue.
        EXPECT_TRUE(near(image->pixel(150, 60), Color(0, 0, 1), 0.05)) << what;
    };
    check("plain");
    blur->setAlpha(0.999); // drawn through a group of its own
    check("grouped");
    blur->setBlurEnabled(false);
    ImagePtr sharp = render::renderToImage(*root, 2.0);
    // With the blur off, pixel 98 (point 49), one point left of the edge, is sharp red.
    EXPECT_TRUE(near(sharp->pixel(98, 60), Color(1, 0, 0)));
}

// A wide tinted blur at twice the pixels to the point, its area no whole number of reduced pixels
// and off their grid, over one colour: reduced, blurred and enlarged back it is that colour tinted
// at every pixel of its area, to the last row and column, and nowhere else, drawn whole and fading.
TEST(Renderer, AWideBlurAtTwiceThePixelsToThePointCoversItsWholeAreaAndNoMore) {
    auto root = make<View>(Rect(0, 0, 120, 80));
    root->setBackgroundColor(Color(1, 0.5, 0));
    // At scale 2 the blur's frame becomes pixels x 7 to 209 and y 10 to 132, the bounds checked
    // below.
    auto blur = make<BlurView>(Rect(3.5, 5, 101, 61));
    blur->setBlurRadius(100);
    blur->setTintColor(Color::whiteColor());
    root->addSubview(blur);
    for (const double alpha : {1.0, 0.5}) {
        blur->setAlpha(alpha);
        ImagePtr image = render::renderToImage(*root, 2.0);
        const double tint = 0.3 * alpha; // the tint's share where the blur is
        // A white tint mixed at share t over orange (1, 0.5, 0) gives (1, 0.5 + 0.5t, t); at alpha
        // 1 that is (1, 0.65, 0.3).
        const Color tinted(1, 0.5 + 0.5 * tint, tint);
        int differing = 0;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 240; ++x) {
                const bool inside = x >= 7 && x < 209 && y >= 10 && y < 132;
                // Blurring a single colour leaves it unchanged, so every pixel must be exactly the
                // tinted colour inside the area and plain orange outside it.
                differing += !image->pixel(x, y).near(inside ? tinted : Color(1, 0.5, 0), 2.0 / 255);
            }
        EXPECT_EQ(differing, 0) << "alpha " << alpha;
    }
}

TEST(Renderer, AFadingTintedAndVeiledBlurIsItsOpaqueSelfAtItsAlpha) {
    // The popup's blur: tinted, a translucent veil as large as it, fading in over a picture; and
    // one whose subview is not a veil.
    auto root = make<View>(Rect(0, 0, 100, 60));
    auto left = make<View>(Rect(0, 0, 50, 60));
    left->setBackgroundColor(Color(1, 0, 0));
    auto right = make<View>(Rect(50, 0, 50, 60));
    right->setBackgroundColor(Color(0, 0, 1));
    auto blur = make<BlurView>(Rect(0, 0, 100, 60));
    blur->setBlurRadius(30);
    blur->setTintColor(Color::whiteColor());
    auto veil = make<View>(Rect(0, 0, 100, 60));
    veil->setBackgroundColor(Color(1, 1, 1, 0.4));
    blur->addSubview(veil);
    root->addSubview(left);
    root->addSubview(right);
    root->addSubview(blur);
    for (const bool veiled : {true, false}) {
        // The second pass halves the veil's height so that it no longer covers the whole blur.
        if (!veiled) veil->setFrame(Rect(0, 0, 100, 30));
        blur->setAlpha(1);
        ImagePtr opaque = render::renderToImage(*root, 2.0);
        // Hiding the blur gives the picture beneath it, which the faded render is compared
        // against.
        blur->setHidden(true);
        ImagePtr under = render::renderToImage(*root, 2.0);
        blur->setHidden(false);
        blur->setAlpha(0.4);
        ImagePtr faded = render::renderToImage(*root, 2.0);
        int differing = 0;
        for (int y = 0; y < 120; y += 3)
            for (int x = 0; x < 200; x += 3) {
                const Color o = opaque->pixel(x, y), u = under->pixel(x, y);
                // The faded render must equal 40% of the opaque blur over 60% of what lies under
                // it, sampled at every third pixel.
                const Color expected(0.4 * o.red + 0.6 * u.red, 0.4 * o.green + 0.6 * u.green,
                                     0.4 * o.blue + 0.6 * u.blue, 1);
                differing += !faded->pixel(x, y).near(expected, 3.0 / 255);
            }
        EXPECT_EQ(differing, 0) << (veiled ? "veiled" : "with a subview that is no veil");
        // Pixel (20, 100) is point (10, 50) on the red half; green above 0.2 can only come from
        // the white tint.
        EXPECT_GT(opaque->pixel(20, 100).green, 0.2) << "the tint whitens the red";
    }
}

TEST(Renderer, ProgressFillsFromTheLeft) {
    auto bar = make<ProgressView>(Rect(0, 0, 100, 4));
    // A quarter of a 100-point bar is filled up to x 25, so x 20 shows the progress tint and x 30
    // the track.
    bar->setProgress(0.25);
    ImagePtr image = draw(*bar);
    EXPECT_TRUE(near(image->pixel(20, 2), bar->progressTintColor()));
    EXPECT_TRUE(near(image->pixel(30, 2), bar->trackTintColor()));
    // Out-of-range values are clamped: NaN becomes 0 and 3 becomes 1.
    bar->setProgress(std::nan(""));
    EXPECT_EQ(bar->progress(), 0);
    bar->setProgress(3);
    EXPECT_EQ(bar->progress(), 1);
}

TEST(Renderer, TestScreenWritesAPng) {
    auto path =
        std::filesystem::temp_directory_path() / ("skora-render-" + std::to_string(::getpid()) + ".png");
    // renderTestScreen returns 0 on success and, as the last line checks, 1 when the file cannot
    // be written.
    ASSERT_EQ(render::renderTestScreen(path.string()), 0);
    ImagePtr image = Image::fromFile(path.string());
    std::filesystem::remove(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 1136);
    EXPECT_TRUE(near(image->pixel(4, 4), Color::rgba8(0x90, 0x00, 0x5A)));
    EXPECT_EQ(render::renderTestScreen("/nonexistent-dir/x.png"), 1);
}

} // namespace
