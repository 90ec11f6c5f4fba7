/*
 * Builds a white page with the tab's title centred in a band near its top, and answers every
 * prepareForContext by reporting the frame's width and the fixed PanelHeight, ignoring the
 * element.
 */
#include "toolbar/KRToolbarPlaceholderPanel.hpp"

#include "radio/ui/UIFontKovra.hpp"

namespace {
constexpr int kTitleStyle = 26;
constexpr double kTitleTop = 24, kTitleHeight = 40;
} // namespace

KRToolbarPlaceholderPanel::KRToolbarPlaceholderPanel(const ui::Rect& frame, const std::string& title)
    : View(frame) {
    setBackgroundColor(ui::Color::white(1.0, 0.95));
    label_ = ui::make<ui::Label>(ui::Rect(0, kTitleTop, frame.width(), kTitleHeight));
    label_->setFont(UIFontKovra::fontForElement(kTitleStyle));
    label_->setTextAlignment(ui::TextAlignment::Center);
    label_->setText(title);
    addSubview(label_);
}

void KRToolbarPlaceholderPanel::prepareForContext(const std::shared_ptr<KRInfoPanelContext>&) {
    // Nothing is reported before setSizeUpdated has run.
    if (sizeUpdated_) sizeUpdated_(frame().width(), PanelHeight);
}
