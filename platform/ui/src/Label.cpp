#include "ui/Label.hpp"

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
}

Size Label::sizeThatFits(Size size) const {
    double width = size.width > 0 ? size.width : UnboundedWidth;
    if (numberOfLines_ == 1) width = UnboundedWidth;
    Size measured = TextLayout(text_, font_, width, numberOfLines_, lineBreak_).size();
    if (size.width > 0) measured.width = std::min(measured.width, size.width);
    return measured;
}

Rect Label::textRect() const {
    Rect b = bounds();
    Size text = TextLayout(text_, font_, b.width(), numberOfLines_, lineBreak_, alignment_).size();
    double height = std::min(text.height, b.height());
    return {b.x(), b.y() + (b.height() - height) / 2, b.width(), height};
}

void Label::draw(cairo_t* cr) const {
    if (text_.empty()) return;
    Rect b = bounds();
    TextLayout layout(text_, font_, b.width(), numberOfLines_, lineBreak_, alignment_);
    Size text = layout.size();
    // Lines that do not fit the height are left out rather than drawn outside the label.
    double y = b.y() + (b.height() - std::min(text.height, b.height())) / 2;
    cairo_save(cr);
    // Text never draws outside the label (a clipped single line, lines beyond the height).
    cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
    cairo_clip(cr);
    if (text.height > b.height()) y = b.y();
    if (!shadowColor_.isClear())
        layout.draw(cr, {b.x() + shadowOffset_.width, y + shadowOffset_.height}, shadowColor_);
    Color color = highlighted_ && !highlightedTextColor_.isClear() ? highlightedTextColor_ : textColor_;
    layout.draw(cr, {b.x(), y}, color);
    cairo_restore(cr);
}

void Label::describe(std::string& out) const {
    out += " text=\"" + text_ + "\"";
    out += " font=\"" + font_.description() + "\"";
    out += " color=" + textColor_.description();
}

} // namespace ui
