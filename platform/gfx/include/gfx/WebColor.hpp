#pragma once
// Colours from six-hex-digit texts ("90005A", "#d4142b") and a few colour helpers.
// A text with fewer than six characters, or with anything but hexadecimal digits among its first
// six, gives no colour: such texts come from remote documents and must not become a made-up colour.

#include "gfx/Color.hpp"

#include <optional>
#include <string_view>

namespace gfx {

class WebColor {
public:
    // Upper-cases the text, then webColor(text, 1.0).
    static std::optional<Color> webColor(std::string_view text);
    // The colour of the first six characters with the alpha.
    static std::optional<Color> webColor(std::string_view text, double alpha);
    static std::optional<Color> webColorAlpha50(std::string_view text);
    // Drops the first character (the number sign) and reads the rest; nothing for no text.
    static std::optional<Color> googleWebColor(const std::optional<std::string_view>& text);
    // 16 x value(first) + value(second); nothing when either is not a hexadecimal digit.
    static std::optional<float> valueForHexdigits(char first, char second);

    static bool isLight(const Color& color);
    // Per component bias x first + (1 - bias) x second, alpha 1.
    static Color mixedColor(const Color& first, const Color& second, double bias);
};

} // namespace gfx
