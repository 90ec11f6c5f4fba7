#pragma once
// A link that plays the song in the Spotify program.

#include "platform/Value.hpp"
#include "toolbar/sections/KRMeasuredInfoSection.hpp"

class KRInfoPanelSpotifySection : public KRMeasuredInfoSection {
public:
    using KRMeasuredInfoSection::KRMeasuredInfoSection;
    std::string className() const override { return "KRInfoPanelSpotifySection"; }

    // The context's social-media entry of type "Spotify"; its "Value" is the address to open.
    platform::Value content;

    void createContent() override;
};
