/*
 * Builds the banner ad's header strip. It is 320 points wide, and its height is 30 on phones or 60
 * on tablets. A centred black-on-white label with the ad's title fills it. A red close button lies
 * over its right 80 points, and that button runs the ad's close action.
 */
#include "mainscreen/classic/KRAdHeaderPresenter.hpp"

#include "radio/ui/UIButtonWithBlock.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "ui/Label.hpp"
#include "ui/Screen.hpp"

ui::ViewPtr KRAdHeaderPresenter::makeHeader(const KRAdManager::Header& ad) {
    const double height = ui::isTablet() ? HeaderHeightTablet : HeaderHeight;
    auto header = ui::make<ui::View>(ui::Rect(0, 0, 320, height));
    auto label = ui::make<ui::Label>(ui::Rect(0, 0, 320, height));
    label->setText(ad.title);
    label->setTextColor(ui::Color::black());
    label->setBackgroundColor(ui::Color::whiteColor());
    label->setFont(UIFontKovra::fontForElement(0));
    label->setTextAlignment(ui::TextAlignment::Center);
    header->addSubview(label);
    // The button spans x 240 to 320, over the label's right end, so the centred title can run
    // under it.
    auto close = ui::make<UIButtonWithBlock>(ui::Rect(240, 0, 80, height));
    close->setTitle(ad.closeTitle);
    close->setTitleColor(ui::Color::rgba(1, 0, 0));
    close->titleLabel().setFont(UIFontKovra::fontForElement(0));
    close->setActionBlock(ad.close);
    header->addSubview(close);
    return header;
}
