#include "radio/ui/UIImageSaturation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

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
    std::uint32_t* row(int y) const { return reinterpret_cast<std::uint32_t*>(data + y * stride); }
};

ui::ImagePtr copyOf(const ui::Image& image, int margin) {
    ui::ImagePtr out =
        ui::Image::create(image.pixelWidth() + 2 * margin, image.pixelHeight() + 2 * margin, image.scale());
    if (!out) return nullptr;
    cairo_t* cr = cairo_create(out->surface());
    cairo_set_source_surface(cr, image.surface(), margin, margin);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out->surface());
    return out;
}

// One box-blur pass along rows (horizontal) or columns; three passes approach a Gaussian.
void boxPass(Pixels& p, int radius, bool horizontal) {
    int length = horizontal ? p.width : p.height, lines = horizontal ? p.height : p.width;
    std::vector<std::uint32_t> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> std::uint32_t& { return horizontal ? p.row(l)[i] : p.row(i)[l]; };
        for (int i = 0; i < length; ++i)
            line[static_cast<size_t>(i)] = at(i);
        for (int i = 0; i < length; ++i) {
            double sum[4] = {0, 0, 0, 0};
            for (int k = -radius; k <= radius; ++k) {
                int j = std::clamp(i + k, 0, length - 1);
                std::uint32_t v = line[static_cast<size_t>(j)];
                for (int c = 0; c < 4; ++c)
                    sum[c] += (v >> (8 * c)) & 0xFF;
            }
            std::uint32_t out = 0;
            for (int c = 0; c < 4; ++c)
                out |= static_cast<std::uint32_t>(std::lround(sum[c] / (2 * radius + 1))) << (8 * c);
            at(i) = out;
        }
    }
}

} // namespace

ui::ImagePtr UIImageSaturation::imageDesaturated(const ui::Image& image, double saturation) {
    ui::ImagePtr out = copyOf(image, 0);
    if (!out) return nullptr;
    Pixels p(*out);
    for (int y = 0; y < p.height; ++y) {
        std::uint32_t* row = p.row(y);
        for (int x = 0; x < p.width; ++x) {
            std::uint32_t v = row[x];
            double a = v >> 24, r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
            double luma = 0.2125 * r + 0.7154 * g + 0.0721 * b;
            auto channel = [&](double c) {
                return static_cast<std::uint32_t>(
                    std::lround(std::clamp(luma + saturation * (c - luma), 0.0, a)));
            };
            row[x] = static_cast<std::uint32_t>(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
    cairo_surface_mark_dirty(out->surface());
    return out;
}

ui::ImagePtr UIImageSaturation::imageBlurred(const ui::Image& image) {
    ui::ImagePtr grey = imageDesaturated(image, 0);
    if (!grey) return nullptr;
    int radius = std::max(1, static_cast<int>(std::lround(BlurRadius * image.scale())));
    ui::ImagePtr out = copyOf(*grey, 3 * radius);
    if (!out) return nullptr;
    Pixels p(*out);
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(p, radius, true);
        boxPass(p, radius, false);
    }
    cairo_surface_mark_dirty(out->surface());
    return out;
}
