/*
 * Measures text: as one unbounded line for its size, or by stepping a font's size down one whole
 * size at a time until the wrapped text fits a box.
 */
#include "radio/ui/NSStringFontSize.hpp"

#include "ui/TextLayout.hpp"

#include <cmath>

ui::Size NSStringFontSize::textSizeWithFont(std::string_view text, const ui::Font& font) {
    return ui::TextLayout(text, font, ui::UnboundedWidth, 1, ui::LineBreakMode::Clip).size();
}

double NSStringFontSize::fontSizeWithFont(std::string_view text, const ui::Font& font, ui::Size box) {
    if (ui::measureText(text, font, box.width).height <= box.height) return font.size();
    // Example: a 14.5 font that overflows tries 14, 13 and so on down to 2, then returns 1 without
    // measuring.
    for (double size = std::ceil(font.size()) - 1; size > 1; size -= 1)
        if (ui::measureText(text, font.withSize(size), box.width).height <= box.height) return size;
    return 1;
}
