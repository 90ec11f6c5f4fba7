#pragma once
// An sRGB colour with straight (not premultiplied) alpha; components 0..1.

#include <cstdint>
#include <string>

namespace gfx {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    constexpr Color() = default;
    constexpr Color(double r, double g, double b, double a = 1.0)
        : red(r)
        , green(g)
        , blue(b)
        , alpha(a) {}

    static constexpr Color rgba(double r, double g, double b, double a = 1.0) { return {r, g, b, a}; }
    // 0..255 components.
    static constexpr Color rgba8(int r, int g, int b, int a = 255) {
        return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
    }
    static constexpr Color white(double level, double a = 1.0) { return {level, level, level, a}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color whiteColor() { return {1, 1, 1, 1}; }

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    // Components clamped to 0..1 (a colour read from outside data may stray).
    Color clamped() const;
    bool isClear() const { return alpha <= 0; }
    // Equal when every component is within tolerance.
    bool near(const Color& other, double tolerance = 1.0 / 255) const;
    // 0xAARRGGBB with straight alpha.
    std::uint32_t argb32() const;
    // "#RRGGBBAA", for dumps and test messages.
    std::string description() const;

    bool operator==(const Color&) const = default;
};

} // namespace gfx
