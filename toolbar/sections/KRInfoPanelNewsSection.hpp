#pragma once
// One news item: title, lead text and body, stacked left-aligned.

#include "platform/Value.hpp"
#include "toolbar/sections/KRMeasuredInfoSection.hpp"

class KRInfoPanelNewsSection : public KRMeasuredInfoSection {
public:
    using KRMeasuredInfoSection::KRMeasuredInfoSection;
    std::string className() const override { return "KRInfoPanelNewsSection"; }

    // One news item ("Title", "LeadText", "Text").
    platform::Value content;

    void createContent() override;
};
