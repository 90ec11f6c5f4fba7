#pragma once
// The artist's latest tweets: each with the account name, its age and its text.

#include "radio/artist/KRArtistMetadataTwitter.hpp"
#include "toolbar/sections/KRMeasuredInfoSection.hpp"

#include <string>
#include <vector>

class KRInfoPanelTwitterSection : public KRMeasuredInfoSection {
public:
    using KRMeasuredInfoSection::KRMeasuredInfoSection;
    std::string className() const override { return "KRInfoPanelTwitterSection"; }

    // "@" and the screen name.
    std::string twitterName;
    std::vector<KRArtistMetadataTwitter> tweets;

    void createContent() override;
    // The tweet's age at the main loop's clock, "" without a time.
    static std::string ageText(const KRArtistMetadataTwitter& tweet);
};
