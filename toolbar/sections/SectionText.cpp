/*
 * Adds word-wrapped labels with no line limit, each sized to its measured text, and returns where
 * the next block starts, so a kind stacks blocks by passing each result on as the next y.
 */
#include "toolbar/sections/SectionText.hpp"

#include "radio/ui/KRInAppBrowser.hpp"
#include "ui/Label.hpp"
#include "ui/LinkLabel.hpp"

#include <algorithm>

namespace sections {

namespace {
// Tall enough for any text a section shows; the label's own height is what the text needs.
constexpr double UnlimitedHeight = 10000;
} // namespace

double addText(ui::View& parent, const std::optional<std::string>& text, const ui::Font& font, ui::Point at,
               double width, ui::TextAlignment alignment, double gap) {
    // The measured text height, capped at UnlimitedHeight: text measuring 42 high at y 10 with gap
    // 6 returns 58.
    const double height = text ? std::min(ui::measureText(*text, font, width).height, UnlimitedHeight) : 0.0;
    auto label = ui::make<ui::Label>(ui::Rect(at.x, at.y, width, height));
    label->setFont(font);
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    label->setTextAlignment(alignment);
    // A missing text leaves an empty, 0-high label in place.
    label->setText(text.value_or(""));
    parent.addSubview(label);
    return at.y + height + gap;
}

double addJustifiedText(ui::View& parent, const std::optional<std::string>& text, const ui::Font& font,
                        const ui::Rect& rect) {
    const std::string shown = text.value_or("");
    // The rectangle's height caps the label, so longer text is cut off: at y 100 in a 50-high
    // rectangle, text measuring 80 high returns 150.
    const double height = std::min(ui::measureText(shown, font, rect.width()).height, rect.height());
    auto label = ui::make<ui::LinkLabel>(ui::Rect(rect.x(), rect.y(), rect.width(), height));
    label->setFont(font);
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    label->setTextAlignment(ui::TextAlignment::Justified);
    label->setText(shown);
    // Tapped links open in the in-app browser.
    label->setLinkHandler([](const std::string& url) { KRInAppBrowser::openURL(url); });
    parent.addSubview(label);
    return rect.y() + height;
}

} // namespace sections
