/*
 * Lays out an editorial item as up to two stacked pages, each chosen by its flag. Each add method
 * takes or returns the y below what it placed. createContent adds a 10-point bottom, so with
 * neither page shown the height is 15 + 10 = 25. Page 0 records linkUrl as a side effect, and the
 * sponsor's position depends on it. Page 1 sizes each picture from what pictures() has already
 * loaded, and gives a placeholder block to one still loading.
 */
#include "toolbar/sections/KRInfoPanelEditorialSection.hpp"

#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/KRLinkBar.hpp"
#include "toolbar/sections/KRSponsorLine.hpp"
#include "toolbar/sections/SectionDocument.hpp"
#include "toolbar/sections/SectionMeasures.hpp"
#include "toolbar/sections/SectionText.hpp"
#include "ui/ImageView.hpp"

using sections::byDevice;

namespace {
constexpr int TitleStyle = 21;
constexpr int LeadStyle = 22;
constexpr int BodyStyle = 23;
constexpr double PictureGap = 8;
} // namespace

void KRInfoPanelEditorialSection::createContent() {
    double y = showPage0 ? addPage0() : 15;
    if (showPage1) y = addPage1(y);
    setContentHeight(y + 10);
}

double KRInfoPanelEditorialSection::addPage0() {
    const double m = sideMargin();
    const double d = contentSize().width - 2 * m;
    // The gap between texts is 8 or 16, picked by byDevice.
    const double gap = byDevice(8, 16);
    double y =
        sections::addText(*this, sections::textOf(content, "Title"), UIFontKovra::fontForElement(TitleStyle),
                          {m, 15}, d, ui::TextAlignment::Left, gap);
    y = sections::addText(*this, sections::textOf(content, "LeadText"),
                          UIFontKovra::fontForElement(LeadStyle), {m, y}, d, ui::TextAlignment::Left, gap);
    const auto& links = content["SocialMediaList"];
    // Read before the bar is added, because whether there is a link decides where the sponsor line
    // goes.
    linkUrl = KRLinkBar::linkIn(links);
    const double afterBar = KRLinkBar::addToSection(*this, links, y);
    const auto& sponsor =
        context() ? sections::valueOf(context()->contentDict, "sponsor") : platform::Value::null();
    // Without a sponsor dictionary the page ends under the link bar.
    if (!sponsor.isDictionary()) return afterBar;
    // Without a bar the line moves up into the lead text's gap.
    const double lineY = linkUrl ? afterBar : y - byDevice(4, 8);
    KRSponsorLine::addToSection(*this, sponsor, lineY, {20, true}, pictures());
    // The sponsor line is given a fixed band of 24 or 48 points below lineY.
    return lineY + byDevice(24, 48);
}

double KRInfoPanelEditorialSection::addPage1(double y) {
    const double m = sideMargin();
    const double d = contentSize().width - 2 * m;
    y = sections::addText(*this, sections::textOf(content, "Text"), UIFontKovra::fontForElement(BodyStyle),
                          {m, y}, d, ui::TextAlignment::Left, byDevice(8, 16));
    const auto& images = content["Images"];
    if (!images.isArray()) return y;
    // Starts at index 1, so the first picture is never placed here.
    for (size_t i = 1; i < images.array().size(); ++i) {
        const std::string url = sections::textOf(images.at(i), "Url").value_or("");
        const auto state = pictures().state(url);
        // A picture that failed to load takes no room at all.
        if (state == KRSectionPictures::State::Failed) continue;
        auto view = ui::make<ui::ImageView>();
        view->setContentMode(ui::ContentMode::AspectFit);
        // A picture not yet loaded gets a placeholder block of the content width times
        // PlaceholderAspect.
        double height = d * KRSectionPictures::PlaceholderAspect;
        if (auto picture = pictures().image(url)) {
            const ui::Size size = picture->size();
            // The picture is scaled to the content width: 600 by 400 in a width of 300 becomes 200
            // high. A zero width gives a zero height rather than a division by zero.
            height = size.width > 0 ? size.height * d / size.width : 0;
            view->setImage(picture);
        } else {
            view->setBackgroundColor(ui::Color::white(0.93, 1));
        }
        view->setFrame(ui::Rect(m, y, d, height));
        addSubview(view);
        y += height + PictureGap;
    }
    return y;
}
