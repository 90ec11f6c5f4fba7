/*
 * Finds the last "IncludeURL" entry in an element's social-media list. It either returns its
 * address (linkIn) or adds a full-width dark bar with the entry's title and an arrow, which opens
 * that address on tap (addToSection). Both calls find the entry through lastIncludeUrl.
 */
#include "toolbar/sections/KRLinkBar.hpp"

#include "radio/ui/KRInAppBrowser.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/KRToolbarInfoSection.hpp"
#include "toolbar/sections/SectionDocument.hpp"
#include "toolbar/sections/SectionMeasures.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

using sections::byDevice;

namespace {
constexpr int TitleStyle = 14;

// The last entry of type "IncludeURL", null when none.
const platform::Value& lastIncludeUrl(const platform::Value& list) {
    // The search starts at null and each later match replaces it, so the last matching entry wins.
    // A list that is not an array gives null.
    const platform::Value* found = &platform::Value::null();
    if (!list.isArray()) return *found;
    for (const auto& entry : list.array())
        if (sections::textOf(entry, "Type") == "IncludeURL") found = &entry;
    return *found;
}
} // namespace

std::optional<std::string> KRLinkBar::linkIn(const platform::Value& socialMediaList) {
    const auto& entry = lastIncludeUrl(socialMediaList);
    if (entry.isNull()) return std::nullopt;
    // An entry without "Value" gives an empty string, not nullopt, so a missing entry and an empty
    // address stay distinct.
    return sections::textOf(entry, "Value").value_or("");
}

double KRLinkBar::addToSection(ui::View& section, const platform::Value& socialMediaList, double y) {
    const auto& entry = lastIncludeUrl(socialMediaList);
    if (entry.isNull()) return y;
    const double m = KRToolbarInfoSection::sideMargin();
    // The bar spans the full device width from x = 0. Only the title and arrow keep the side
    // margin.
    const double w = byDevice(320, 768);
    // The bar is 60 points high on phones and 120 on tablets.
    const double h = byDevice(Height, 2 * Height);
    auto bar = ui::make<ui::View>(ui::Rect(0, y, w, h));
    bar->setBackgroundColor(ui::Color::white(0.2, 1));
    auto title = ui::make<ui::Label>(ui::Rect(m, 0, w - 2 * m, h));
    title->setFont(UIFontKovra::fontForElement(TitleStyle));
    title->setTextColor(ui::Color::white(1, 1));
    title->setText(sections::textOf(entry, "Title").value_or(""));
    bar->addSubview(title);
    const ui::ImagePtr arrow = ui::Image::named("EventBTN_arrow");
    const ui::Size arrowSize = sections::sizeOf(arrow);
    auto arrowView = ui::make<ui::ImageView>(
        ui::Rect(w - m - arrowSize.width, (h - arrowSize.height) / 2, arrowSize.width, arrowSize.height));
    arrowView->setImage(arrow);
    bar->addSubview(arrowView);
    const std::string url = sections::textOf(entry, "Value").value_or("");
    // The address is copied into the recognizer, and only a tap that has ended opens it.
    bar->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([url](ui::GestureRecognizer& tap) {
        if (tap.state() == ui::GestureState::Ended) KRInAppBrowser::openURL(url);
    }));
    section.addSubview(bar);
    // The returned y is just below the bar, for the next part of the section.
    return y + h;
}
