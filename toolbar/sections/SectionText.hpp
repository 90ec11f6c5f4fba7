#pragma once
// Text blocks that the section kinds stack: a multi-line label measured to its text, and a justified
// label that shows web addresses and dialable numbers as links. Both add the label to the parent and
// return the y below it.

#include "ui/Font.hpp"
#include "ui/Geometry.hpp"
#include "ui/TextLayout.hpp"
#include "ui/View.hpp"

#include <optional>
#include <string>

namespace sections {

// Measures the text within the width (a missing text measures 0 high, and the label is still added,
// so what follows keeps its gap) and returns y + height + gap.
double addText(ui::View& parent, const std::optional<std::string>& text, const ui::Font& font, ui::Point at,
               double width, ui::TextAlignment alignment, double gap);

// Justified, word-wrapped text measured within the rectangle's size, at its origin; links open through
// the link opener. Returns y + height with no gap.
double addJustifiedText(ui::View& parent, const std::optional<std::string>& text, const ui::Font& font,
                        const ui::Rect& rect);

} // namespace sections
