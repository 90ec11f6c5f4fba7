/*
 * Checks that a frame change animated over one second is drawn at the right place as time passes
 * on a manual run loop that the tests advance by hand. A white strip with a shadowed red box is
 * rendered at set times, and each image is compared byte for byte with a strip built still at the
 * expected position. A second test renders inside a model-values scope, where the picture shows
 * the box at the animation's target.
 */
#include "platform/ManualRunLoop.hpp"
#include "render/Renderer.hpp"
#include "ui/Animation.hpp"

#include <cairo.h>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace ui;

// Only the first width × 4 bytes of each row are compared, so padding past the pixels in a stride
// is ignored; a different height or stride counts as different.
bool samePixels(const ImagePtr& a, const ImagePtr& b) {
    cairo_surface_t* sa = a->surface();
    cairo_surface_t* sb = b->surface();
    const int height = cairo_image_surface_get_height(sa), stride = cairo_image_surface_get_stride(sa);
    if (height != cairo_image_surface_get_height(sb) || stride != cairo_image_surface_get_stride(sb))
        return false;
    const int bytes = cairo_image_surface_get_width(sa) * 4;
    for (int y = 0; y < height; ++y)
        if (std::memcmp(cairo_image_surface_get_data(sa) + y * stride,
                        cairo_image_surface_get_data(sb) + y * stride, static_cast<size_t>(bytes)))
            return false;
    return true;
}

// A white strip with a red box (with a shadow, which is drawn through a group) at x.
struct Strip {
    ViewPtr root = make<View>(Rect(0, 0, 140, 40));
    ViewPtr box = make<View>(Rect(0, 10, 20, 20));
    explicit Strip(double x) {
        root->setBackgroundColor(Color::whiteColor());
        box->setBackgroundColor(Color(1, 0, 0));
        box->setShadow(Color::black(), {0, 2}, 0.5, 3);
        box->setFrame({x, 10, 20, 20});
        root->addSubview(box);
    }
};

TEST(MotionRender, HalfWayThroughASlideIsDrawnAtTheInterpolatedPosition) {
    platform::ScopedManualRunLoop loop;
    Strip moving(10);
    const ImagePtr start = render::renderToImage(*moving.root, 1.0);
    animate(1, [&] { moving.box->setFrame({110, 10, 20, 20}); }, {}, {.curve = AnimationCurve::Linear});
    // Rendered before the clock moves, so the box is still at x 10.
    const ImagePtr atOnce = render::renderToImage(*moving.root, 1.0);
    EXPECT_TRUE(samePixels(atOnce, start)) << "the first frame still shows the box where it was";
    // On the linear curve, x = 10 + (110 − 10) × 0.5 = 60 at half a second, which is why it is
    // matched against Strip(60) below.
    loop->advance(0.5);
    const ImagePtr half = render::renderToImage(*moving.root, 1.0);
    // 0.5 + 0.6 = 1.1 s, past the one-second duration, so the box rests at 110.
    loop->advance(0.6);
    const ImagePtr end = render::renderToImage(*moving.root, 1.0);

    EXPECT_FALSE(samePixels(half, start));
    EXPECT_FALSE(samePixels(half, end));
    EXPECT_TRUE(samePixels(half, render::renderToImage(*Strip(60).root, 1.0)));
    EXPECT_TRUE(samePixels(end, render::renderToImage(*Strip(110).root, 1.0)));
    cancelAllAnimations();
}

TEST(MotionRender, AStillPictureShowsWhereEverythingIsGoing) {
    platform::ScopedManualRunLoop loop;
    Strip moving(10);
    animate(1, [&] { moving.box->setFrame({110, 10, 20, 20}); });
    loop->advance(0.5);
    // Half way through the slide, the render in this scope still matches Strip(110), the target
    // set in animate.
    ModelValuesScope still;
    EXPECT_TRUE(
        samePixels(render::renderToImage(*moving.root, 1.0), render::renderToImage(*Strip(110).root, 1.0)));
    cancelAllAnimations();
}

} // namespace
