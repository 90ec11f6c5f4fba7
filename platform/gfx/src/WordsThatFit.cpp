/*
 * Shortens each space-separated word that is wider than the width, ending it with an ellipsis, and
 * keeps every space where it was. The line as a whole is never measured.
 */
#include "gfx/WordsThatFit.hpp"

#include <algorithm>

namespace gfx {

namespace {
constexpr std::string_view Ellipsis = "\u2026";
}

// Needs a non-empty word. It may end wider than width when only the first character and the
// ellipsis remain.
std::string cutToWidth(std::string_view word, double width, const LineWidth& measure) {
    size_t end = word.size();
    std::string cut;
    do {
        // Steps back one UTF-8 code point per round by skipping 10xxxxxx continuation bytes. For
        // example, "abcdef" tries "abcde…", then "abcd…", then "abc…".
        do
            --end;
        while (end > 0 && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80);
        cut = std::string(word.substr(0, end)) + std::string(Ellipsis);
    } while (end > 1 && measure(cut) > width);
    return cut;
}

std::string withWordsThatFit(std::string_view text, double width, const LineWidth& measure) {
    std::string out;
    size_t from = 0;
    while (from <= text.size()) {
        // Clamping npos to the size makes the last word run to the end. A doubled or trailing
        // space yields an empty word, which is kept unmeasured.
        const size_t space = std::min(text.find(' ', from), text.size());
        const std::string_view word = text.substr(from, space - from);
        if (word.empty() || measure(word) <= width)
            out += word;
        else
            out += cutToWidth(word, width, measure);
        if (space == text.size()) break;
        out += ' ';
        from = space + 1;
    }
    return out;
}

} // namespace gfx
