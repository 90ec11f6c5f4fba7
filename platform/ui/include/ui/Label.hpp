#pragma once
// A view that shows text in one font and colour, vertically centred in its bounds.

#include "ui/Font.hpp"
#include "ui/TextLayout.hpp"
#include "ui/View.hpp"

#include <functional>

namespace ui {

class Label : public View {
public:
    explicit Label(const Rect& frame = {});
    std::string className() const override { return "Label"; }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& color) {
        textColor_ = color;
        setNeedsDisplay();
    }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) {
        alignment_ = alignment;
        setNeedsDisplay();
    }
    // 0: as many lines as the text needs.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines) {
        numberOfLines_ = lines < 0 ? 0 : lines;
        setNeedsDisplay();
    }
    LineBreakMode lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(LineBreakMode mode) {
        lineBreak_ = mode;
        setNeedsDisplay();
    }
    // Line height as a multiple of the font's (0: the font's own).
    double lineHeightMultiple() const { return lineHeightMultiple_; }
    void setLineHeightMultiple(double multiple) {
        lineHeightMultiple_ = multiple;
        setNeedsDisplay();
    }
    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& color) {
        shadowColor_ = color;
        setNeedsDisplay();
    }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset) {
        shadowOffset_ = offset;
        setNeedsDisplay();
    }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) {
        highlighted_ = highlighted;
        setNeedsDisplay();
    }
    Color highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(const Color& color) {
        highlightedTextColor_ = color;
        setNeedsDisplay();
    }

    // The text's size within a width (the label's lines and break mode applied).
    Size sizeThatFits(Size size) const override;
    // Where the text is drawn in the bounds.
    Rect textRect() const;
    void draw(cairo_t* cr) const override;
    void describe(std::string& out) const override;

protected:
    // Draws through a layout the caller may adjust (link marks) before it is shown.
    void drawText(cairo_t* cr, const std::function<void(TextLayout&)>& adjust) const;
    // Where the layout's top left lies in the bounds.
    Point textOrigin(const TextLayout& layout) const;

private:
    std::string text_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    Color shadowColor_ = Color::clear();
    Size shadowOffset_{0, -1};
    Color highlightedTextColor_ = Color::clear();
    TextAlignment alignment_ = TextAlignment::Natural;
    LineBreakMode lineBreak_ = LineBreakMode::TruncateTail;
    int numberOfLines_ = 1;
    double lineHeightMultiple_ = 0;
    bool highlighted_ = false;
};

} // namespace ui
