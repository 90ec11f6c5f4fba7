/*
 * Builds the sponsor badge from a dictionary: a styled label across the top and an aspect-fit logo
 * below it. Taps are enabled only when the dictionary yields a URL value, and tapped passes them
 * on to sponsorTapped.
 */
#include "mainscreen/drawer/KRSponsorView.hpp"

#include "radio/images/UIImageViewCached.hpp"
#include "radio/onair/NSDictionaryKRElementImage.hpp"
#include "radio/ui/UILabelLabelWithStyle.hpp"
#include "ui/Screen.hpp"

KRSponsorView::KRSponsorView() {
    setBackgroundColor(ui::Color::clear());
}

void KRSponsorView::initFromDictionary(const platform::Value& sponsor) {
    // On a tablet the badge is 132 by 94 with a 40-point label, which leaves 54 for the logo; on a
    // phone it is 66 by 47 with 20, which leaves 27.
    double factor = ui::isTablet() ? 2 : 1;
    double width = BadgeSize.width * factor, height = BadgeSize.height * factor;
    double labelHeight = LabelHeight * factor;
    setFrame({0, 0, width, height});

    sponsorLabel_ = ui::make<ui::Label>(ui::Rect(0, 0, width, labelHeight));
    UILabelLabelWithStyle::setStyle(*sponsorLabel_, "SponsorTitle");
    sponsorLabel_->setText(sponsor["PreText"].stringOr());
    sponsorLabel_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(sponsorLabel_);

    sponsorImage_ = ui::make<ui::ImageView>(ui::Rect(0, labelHeight, width, height - labelHeight));
    sponsorImage_->setContentMode(ui::ContentMode::AspectFit);
    if (auto image = NSDictionaryKRElementImage::imageFromImagesKey(sponsor))
        UIImageViewCached::setImageWithUrl(sponsorImage_, image->fullSizeUrl);
    addSubview(sponsorImage_);

    sponsorUrl_ = NSDictionaryKRElementImage::socialMediaWithType(sponsor, "URL")["Value"].stringOr();
    if (!sponsorUrl_.empty()) {
        // The recognizer holds the view weakly, since the view keeps its recognizers and a strong
        // capture would keep it alive.
        std::weak_ptr<KRSponsorView> weak = std::static_pointer_cast<KRSponsorView>(sharedPtr());
        addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
            if (auto self = weak.lock()) self->tapped(r);
        }));
        setUserInteractionEnabled(true);
    } else {
        setUserInteractionEnabled(false);
    }
}

void KRSponsorView::tapped(ui::GestureRecognizer& recognizer) {
    // Only an ended tap fires, and nothing happens while sponsorTapped is unset.
    if (recognizer.state() == ui::GestureState::Ended && sponsorTapped) sponsorTapped();
}
