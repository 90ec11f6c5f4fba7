/*
 * Checks gfx::reduceBoxes and gfx::paintEnlarged against reference results worked out here from
 * the same pixels. A seeded noise generator fills premultiplied ARGB32 surfaces. Reductions are
 * compared with a rounded box mean that repeats edge pixels. Enlargements are compared, within one
 * unit per channel, with a clipped, pad-extended bilinear cairo paint, and pixels outside the
 * given area must keep their bytes. A last test draws each enlargement once after
 * useVectors(Baseline) and once after useVectors(Widest) and requires identical bytes. channel
 * reads raw surface bytes and does no flush of its own.
 */
#include "gfx/Resample.hpp"

#include "gfx/Cairo.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// Premultiplied pixels of a seeded noise, some of them translucent.
gfx::CairoSurface noise(int width, int height, std::uint32_t seed, bool opaque) {
    // The CairoSurface owns the created surface; byte 3 of each 4-byte pixel is written as alpha
    // here and read as alpha by every check below.
    gfx::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo may pad rows, so rows are addressed by stride and never by width * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A linear congruential step: the same seed always gives the same image, so every case
            // is repeatable.
            seed = seed * 1103515245u + 12345u;
            // Alpha comes from the state's top byte unless opaque forces 255.
            const auto alpha = static_cast<std::uint8_t>(opaque ? 255 : seed >> 24);
            for (int c = 0; c < 3; ++c)
                data[y * stride + x * 4 + c] = static_cast<std::uint8_t>((seed >> (8 * c)) % (alpha + 1u));
            data[y * stride + x * 4 + 3] = alpha;
        }
    // The bytes were written behind cairo's back, so it is told they changed before the surface is
    // drawn from.
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Gives a test its own copy to draw on while the original stays as the reference for untouched
// pixels.
gfx::CairoSurface copyOf(cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface),
              height = cairo_image_surface_get_height(surface);
    gfx::CairoSurface copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    gfx::CairoContext cr(copy);
    cairo_set_source_surface(cr, surface, 0, 0);
    // SOURCE writes the source bytes as they are instead of compositing them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    // Flushed so that the bytes are complete before channel reads them directly.
    cairo_surface_flush(copy);
    return copy;
}

// Byte c of pixel (x, y), with no bounds check: callers keep x and y inside the surface.
int channel(cairo_surface_t* surface, int x, int y, int c) {
    return cairo_image_surface_get_data(surface)[y * cairo_image_surface_get_stride(surface) + x * 4 + c];
}

} // namespace

TEST(Resample, AReducedPixelIsTheRoundedMeanOfItsBlockWithEdgePixelsBeyondTheEdges) {
    struct Case {
        int factor, x, y, width, height; // the reduced image, its block (0, 0) at (x, y) of a 37 x 29 source
    } cases[] = {{4, 0, 0, 9, 7},   {4, 1, 3, 9, 6},  {2, 5, 2, 16, 13}, {2, -3, -1, 21, 16},
                 {4, 30, 25, 3, 2}, {3, 2, 2, 11, 9}, {1, 4, 4, 10, 10}, {8, 0, 0, 4, 3},
                 {8, 5, 1, 4, 4},   {8, -3, -2, 6, 5}};
    // With 37 x 29, which no factor above 1 divides, several cases have blocks that run past the
    // right or bottom edge.
    const gfx::CairoSurface source = noise(37, 29, 11, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << " at " << c.x << "," << c.y);
        gfx::CairoSurface into(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.width, c.height));
        ASSERT_TRUE(gfx::reduceBoxes(source, c.x, c.y, c.factor, into));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int ch = 0; ch < 4; ++ch) {
                    // The reference sum clamps source coordinates to 0..36 and 0..28, so a block
                    // past an edge repeats the edge pixels. In case {4, 30, 25, 3, 2}, reduced
                    // pixel (2, 1) covers columns 38..41 and rows 29..32. All of these clamp to
                    // (36, 28), so the expected value is that corner pixel: (16v + 8) / 16 = v.
                    int sum = 0;
                    for (int j = 0; j < c.factor; ++j)
                        for (int i = 0; i < c.factor; ++i)
                            sum += channel(source, std::clamp(c.x + x * c.factor + i, 0, 36),
                                           std::clamp(c.y + y * c.factor + j, 0, 28), ch);
                    const int count = c.factor * c.factor;
                    // Adding count / 2 rounds half up: with factor 2, a sum of 5 gives (5 + 2) / 4
                    // = 1 and a sum of 6 gives 2.
                    ASSERT_EQ(channel(into, x, y, ch), (sum + count / 2) / count) << "at " << x << "," << y;
                }
    }
    gfx::CairoSurface into(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4));
    // A factor of 5 is refused, while 1, 2, 3, 4 and 8 succeed above.
    EXPECT_FALSE(gfx::reduceBoxes(source, 0, 0, 5, into));

    // A source with no pixels over memory that has some: nothing of that memory is read.
    std::vector<unsigned char> pixels(16 * 4, 0xff);
    for (auto [width, height] : {std::pair{0, 4}, std::pair{4, 0}}) {
        gfx::CairoSurface empty(
            cairo_image_surface_create_for_data(pixels.data() + 32, CAIRO_FORMAT_ARGB32, width, height, 16));
        ASSERT_TRUE(gfx::reduceBoxes(empty, 0, 0, 2, into));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(channel(into, x, y, 3), 0) << width << " x " << height;
    }
}

TEST(Resample, AnEnlargementIsCairosBilinearOneWithinALevelAndTouchesOnlyItsArea) {
    struct Case {
        int factor, x, y;   // where reduced pixel (0, 0) lands on a 61 x 47 target
        gfx::PixelBox area; // the pixels that may change: odd edges split a pair
        double alpha;
        bool copy, opaque;
        // By default the reduced image is 15 x 13, which at factor 4 covers 60 x 52 pixels of the
        // 61 x 47 target.
        int reducedWidth = 15, reducedHeight = 13;
    } cases[] = {
        {4, 0, 0, {0, 0, 61, 47}, 1, true, true},
        {4, 0, 0, {0, 0, 61, 47}, 1, false, false},
        {4, -5, 3, {3, 1, 50, 40}, 0.5, false, true},
        {4, 7, -2, {1, 2, 57, 44}, 0.03, false, false},
        {2, 3, 5, {9, 4, 31, 29}, 0.71, false, false},
        {2, -1, 0, {0, 0, 61, 47}, 1, true, false},
        {4, 2, 2, {-10, -10, 100, 100}, 0.9, false, true},
        // Areas more than a reduced pixel beyond every edge of what the reduced image covers.
        {2, 0, 0, {10, 0, 2, 2}, 1, true, false, 2, 2},
        {2, 40, 30, {0, 0, 20, 20}, 1, true, false},
        {4, -70, 0, {30, 0, 31, 47}, 0.5, false, false},
        {2, 0, -40, {0, 10, 61, 37}, 1, true, true},
        {4, 20, 10, {0, 40, 61, 7}, 1, false, false, 1, 1},
        {8, 0, 0, {0, 0, 61, 47}, 1, true, true, 8, 6},
        {8, -5, 3, {3, 1, 50, 40}, 0.5, false, false, 9, 7},
        {8, 7, -2, {1, 2, 57, 44}, 1, false, true, 8, 7},
        {8, -3, -5, {0, 0, 61, 47}, 0.9, false, false},
        {8, 40, 30, {0, 0, 30, 20}, 1, true, false, 2, 2},
    };
    const gfx::CairoSurface under = noise(61, 47, 5, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << " at " << c.x << "," << c.y << " alpha "
                                        << c.alpha << (c.copy ? " copied" : " over"));
        const gfx::CairoSurface reduced = noise(c.reducedWidth, c.reducedHeight, 3, c.opaque);
        // Both copies start from the same background: ours is drawn by paintEnlarged and cairos by
        // the reference paint.
        gfx::CairoSurface ours = copyOf(under), cairos = copyOf(under);
        ASSERT_TRUE(gfx::paintEnlarged(reduced, c.factor, ours, c.x, c.y, c.area, c.alpha, c.copy));
        {
            gfx::CairoContext cr(cairos);
            // The reference clips to the area and maps reduced pixel (0, 0) to (x, y) at factor
            // times its size. PAD extends the edge pixels past the reduced image, and BILINEAR is
            // the filter being matched. copy selects SOURCE, which replaces pixels inside the
            // clip; otherwise the paint goes OVER at the given alpha.
            cairo_rectangle(cr, c.area.x, c.area.y, c.area.width, c.area.height);
            cairo_clip(cr);
            cairo_translate(cr, c.x, c.y);
            cairo_scale(cr, c.factor, c.factor);
            cairo_set_source_surface(cr, reduced, 0, 0);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            if (c.copy) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint_with_alpha(cr, c.alpha);
        }
        // Flushed because the comparison reads the bytes directly.
        cairo_surface_flush(cairos);
        for (int y = 0; y < 47; ++y)
            for (int x = 0; x < 61; ++x) {
                const bool inside = x >= c.area.x && x < c.area.x + c.area.width && y >= c.area.y &&
                                    y < c.area.y + c.area.height;
                for (int ch = 0; ch < 4; ++ch) {
                    if (!inside) {
                        // Pixels outside the area must keep their exact original bytes, with no
                        // tolerance.
                        ASSERT_EQ(channel(ours, x, y, ch), channel(under, x, y, ch))
                            << "outside at " << x << "," << y;
                        continue;
                    }
                    // Inside the area a difference of 1 per channel is allowed, since the two can
                    // round differently.
                    ASSERT_LE(std::abs(channel(ours, x, y, ch) - channel(cairos, x, y, ch)), 1)
                        << "at " << x << "," << y << " channel " << ch;
                    // Premultiplied output keeps every colour byte at or below alpha; for the
                    // alpha channel itself this holds trivially.
                    ASSERT_LE(channel(ours, x, y, ch), channel(ours, x, y, 3)) << "not premultiplied";
                }
            }
    }
    const gfx::CairoSurface reduced = noise(4, 4, 1, true);
    gfx::CairoSurface target = copyOf(under);
    // Enlarging by 3 is refused, although a reduction by 3 was accepted above.
    EXPECT_FALSE(gfx::paintEnlarged(reduced, 3, target, 0, 0, {0, 0, 12, 12}, 1, true));
}

// The kernels compiled for the machine's widest vectors and for the baseline draw the same pixels,
// at every way of drawing and at areas whose edges split a reduced pixel's target pixels.
TEST(Resample, AnEnlargementDrawsTheSamePixelsWithTheBaselineVectorsAsWithTheWidest) {
    struct Case {
        int factor, x, y;
        gfx::PixelBox area;
        double alpha;
        bool copy;
    } cases[] = {
        {4, 0, 0, {0, 0, 61, 47}, 1, true},     {4, 0, 0, {0, 0, 61, 47}, 1, false},
        {4, -5, 3, {3, 1, 50, 40}, 0.5, false}, {4, 7, -2, {1, 2, 57, 44}, 0.03, false},
        {2, 3, 5, {9, 4, 31, 29}, 0.71, false}, {2, -1, 0, {0, 0, 61, 47}, 1, true},
        {2, 1, 1, {5, 3, 37, 11}, 1, false},    {4, -70, 0, {30, 0, 31, 47}, 0.5, false},
    };
    const gfx::CairoSurface under = noise(61, 47, 5, false);
    const gfx::CairoSurface reduced = noise(15, 13, 3, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << " at " << c.x << "," << c.y << " alpha "
                                        << c.alpha << (c.copy ? " copied" : " over"));
        gfx::CairoSurface widest = copyOf(under), baseline = copyOf(under);
        // useVectors is a global setting that holds for every later call. Each case sets Widest
        // last, so Widest stays selected after this test.
        gfx::useVectors(gfx::Vectors::Baseline);
        ASSERT_TRUE(gfx::paintEnlarged(reduced, c.factor, baseline, c.x, c.y, c.area, c.alpha, c.copy));
        gfx::useVectors(gfx::Vectors::Widest);
        ASSERT_TRUE(gfx::paintEnlarged(reduced, c.factor, widest, c.x, c.y, c.area, c.alpha, c.copy));
        // Unlike the cairo comparison, this one allows no difference at all between the two
        // kernels.
        for (int y = 0; y < 47; ++y)
            for (int x = 0; x < 61; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    ASSERT_EQ(channel(baseline, x, y, ch), channel(widest, x, y, ch))
                        << "at " << x << "," << y << " channel " << ch;
    }
}
