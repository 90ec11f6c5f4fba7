/*
 * Checks the gfx wrappers over cairo: CairoSurface and CairoContext each release exactly the
 * reference they hold, moves carry that reference without changing the count, and CairoSave
 * restores the context's state on every way out of its scope.
 */
#include "gfx/Cairo.hpp"

#include "gfx/CairoSave.hpp"

#include <gtest/gtest.h>

namespace {

TEST(CairoHandles, EachHandleDropsExactlyTheReferenceItHolds) {
    gfx::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4));
    cairo_surface_t* raw = surface;
    cairo_surface_reference(raw); // the test's own, to watch the count
    {
        gfx::CairoContext cr(surface); // the context takes references of its own
        const unsigned held = cairo_surface_get_reference_count(raw);
        gfx::CairoSurface moved(std::move(surface));
        EXPECT_FALSE(surface);
        // A move transfers the reference, so the count stays at what it was before.
        EXPECT_EQ(cairo_surface_get_reference_count(raw), held);
        gfx::CairoSurface assigned;
        assigned = std::move(moved);
        gfx::CairoSurface& same = assigned;
        // A self-move must neither release nor add a reference.
        assigned = std::move(same); // a self-move keeps it
        EXPECT_EQ(cairo_surface_get_reference_count(raw), held);
    }
    // After the context and every surface wrapper are gone, only the test's own reference remains.
    EXPECT_EQ(cairo_surface_get_reference_count(raw), 1u);
    cairo_surface_destroy(raw);
}

TEST(CairoSave, RestoresTransformAndSourceOnEveryWayOut) {
    gfx::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4));
    gfx::CairoContext cr(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    auto scaledAndBlue = [&](bool leaveEarly) {
        // Leaving early or normally must both restore the scale to 1 and the red source set
        // before.
        gfx::CairoSave saved(cr);
        cairo_scale(cr, 3, 3);
        if (leaveEarly) return;
        cairo_set_source_rgb(cr, 0, 0, 1);
    };
    for (bool early : {true, false}) {
        scaledAndBlue(early);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        EXPECT_EQ(m.xx, 1.0) << early;
        double r = 0, g = 0, b = 0, a = 0;
        cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a);
        EXPECT_EQ(r, 1.0) << early;
    }
}

} // namespace
