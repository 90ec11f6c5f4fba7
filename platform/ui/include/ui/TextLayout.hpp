#pragma once
// Text set with Pango on fontconfig, configured one way for measuring and for drawing so that a label
// measured at a size draws within it. Resolution is 72 per inch, so one Pango point is one view point;
// hinting is off so that measurements do not depend on the output.

#include "ui/Color.hpp"
#include "ui/Font.hpp"
#include "ui/Geometry.hpp"

#include <cairo.h>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _PangoLayout PangoLayout;

namespace ui {

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

inline constexpr double UnboundedWidth = 0; // a width of 0 or less does not wrap

class TextLayout {
public:
    // Texts come from documents (an About text, a biography, a post): what a layout sets is bounded,
    // and the rest of a longer text is left out behind an ellipsis. 32 KiB is pages of text, far more
    // than any of those panels shows.
    static constexpr std::size_t MaxTextBytes = 32 * 1024;

    // numberOfLines 0: as many as the text needs.
    TextLayout(std::string_view text, const Font& font, double width = UnboundedWidth, int numberOfLines = 0,
               LineBreakMode lineBreak = LineBreakMode::WordWrap,
               TextAlignment alignment = TextAlignment::Left);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Places each line's baseline this many line heights below the one before (0: the font's own
    // spacing); 0.8 sets two lines closer together.
    void setLineHeightMultiple(double multiple);
    // Byte offsets below are those of the text as given.
    // Underlines byte ranges [first, second) of the text and draws them in a colour of their own.
    void markRanges(const std::vector<std::pair<size_t, size_t>>& ranges, const Color& color);
    // The byte offset of the character at a point (relative to the layout's top left), if any.
    std::optional<size_t> indexAt(Point point) const;
    // Size of the set text, limited to numberOfLines, rounded up to whole points.
    Size size() const;
    int lineCount() const; // lines shown (after the numberOfLines limit)
    // Draws the text with its top-left at origin, clipped to the lines shown.
    void draw(cairo_t* cr, Point origin, const Color& color) const;
    PangoLayout* pango() const { return layout_; }
    // The offset in the given text of an offset in the text Pango sets, and back.
    std::size_t givenOffset(std::size_t setOffset) const;
    std::size_t setOffset(std::size_t givenOffset) const;

private:
    double shownHeight() const;
    PangoLayout* layout_;
    int numberOfLines_;
    // Offsets in the given text before which a break opportunity was inserted.
    std::vector<std::size_t> breaks_;
};

// Size of a text wrapped into a width (UnboundedWidth: one line per paragraph).
Size measureText(std::string_view text, const Font& font, double width = UnboundedWidth,
                 int numberOfLines = 0, LineBreakMode lineBreak = LineBreakMode::WordWrap);
// Width of the text set on one line without wrapping.
double singleLineWidth(std::string_view text, const Font& font);
// How many bytes from the start of the text fit into a box when wrapped at word boundaries: the
// length of the whole lines whose bottoms lie inside the box height. Always a character boundary.
std::size_t fittingLength(std::string_view text, const Font& font, Size box);

} // namespace ui
