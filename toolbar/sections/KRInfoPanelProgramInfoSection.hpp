#pragma once
// The programme of a programme element: its name, the sponsor line, the description (with links)
// and link rows for its e-mail address, home page and Twitter account.

#include "platform/Value.hpp"
#include "toolbar/sections/KRMeasuredInfoSection.hpp"

#include <string>

class KRInfoPanelProgramInfoSection : public KRMeasuredInfoSection {
public:
    using KRMeasuredInfoSection::KRMeasuredInfoSection;
    std::string className() const override { return "KRInfoPanelProgramInfoSection"; }

    // The programme info dictionary ("Name", "Description", "SocialMediaList").
    platform::Value content;

    void createContent() override;

    // The address a link row opens for an entry of that type: "mailto:" with everything but the "@"
    // escaped (no "?", "&" or "," in the document can add headers or recipients), the home page as it
    // stands, the Twitter account by KRTwitterLink.
    static std::string linkForEntry(const std::string& type, const std::string& value);

protected:
    // One link row at y: icon and link label for the first entry of that type in content's
    // "SocialMediaList". Returns the y below it, or y when there is no such entry.
    double addSocialMedia(const std::string& type, const std::string& iconName, double y);
    // The three link rows from y; returns the y after the last.
    double addSocialMediaRows(double y);
};
