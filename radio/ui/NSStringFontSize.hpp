#pragma once
// Text measurement for strings.

#include "ui/Font.hpp"
#include "ui/Geometry.hpp"

#include <string_view>

class NSStringFontSize {
public:
    // The size of the text drawn on one line in the font.
    static ui::Size textSizeWithFont(std::string_view text, const ui::Font& font);
    // The largest font size, at most the font's own and at least 1, at which the text wrapped in the
    // width fits the height.
    static double fontSizeWithFont(std::string_view text, const ui::Font& font, ui::Size constrainedToSize);
};
