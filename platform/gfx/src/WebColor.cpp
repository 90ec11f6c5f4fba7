/*
 * Parses colour texts of six hex digits into Color values with components from 0 to 1, tests a
 * colour's brightness and mixes two colours. The one-argument parsers uppercase ASCII letters,
 * then pass a fixed alpha to the two-argument parser, which reads the digits.
 */
#include "gfx/WebColor.hpp"

#include "platform/Log.hpp"

#include <string>

namespace {

std::optional<int> hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

} // namespace

namespace gfx {

// Two digits make one byte, so "1A" gives 16 * 1 + 10 = 26. Any character that is not a hex digit
// gives nothing.
std::optional<float> WebColor::valueForHexdigits(char first, char second) {
    auto high = hexValue(first), low = hexValue(second);
    if (!high || !low) return std::nullopt;
    return static_cast<float>(16 * *high + *low);
}

std::optional<Color> WebColor::webColor(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return webColor(upper, 1.0);
}

std::optional<Color> WebColor::webColor(std::string_view text, double alpha) {
    std::optional<float> parts[3];
    if (text.size() >= 6)
        for (size_t i = 0; i < 3; ++i)
            parts[i] = valueForHexdigits(text[2 * i], text[2 * i + 1]);
    if (!parts[0] || !parts[1] || !parts[2]) {
        platform::logf("WebColor: \"%.*s\" is not a six-digit colour",
                       static_cast<int>(std::min<size_t>(text.size(), 16)), text.data());
        return std::nullopt;
    }
    return Color(*parts[0] / 255.0, *parts[1] / 255.0, *parts[2] / 255.0, alpha);
}

std::optional<Color> WebColor::webColorAlpha50(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return webColor(upper, 0.5);
}

// Drops the first character, such as a leading '#'. A text of one character leaves nothing, which
// the parser logs and refuses.
std::optional<Color> WebColor::googleWebColor(const std::optional<std::string_view>& text) {
    if (!text || text->empty()) return std::nullopt;
    return webColor(text->substr(1));
}

bool WebColor::isLight(const Color& c) {
    // White sums to 1.0 and counts as light; pure green sums to 0.7152 and does not.
    return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue > 0.85;
}

Color WebColor::mixedColor(const Color& first, const Color& second, double bias) {
    // A bias of 1 gives first and 0 gives second; 0.25 mixes red 1 with red 0 into 0.25. Alpha is
    // always 1.
    auto mix = [bias](double a, double b) { return bias * a + (1 - bias) * b; };
    return {mix(first.red, second.red), mix(first.green, second.green), mix(first.blue, second.blue), 1.0};
}

} // namespace gfx
