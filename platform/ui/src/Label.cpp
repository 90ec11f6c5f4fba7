/*
 * Draws a block of text inside a view. Every measure or draw builds a fresh TextLayout from the
 * text, font, width, line count, line-break mode and line height multiple. sizeThatFits reports
 * the size the text needs, and textRect and textOrigin centre it vertically. drawText clips to the
 * bounds, then paints an optional shadow and the text in the normal or highlighted colour. The
 * text and font setters ask for a redraw.
 */
#include "ui/Label.hpp"

#include "gfx/CairoSave.hpp"

#include <algorithm>

namespace ui {

Label::Label(const Rect& frame)
    : View(frame) {
    setBackgroundColor(Color::clear());
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text) {
    text_ = std::move(text);
    setNeedsDisplay();
}

void Label::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay();
}

Size Label::sizeThatFits(Size size) const {
    double width = size.width > 0 ? size.width : UnboundedWidth;
    // A single line never wraps, so it is measured at unbounded width and only then narrowed to
    // the given width.
    if (numberOfLines_ == 1) width = UnboundedWidth;
    TextLayout layout(text_, font_, width, numberOfLines_, lineBreak_);
    layout.setLineHeightMultiple(lineHeightMultiple_);
    Size measured = layout.size();
    // With width 100 and text measuring 140, the reported width is 100.
    if (size.width > 0) measured.width = std::min(measured.width, size.width);
    return measured;
}

Rect Label::textRect() const {
    Rect b = bounds();
    TextLayout layout(text_, font_, b.width(), numberOfLines_, lineBreak_, alignment_);
    layout.setLineHeightMultiple(lineHeightMultiple_);
    Size text = layout.size();
    // The height is capped at the bounds: text 30 high in bounds 20 high gives a 20-high rect at
    // the top.
    double height = std::min(text.height, b.height());
    return {b.x(), b.y() + (b.height() - height) / 2, b.width(), height};
}

Point Label::textOrigin(const TextLayout& layout) const {
    Rect b = bounds();
    double height = layout.size().height;
    // Lines that do not fit the height start at the top and are cut at the bottom.
    double y = height > b.height() ? b.y() : b.y() + (b.height() - height) / 2;
    return {b.x(), y};
}

void Label::drawText(cairo_t* cr, const std::function<void(TextLayout&)>& adjust) const {
    if (text_.empty()) return;
    Rect b = bounds();
    TextLayout layout(text_, font_, b.width(), numberOfLines_, lineBreak_, alignment_);
    layout.setLineHeightMultiple(lineHeightMultiple_);
    // adjust can change the layout after the label's own settings are applied and before it is
    // placed and drawn.
    if (adjust) adjust(layout);
    Point origin = textOrigin(layout);
    gfx::CairoSave saved(cr);
    // Text never draws outside the label (a clipped single line, lines beyond the height).
    cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
    cairo_clip(cr);
    // The shadow is drawn first so the text sits on top of it.
    if (!shadowColor_.isClear())
        layout.draw(cr, {origin.x + shadowOffset_.width, origin.y + shadowOffset_.height}, shadowColor_);
    // The highlighted colour is used only while highlighted and only when that colour is not
    // clear.
    Color color = highlighted_ && !highlightedTextColor_.isClear() ? highlightedTextColor_ : textColor_;
    layout.draw(cr, origin, color);
}

void Label::draw(cairo_t* cr) const {
    drawText(cr, {});
}

void Label::describe(std::string& out) const {
    out += " text=\"" + text_ + "\"";
    out += " font=\"" + font_.description() + "\"";
    out += " color=" + textColor_.description();
}

} // namespace ui
