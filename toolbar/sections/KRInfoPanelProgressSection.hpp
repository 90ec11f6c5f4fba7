#pragma once
// A grey spinner that stands while the artist's details are on their way.

#include "toolbar/sections/KRToolbarInfoSection.hpp"

class KRInfoPanelProgressSection : public KRToolbarInfoSection {
public:
    using KRToolbarInfoSection::KRToolbarInfoSection;
    std::string className() const override { return "KRInfoPanelProgressSection"; }

    void createContent() override;
    double preferredHeight() const override;
};
