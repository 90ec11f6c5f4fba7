/*
 * Lays out one sponsor line: a lead-in label, the sponsor's name and a right-aligned logo. Both
 * texts shrink together so they end before the logo's place. While the logo is still loading, that
 * place is reserved from the declared full-size dimensions, and the logo is drawn only once
 * loaded. Arrival goes through pictures(), whose rebuild runs this again with the real logo.
 */
#include "toolbar/sections/KRSponsorLine.hpp"

#include "radio/onair/NSDictionaryKRElementImage.hpp"
#include "radio/ui/NSStringFontSize.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/KRToolbarInfoSection.hpp"
#include "toolbar/sections/SectionDocument.hpp"
#include "toolbar/sections/SectionMeasures.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"
#include "ui/TextLayout.hpp"

#include <algorithm>
#include <cmath>

namespace {
constexpr int PreTextStyle = 11;
constexpr int MainTextStyle = 13;
// Room between the sponsor's name and its logo, and between the lead-in and the name.
constexpr double TextToLogoGap = 4, TextGap = 4;
} // namespace

using sections::byDevice;

ui::Rect KRSponsorLine::logoFrame(ui::Size image, double y) {
    // The logo has a fixed height (LogoHeight, doubled on tablets), and its width follows its
    // shape. For example, a 200x100 logo at height 20 is 40 wide.
    const double height = byDevice(LogoHeight, 2 * LogoHeight);
    // A zero height gives zero width rather than dividing by zero.
    const double width = image.height > 0 ? height * image.width / image.height : 0;
    // The logo's right edge sits one margin in from the device's right edge.
    const double right = byDevice(320, 768) - KRToolbarInfoSection::sideMargin();
    return {right - width, y, width, height};
}

void KRSponsorLine::addToSection(ui::View& section, const platform::Value& sponsor, double y,
                                 const KRSponsorLineStyle& style, KRSectionPictures& pictures) {
    const double m = KRToolbarInfoSection::sideMargin();
    const double w = byDevice(320, 768);
    const double d = w - 2 * m;
    const double h1 = byDevice(style.labelHeight, 2 * style.labelHeight);
    const ui::Font preFont = UIFontKovra::fontForElement(PreTextStyle);
    const std::string preText = sections::textOf(sponsor, "PreText").value_or("");

    // The texts end before the logo's place, whether or not the logo has arrived yet: a long
    // lead-in is cut short rather than covered by the logo.
    auto image = NSDictionaryKRElementImage::imageFromImagesKey(sponsor);
    const bool hasLogo = image && !image->fullSizeUrl.empty();
    // state() starts the logo load; only a Loaded logo is drawn.
    const bool loaded = hasLogo && pictures.state(image->fullSizeUrl) == KRSectionPictures::State::Loaded;
    const ui::ImagePtr logo = loaded ? pictures.image(image->fullSizeUrl) : nullptr;
    // The reserved size is the loaded picture's size, else the declared full size, else zero. A
    // zero size reserves no room.
    const ui::Size logoSize = logo      ? logo->size()
                              : hasLogo ? ui::Size(image->fullSizeSize.width, image->fullSizeSize.height)
                                        : ui::Size();
    double textEnd = w - 2 * m;
    // The texts stop TextToLogoGap before the logo's left edge.
    if (logoSize.height > 0) textEnd = std::min(textEnd, logoFrame(logoSize, y).x() - TextToLogoGap);

    // The lead-in and the name are set smaller, both alike, until they fit beside the logo: cut,
    // the name would be lost (and covered, the logo would hide it).
    ui::Font mainFont = UIFontKovra::fontForElement(MainTextStyle);
    const std::string mainText = sections::textOf(sponsor, "MainText").value_or("");
    // This is the width both texts share after the gap between them, never negative.
    const double room = std::max(0.0, textEnd - m - TextGap);
    // The lead-in's natural width is capped at the content width. The name is measured on one
    // line.
    const double preNatural = std::min(ui::measureText(preText, preFont, d).width, d);
    const double mainNatural = ui::singleLineWidth(mainText, mainFont);
    ui::Font shownPreFont = preFont;
    // Both fonts are scaled by one factor, and the second test avoids dividing by zero. For
    // example, room 200 with natural widths 150 + 100 gives a scale of 0.8.
    if (preNatural + mainNatural > room && preNatural + mainNatural > 0) {
        const double scale = room / (preNatural + mainNatural);
        shownPreFont = preFont.withSize(preFont.size() * scale);
        mainFont = mainFont.withSize(mainFont.size() * scale);
    }
    const double preWidth =
        std::min(std::ceil(ui::measureText(preText, shownPreFont, d).width), std::max(0.0, textEnd - m));
    auto pre = ui::make<ui::Label>(ui::Rect(m, y, preWidth, h1));
    pre->setFont(shownPreFont);
    pre->setText(preText);
    section.addSubview(pre);
    const double mainX = m + preWidth + TextGap;
    // The name runs from after the lead-in and gap to textEnd, with a width never below zero.
    auto main = ui::make<ui::Label>(ui::Rect(mainX, y, std::max(0.0, textEnd - mainX), h1));
    main->setFont(mainFont);
    main->setText(mainText);
    section.addSubview(main);

    // Without a loaded logo the room stays empty.
    if (!logo) return;
    const ui::Rect frame = logoFrame(logo->size(), y);
    auto view = ui::make<ui::ImageView>(frame);
    // The logo is resized to its frame, and the style's clipsImage decides whether overflow is
    // clipped.
    view->setImage(logo->resized(frame.size, ui::ResizeMode::AspectFill));
    view->setContentMode(ui::ContentMode::AspectFill);
    view->setClipsToBounds(style.clipsImage);
    section.addSubview(view);
}
