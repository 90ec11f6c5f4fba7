/*
 * Lays out a host: a title, a portrait in a left column when the document gives an address, and
 * the name and description in the column beside it. portraitImageUrl also records the portrait's
 * size, which portraitHeight then uses to size the frame before imageLoads fills it. The link rows
 * start below whichever is lower, the text or the portrait.
 */
#include "toolbar/sections/KRInfoPanelHostInfoSection.hpp"

#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/SectionDocument.hpp"
#include "toolbar/sections/SectionMeasures.hpp"
#include "toolbar/sections/SectionText.hpp"
#include "ui/ImageView.hpp"

#include <algorithm>

using sections::byDevice;

namespace {
constexpr int NameStyle = 24;
constexpr int DescriptionStyle = 25;
constexpr double UnlimitedHeight = 10000;
constexpr double PortraitAspect = 3.0 / 2.0; // height over width of a 2:3 portrait
} // namespace

std::optional<std::string> KRInfoPanelHostInfoSection::portraitImageUrl() {
    const auto& images = content["Images"];
    // An empty or non-array "Images" gives no portrait, and hostImageSize keeps its previous
    // value.
    if (!images.isArray() || images.array().empty()) return std::nullopt;
    const platform::Value* chosen = &images.at(0);
    for (const auto& entry : images.array()) {
        if (sections::textOf(entry, "AspectRatio") == "2:3") {
            chosen = &entry;
            break;
        }
    }
    // Set even when the chosen entry turns out to have no address.
    hostImageSize = {static_cast<double>((*chosen)["Width"].integerOr(0)),
                     static_cast<double>((*chosen)["Height"].integerOr(0))};
    auto url = sections::textOf(*chosen, "Url");
    // An empty address counts as none, so no empty frame is placed.
    if (!url || url->empty()) return std::nullopt;
    return url;
}

double KRInfoPanelHostInfoSection::portraitHeight(double width) const {
    // With no usable size the portrait is drawn at 2:3: a width of 90 gives 135.
    if (hostImageSize.width <= 0 || hostImageSize.height <= 0) return width * PortraitAspect;
    // The document's shape at the column width: 400 by 600 at a width of 90 gives 135.
    return hostImageSize.height * width / hostImageSize.width;
}

void KRInfoPanelHostInfoSection::createContent() {
    addTitle("Programleder", "editorialHost");
    const double m = sideMargin();
    const double t = topMagin();
    const double w = contentSize().width;
    // The portrait column is e wide including the left margin: with e 100 and m 10, the portrait
    // spans 10 to 100 and the text starts at 110.
    const double e = byDevice(100, 200);
    double textX = m;
    double textWidth = w - 2 * m;
    double p = t;
    if (auto url = portraitImageUrl()) {
        const double width = e - m;
        const double height = portraitHeight(width);
        auto portrait = ui::make<ui::ImageView>(ui::Rect(m, t, width, height));
        portrait->setBorder(0.5, ui::Color::white(0.267, 1));
        portrait->setContentMode(ui::ContentMode::AspectFill);
        portrait->setClipsToBounds(true);
        addSubview(portrait);
        imageLoads().load(portrait, *url);
        textX = m + e;
        textWidth = w - 2 * m - e;
        p = t + height;
    }
    double y = sections::addJustifiedText(*this, sections::textOf(content, "Name"),
                                          UIFontKovra::fontForElement(NameStyle),
                                          ui::Rect(textX, t, textWidth, UnlimitedHeight));
    if (content.has("Description"))
        y = sections::addJustifiedText(*this, sections::textOf(content, "Description"),
                                       UIFontKovra::fontForElement(DescriptionStyle),
                                       ui::Rect(textX, y, textWidth, UnlimitedHeight));
    // std::max keeps the link rows below a portrait that is taller than the text.
    setContentHeight(addSocialMediaRows(std::max(y, p) + byDevice(12, 24)) + byDevice(10, 20));
}
