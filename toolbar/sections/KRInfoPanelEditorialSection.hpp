#pragma once
// An editorial item in two pages, so that audio clips can stand between them: page 0 holds the
// title, lead text, link bar and sponsor line; page 1 the body text and the pictures after the
// first (the first is the element's own artwork, shown elsewhere). Pictures load off the main loop;
// the section keeps room for each while it loads and tells the panel when its height changes.

#include "platform/Value.hpp"
#include "toolbar/sections/KRMeasuredInfoSection.hpp"

#include <optional>
#include <string>

class KRInfoPanelEditorialSection : public KRMeasuredInfoSection {
public:
    using KRMeasuredInfoSection::KRMeasuredInfoSection;
    std::string className() const override { return "KRInfoPanelEditorialSection"; }

    // The editorial info ("Title", "LeadText", "Text", "Images", "SocialMediaList").
    platform::Value content;
    bool showPage0 = false;
    bool showPage1 = false;
    // The link bar's address, set by createContent.
    std::optional<std::string> linkUrl;

    void createContent() override;

private:
    double addPage0();
    double addPage1(double y);
};
