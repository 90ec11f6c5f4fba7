#include "toolbar/sections/KRMeasuredInfoSection.hpp"

KRSectionPictures& KRMeasuredInfoSection::pictures() {
    // The loads end with the section, so the callback never outlives it.
    if (!pictures_) pictures_ = std::make_unique<KRSectionPictures>([this] { rebuild(); });
    return *pictures_;
}

void KRMeasuredInfoSection::rebuild() {
    while (!subviews().empty())
        subviews().back()->removeFromSuperview();
    createContent();
    notifyContentLoaded();
}
