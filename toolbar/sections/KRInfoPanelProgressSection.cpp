#include "toolbar/sections/KRInfoPanelProgressSection.hpp"

#include "ui/ActivityIndicator.hpp"
#include "ui/Screen.hpp"

void KRInfoPanelProgressSection::createContent() {
    // The tablet spinner sits at 374 (centred in 768 by eye), not at twice the phone's 140.
    auto spinner = ui::make<ui::ActivityIndicator>(ui::ActivityIndicatorStyle::Gray);
    spinner->setFrame(ui::Rect(ui::isTablet() ? 374 : 140, 20, 40, 40));
    spinner->startAnimating();
    addSubview(spinner);
}

double KRInfoPanelProgressSection::preferredHeight() const {
    return ui::isTablet() ? 160 : 80;
}
