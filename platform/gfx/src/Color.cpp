/*
 * Turns Color's double components into clamped values, 8-bit ARGB words and "#RRGGBBAA" text,
 * limiting each component to 0..1 first and taking NaN as 0.
 */
#include "gfx/Color.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gfx {

namespace {
double clamp01(double v) {
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}
std::uint32_t byte(double v) {
    // Rounds to the nearest byte, so 0.5 becomes lround(127.5) = 128.
    return static_cast<std::uint32_t>(std::lround(clamp01(v) * 255));
}
} // namespace

Color Color::clamped() const {
    return {clamp01(red), clamp01(green), clamp01(blue), clamp01(alpha)};
}

bool Color::near(const Color& o, double tolerance) const {
    return std::fabs(red - o.red) <= tolerance && std::fabs(green - o.green) <= tolerance &&
           std::fabs(blue - o.blue) <= tolerance && std::fabs(alpha - o.alpha) <= tolerance;
}

std::uint32_t Color::argb32() const {
    // Alpha goes in the top byte, then red, green and blue; the channels are straight, not
    // premultiplied.
    return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

std::string Color::description() const {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", byte(red), byte(green), byte(blue), byte(alpha));
    return text;
}

} // namespace gfx
