/*
 * Builds one toolbar tab. configureWithImageName lays out a centred icon and a bottom title from
 * the view's bounds at that moment. setSelected swaps between the grey and white image and between
 * the two title styles, and the tap recognizer calls onTap when a tap ends.
 */
#include "toolbar/KRToolbarButtonView.hpp"

#include "platform/Log.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/RecognizeTogether.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/Image.hpp"
#include "ui/Screen.hpp"

KRToolbarButtonView::KRToolbarButtonView(const ui::Rect& frame)
    : View(frame) {
    setUserInteractionEnabled(true);
    // The delegate is held in a member so that it lives as long as the button.
    tapDelegate_ = std::make_shared<RecognizeTogether>();
    tap_ = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& r) { tapped(r); });
    tap_->setDelegate(tapDelegate_);
    // The tap leaves the touches to the views below (the bar's pan, the container).
    tap_->setCancelsTouchesInView(false);
    addGestureRecognizer(tap_);
}

void KRToolbarButtonView::configureWithImageName(const std::string& imageName, const std::string& title) {
    const bool tablet = ui::isTablet();
    greyImage_ = ui::Image::named(imageName + (tablet ? "Greyipad" : "Grey"));
    whiteImage_ = ui::Image::named(imageName + (tablet ? "Whiteipad" : "White"));
    const double w = bounds().width(), h = bounds().height();
    // Tablets double IconTop and TitleHeight: a 30-point icon in an 80-point-wide tab sits at x
    // 25, y 16 on a phone and y 32 on a tablet.
    const double scale = tablet ? 2 : 1;
    ui::Size icon = greyImage_ ? greyImage_->size() : ui::Size{};
    iconImageView_ =
        ui::make<ui::ImageView>(ui::Rect((w - icon.width) / 2, IconTop * scale, icon.width, icon.height));
    iconImageView_->setImage(greyImage_);
    addSubview(iconImageView_);
    titleLabel_ = ui::make<ui::Label>(ui::Rect(0, h - TitleHeight * scale, w, TitleHeight * scale));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setText(title);
    addSubview(titleLabel_);
    setSelected(false);
}

// Also works before configureWithImageName, when it only stores the flag.
void KRToolbarButtonView::setSelected(bool selected) {
    selected_ = selected;
    if (iconImageView_) iconImageView_->setImage(selected ? whiteImage_ : greyImage_);
    if (!titleLabel_) return;
    titleLabel_->setFont(UIFontKovra::fontForElement(selected ? SelectedStyle : UnselectedStyle));
    titleLabel_->setTextColor(selected ? ui::Color::whiteColor() : ui::Color::white(UnselectedWhite));
}

void KRToolbarButtonView::tapped(ui::GestureRecognizer& recognizer) {
    platform::log("Gesture tapped");
    // Every state change is logged; only the Ended state runs onTap.
    if (recognizer.state() == ui::GestureState::Ended && onTap_) onTap_();
}

void KRToolbarButtonView::touchesBegan(const ui::Touch&) {
    platform::log("Touch began");
}
