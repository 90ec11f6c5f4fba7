#pragma once
// Colours from six-hex-digit texts ("90005A", "#d4142b") and a few colour helpers.
// A text with fewer than six characters, or with anything but hexadecimal digits among its first
// six, gives no colour: such texts come from remote documents and must not become a made-up colour.

#include "ui/Color.hpp"

#include <optional>
#include <string_view>

class UIColorUIColor_WebColor {
public:
    // Upper-cases the text, then webColor(text, 1.0).
    static std::optional<ui::Color> webColor(std::string_view text);
    // The colour of the first six characters with the alpha.
    static std::optional<ui::Color> webColor(std::string_view text, double alpha);
    static std::optional<ui::Color> webColorAlpha50(std::string_view text);
    // Drops the first character (the number sign) and reads the rest; nothing for no text.
    static std::optional<ui::Color> googleWebColor(const std::optional<std::string_view>& text);
    // 16 x value(first) + value(second); nothing when either is not a hexadecimal digit.
    static std::optional<float> valueForHexdigits(char first, char second);

    static bool isLight(const ui::Color& color);
    // Per component bias x first + (1 - bias) x second, alpha 1.
    static ui::Color mixedColor(const ui::Color& first, const ui::Color& second, double bias);
};

using UIColorWebColor = UIColorUIColor_WebColor;
