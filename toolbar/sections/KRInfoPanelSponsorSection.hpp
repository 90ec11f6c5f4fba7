#pragma once
// The sponsor of a weather or traffic report: the link bar of its web page and the sponsor line.

#include "platform/Value.hpp"
#include "toolbar/sections/KRMeasuredInfoSection.hpp"

#include <optional>
#include <string>

class KRInfoPanelSponsorSection : public KRMeasuredInfoSection {
public:
    using KRMeasuredInfoSection::KRMeasuredInfoSection;
    std::string className() const override { return "KRInfoPanelSponsorSection"; }

    // The context's whole content dictionary (its "socialMediaInfo" and "sponsor").
    platform::Value content;
    // The link bar's address, set by createContent.
    std::optional<std::string> linkUrl;

    void createContent() override;
};
