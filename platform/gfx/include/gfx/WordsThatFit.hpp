#pragma once
// Text that a layout wrapping between words sets without breaking inside a word: every word wider
// than a line is cut to its longest start that fits with an ellipsis after it. The caller measures,
// in its own font, the width of one line of text.

#include <functional>
#include <string>
#include <string_view>

namespace gfx {

using LineWidth = std::function<double(std::string_view)>;

// The longest start of word that fits width with an ellipsis after it (at least one character).
std::string cutToWidth(std::string_view word, double width, const LineWidth& measure);
// text with each word wider than width so cut; words are separated by single spaces.
std::string withWordsThatFit(std::string_view text, double width, const LineWidth& measure);

} // namespace gfx
