#pragma once
// A video of the artist or of an editorial item: a preview with the title over it; a tap opens the
// video page. Without a preview address the built-in preview (with its own play mark) stands in;
// a preview from an address loads off the main loop, the built-in one standing in until it arrives.

#include "radio/artist/KRArtistMetadataYouTube.hpp"
#include "toolbar/sections/KRMeasuredInfoSection.hpp"

class KRInfoPanelYouTubeSection : public KRMeasuredInfoSection {
public:
    using KRMeasuredInfoSection::KRMeasuredInfoSection;
    std::string className() const override { return "KRInfoPanelYouTubeSection"; }

    KRArtistMetadataYouTube youTube;

    void createContent() override;
    // Opens the video page (a tap that has ended).
    void videoTapped();
};
