#include "toolbar/sections/KRInfoPanelWikiSection.hpp"

#include "radio/ui/KRInAppBrowser.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/SectionMeasures.hpp"
#include "ui/ImageView.hpp"
#include "ui/LinkLabel.hpp"
#include "ui/TextLayout.hpp"

#include <algorithm>

using sections::byDevice;

namespace {
constexpr int BioStyle = 40;
// Fewer characters than this that fit are shown as they are: there is no word to cut.
constexpr size_t MinimumCutLength = 4;

size_t characterCount(std::string_view utf8) {
    // Every byte that does not continue a sequence starts a character.
    return static_cast<size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
} // namespace

double KRInfoPanelWikiSection::textX() {
    return byDevice(114, 228);
}

std::string KRInfoPanelWikiSection::cutBiography(const std::string& text, size_t fitting) {
    fitting = std::min(fitting, text.size());
    // Never inside a character: a count from elsewhere may land within a multi-byte sequence.
    while (fitting > 0 && fitting < text.size() && (static_cast<unsigned char>(text[fitting]) & 0xC0) == 0x80)
        --fitting;
    const std::string_view fits = std::string_view(text).substr(0, fitting);
    if (characterCount(fits) < MinimumCutLength) return text;
    const size_t blank = fits.rfind(' ');
    if (blank != std::string_view::npos) return text.substr(0, blank) + "...";
    if (fitting == text.size()) return text;
    return text.substr(0, fitting) + "...";
}

void KRInfoPanelWikiSection::createContent() {
    addTitle("Wikipedia", "metaWikipedia");
    setMoreLinkUrl(bioLink);
    const ui::Font font = UIFontKovra::fontForElement(BioStyle);
    const double m = sideMargin();
    const double t = topMagin();
    const double x = textX();
    const ui::Size box{contentSize().width - m - x, byDevice(117, 234)};
    const size_t fitting = ui::fittingLength(bioText, font, box);
    ui::Size measured = ui::measureText(std::string_view(bioText).substr(0, fitting), font, box.width);
    measured.height = std::min(measured.height, box.height);

    // The box's width, not the fitting lines' own: the cut text must wrap as it was measured.
    auto label = ui::make<ui::LinkLabel>(ui::Rect(x, t, box.width, measured.height));
    label->setFont(font);
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    label->setTextAlignment(ui::TextAlignment::Justified);
    label->setText(cutBiography(bioText, fitting));
    label->setLinkHandler([](const std::string& url) { KRInAppBrowser::openURL(url); });
    addSubview(label);

    if (imageUrl && !imageUrl->empty()) {
        auto picture = ui::make<ui::ImageView>(ui::Rect(m, t, x - 2 * m, measured.height));
        picture->setBorder(0.5, ui::Color::white(0.267, 1));
        picture->setContentMode(ui::ContentMode::AspectFill);
        picture->setClipsToBounds(true);
        addSubview(picture);
        imageLoads().load(picture, *imageUrl);
    }
    setContentHeight(t + measured.height + bottomMargin());
    addMoreIcon();
}
