/*
 * Changes colour saturation by rewriting a copy's pixels in place, moving each channel toward or
 * away from the pixel's luma; blurring reuses this at saturation 0 and then applies a Gaussian
 * blur.
 */
#include "radio/ui/UIImageSaturation.hpp"

#include "gfx/Cairo.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double BlurRadius = 3;

struct Pixels {
    int width, height, stride;
    unsigned char* data;
    explicit Pixels(const ui::Image& image)
        : width(image.pixelWidth())
        , height(image.pixelHeight())
        , stride(cairo_image_surface_get_stride(image.surface()))
        , data(cairo_image_surface_get_data(image.surface())) {}
    // Rows are found by the surface stride in bytes, which can be more than four bytes times the
    // width.
    std::uint32_t* row(int y) const { return reinterpret_cast<std::uint32_t*>(data + y * stride); }
};

ui::ImagePtr copyOf(const ui::Image& image) {
    ui::ImagePtr out = ui::Image::create(image.pixelWidth(), image.pixelHeight(), image.scale());
    if (!out) return nullptr;
    gfx::CairoContext cr(out->surface());
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_paint(cr);
    cairo_surface_flush(out->surface());
    return out;
}

} // namespace

ui::ImagePtr UIImageSaturation::imageDesaturated(const ui::Image& image, double saturation) {
    ui::ImagePtr out = copyOf(image);
    if (!out) return nullptr;
    Pixels p(*out);
    for (int y = 0; y < p.height; ++y) {
        std::uint32_t* row = p.row(y);
        for (int x = 0; x < p.width; ++x) {
            std::uint32_t v = row[x];
            // Example at saturation 0: red 200, green 100, blue 0 gives a luma of 114.04, so all
            // three channels become 114.
            double a = v >> 24, r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
            double luma = 0.2125 * r + 0.7154 * g + 0.0721 * b;
            auto channel = [&](double c) {
                return static_cast<std::uint32_t>(
                    std::lround(std::clamp(luma + saturation * (c - luma), 0.0, a)));
            };
            row[x] = static_cast<std::uint32_t>(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
    // Marked dirty because the pixels were written directly, outside cairo's drawing calls.
    cairo_surface_mark_dirty(out->surface());
    return out;
}

ui::ImagePtr UIImageSaturation::imageBlurred(const ui::Image& image) {
    ui::ImagePtr grey = imageDesaturated(image, 0);
    return grey ? grey->blurred(BlurRadius, 3, true) : nullptr;
}
