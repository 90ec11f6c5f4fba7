// Pixels of the renderer's surfaces come back and are used again, cleared, and all but a rest's
// worth leave once nothing draws.

#include "render/SurfacePool.hpp"

#include "platform/ManualRunLoop.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using render::SurfacePool;

// A tablet window's pixels at scale 2.
constexpr int Width = 1536, Height = 2048;

bool allClear(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < cairo_image_surface_get_height(surface); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(surface) * 4; ++x)
            if (data[y * stride + x] != 0) return false;
    return true;
}

struct SurfacePoolTest : ::testing::Test {
    platform::ScopedManualRunLoop loop;
    SurfacePool& pool = SurfacePool::shared();
    void SetUp() override { pool.trim(); }
    void TearDown() override { pool.trim(); }

    // Takes a window's surface, paints all of it and gives it back: its pixels.
    unsigned char* paintedAndGivenBack() {
        gfx::CairoSurface surface = pool.take(Width, Height);
        gfx::CairoContext cr(surface);
        cairo_set_source_rgba(cr, 1, 0.5, 0, 1);
        cairo_paint(cr);
        return cairo_image_surface_get_data(surface);
    }
};

TEST_F(SurfacePoolTest, PixelsGivenBackAreTakenAgainClearedForASurfaceOfTheirSizeOrALittleSmaller) {
    unsigned char* first = paintedAndGivenBack();
    EXPECT_GT(pool.idleBytes(), 0u);
    {
        // A group a few pixels smaller than the last one (the popup's, as the page shrinks).
        gfx::CairoSurface again = pool.take(Width - 6, Height - 10);
        EXPECT_EQ(cairo_image_surface_get_data(again), first);
        EXPECT_EQ(cairo_image_surface_get_width(again), Width - 6);
        EXPECT_TRUE(allClear(again));
        EXPECT_EQ(pool.idleBytes(), 0u);
    }
    // A far smaller surface is cut from the large pixels and pins only its own huge pages; tiny
    // ones never come from the pool.
    const std::size_t idle = pool.idleBytes();
    gfx::CairoSurface quarter = pool.take(Width / 2, Height / 2);
    EXPECT_EQ(cairo_image_surface_get_data(quarter), first);
    const std::size_t quarterBytes = std::size_t(Width / 2) * (Height / 2) * 4;
    const std::size_t hugePages = (quarterBytes + platform::HugePageBytes - 1) / platform::HugePageBytes;
    EXPECT_EQ(pool.idleBytes(), idle - hugePages * platform::HugePageBytes);
    gfx::CairoSurface tiny = pool.take(16, 16);
    EXPECT_EQ(cairo_surface_status(tiny), CAIRO_STATUS_SUCCESS);
    EXPECT_TRUE(allClear(tiny));
}

TEST_F(SurfacePoolTest, AWindowsPixelsGivenBackHoldASurfaceALittleLargerDrawnRight) {
    unsigned char* first = paintedAndGivenBack();
    // A panel's picture with its shadow: a little larger than the window, taken cleared.
    constexpr int Wider = Width + 64, Taller = Height + 96;
    gfx::CairoSurface raster = pool.take(Wider, Taller);
    ASSERT_EQ(cairo_image_surface_get_data(raster), first);
    EXPECT_TRUE(allClear(raster));
    {
        gfx::CairoContext cr(raster);
        cairo_set_source_rgba(cr, 1, 0, 0, 1);
        cairo_rectangle(cr, Wider - 2, Taller - 2, 2, 2);
        cairo_fill(cr);
    }
    cairo_surface_flush(raster);
    const unsigned char* data = cairo_image_surface_get_data(raster);
    const int stride = cairo_image_surface_get_stride(raster);
    const auto pixel = [&](int x, int y) {
        return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    };
    EXPECT_EQ(pixel(Wider - 1, Taller - 1), 0xffff0000u);
    EXPECT_EQ(pixel(Wider - 3, Taller - 1), 0u);
    EXPECT_EQ(pixel(0, 0), 0u);
}

TEST_F(SurfacePoolTest, IdlePixelsAreBoundedAndAllButARestsWorthLeaveOnceNothingIsTaken) {
    {
        std::vector<gfx::CairoSurface> many;
        for (int i = 0; i < 6; ++i)
            many.push_back(pool.take(Width, Height));
    }
    EXPECT_GT(pool.idleBytes(), SurfacePool::RestIdleBytes);
    EXPECT_LE(pool.idleBytes(), SurfacePool::MaxIdleBytes);
    // While something draws every frame the pixels stay.
    const unsigned char* last = nullptr;
    for (int frame = 0; frame < 180; ++frame) {
        gfx::CairoSurface group = pool.take(Width, Height);
        last = cairo_image_surface_get_data(group);
        loop->advance(1.0 / 60);
    }
    EXPECT_GT(pool.idleBytes(), SurfacePool::RestIdleBytes);
    loop->advance(2 * SurfacePool::IdleSeconds + 0.1);
    // The last given back stay for the next motion's first frame, within the rest's bound.
    EXPECT_GT(pool.idleBytes(), 0u);
    EXPECT_LE(pool.idleBytes(), SurfacePool::RestIdleBytes);
    gfx::CairoSurface next = pool.take(Width, Height);
    EXPECT_EQ(cairo_image_surface_get_data(next), last);
    EXPECT_TRUE(allClear(next));
    // At rest no timer is left behind.
    next = gfx::CairoSurface();
    loop->advance(2 * SurfacePool::IdleSeconds + 0.1);
    EXPECT_EQ(loop->pendingTimers(), 0u);
}

TEST_F(SurfacePoolTest, AShownWindowsPixelsAreMadeReadyAMomentLaterWithinARestsBound) {
    // Sizes of their own: the pool prepares each size once. A window of huge pages gets a store of
    // RestWindows windows; a phone's, PreparedSurfaces blocks of its size.
    struct Case {
        int width, height;
        std::size_t least, most; // bytes made ready
    };
    const std::size_t dense = std::size_t(Width + 2) * Height * 4, phone = 322u * 568u * 4u;
    const std::size_t store = SurfacePool::RestWindows * dense;
    for (const Case& c : {Case{Width + 2, Height, store, store + platform::HugePageBytes},
                          Case{322, 568, SurfacePool::PreparedSurfaces * phone,
                               (SurfacePool::PreparedSurfaces + 1) * phone}}) {
        pool.trim();
        pool.prepare(c.width, c.height);
        pool.prepare(c.width, c.height);
        // Nothing while the window's first frames are drawn.
        loop->runUntilIdle();
        EXPECT_EQ(pool.idleBytes(), 0u);
        loop->advance(SurfacePool::PrepareDelaySeconds);
        ASSERT_TRUE(loop->runUntil([&] { return pool.idleBytes() > 0; }, std::chrono::seconds(10)));
        EXPECT_GE(pool.idleBytes(), c.least) << c.width;
        EXPECT_LT(pool.idleBytes(), c.most) << c.width;
        // A rest keeps them, and the window's surfaces are taken from them, clear.
        loop->advance(2 * SurfacePool::IdleSeconds + 0.1);
        const std::size_t ready = pool.idleBytes();
        gfx::CairoSurface surface = pool.take(c.width, c.height);
        EXPECT_TRUE(allClear(surface));
        EXPECT_LT(pool.idleBytes(), ready);
    }
    EXPECT_EQ(pool.restBytes(), SurfacePool::RestIdleBytes); // a phone's, as before
    // The same size again prepares nothing more.
    pool.trim();
    pool.prepare(322, 568);
    loop->advance(SurfacePool::PrepareDelaySeconds);
    loop->runUntilIdle();
    EXPECT_EQ(pool.idleBytes(), 0u);
}

TEST_F(SurfacePoolTest, AMotionsFirstFrameTakesSurfacesOfEverySizeFromTheStoreWhichARestMakesWholeAgain) {
    // A window at scale 2: its store, ready once the window shows.
    pool.prepare(Width, Height - 2);
    loop->advance(SurfacePool::PrepareDelaySeconds);
    ASSERT_TRUE(loop->runUntil([&] { return pool.idleBytes() > 0; }, std::chrono::seconds(10)));
    const std::size_t store = pool.idleBytes();
    ASSERT_GE(store, pool.restBytes());

    // Strips of the page, a panel with its shadow, the window: each cut from the store, clear,
    // and painted to its last pixel without touching another.
    std::vector<gfx::CairoSurface> taken;
    unsigned char* first = nullptr;
    for (auto [width, height] :
         {std::pair{1540, 312}, {1540, 884}, {760, 2072}, {Width, Height}, {1536, 208}}) {
        gfx::CairoSurface surface = pool.take(width, height);
        unsigned char* data = cairo_image_surface_get_data(surface);
        if (!first) first = data;
        EXPECT_GE(data, first) << width << "x" << height;
        EXPECT_LT(data, first + store) << width << "x" << height;
        EXPECT_TRUE(allClear(surface)) << width << "x" << height;
        gfx::CairoContext cr(surface);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_paint(cr);
        taken.push_back(std::move(surface));
    }
    auto range = [](cairo_surface_t* surface) {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        return std::pair{data, data + std::size_t(cairo_image_surface_get_stride(surface)) *
                                          std::size_t(cairo_image_surface_get_height(surface))};
    };
    for (std::size_t i = 0; i < taken.size(); ++i)
        for (std::size_t j = i + 1; j < taken.size(); ++j) {
            const auto [a, aEnd] = range(taken[i]);
            const auto [b, bEnd] = range(taken[j]);
            EXPECT_TRUE(aEnd <= b || bEnd <= a) << i << " and " << j << " overlap";
        }

    // Given back, the parts are one store again: a window's surface comes from its start.
    taken.clear();
    EXPECT_EQ(pool.idleBytes(), store);
    {
        gfx::CairoSurface whole = pool.take(Width, Height);
        EXPECT_EQ(cairo_image_surface_get_data(whole), first);
        // One kept past the motion (a panel's raster) holds part of the store through the rest:
        // the rest makes the store whole again beside it.
        gfx::CairoSurface kept = pool.take(760, 2072);
        whole = gfx::CairoSurface();
        loop->advance(2 * SurfacePool::IdleSeconds + 0.1);
        ASSERT_TRUE(
            loop->runUntil([&] { return pool.idleBytes() >= pool.restBytes(); }, std::chrono::seconds(10)));
        EXPECT_LE(pool.idleBytes(), SurfacePool::MaxIdleBytes);
    }
    // A trim gives back what is over its bound and keeps the rest of the pages.
    const std::size_t keep = pool.restBytes() / 3;
    pool.trim(keep);
    EXPECT_LE(pool.idleBytes(), keep);
    EXPECT_GT(pool.idleBytes() + platform::HugePageBytes, keep);
}

} // namespace
