#pragma once
// The artist's pictures ("Bilder"): the least square picture goes to the biography, the next seven
// fill the grid.

#include "radio/artist/KRArtistMetadataImage.hpp"
#include "toolbar/sections/KRMeasuredInfoSection.hpp"

#include <optional>
#include <string>
#include <vector>

class KRInfoPanelImagesSection : public KRMeasuredInfoSection {
public:
    using KRMeasuredInfoSection::KRMeasuredInfoSection;
    std::string className() const override { return "KRInfoPanelImagesSection"; }

    std::vector<KRArtistMetadataImage> images;
    // The biography's picture, set by createContent (nullopt without images).
    std::optional<std::string> wikiImage;

    void createContent() override;
    // Removes and returns the first image; nullopt when the list is empty.
    static std::optional<KRArtistMetadataImage> pickNextImage(std::vector<KRArtistMetadataImage>& list);
};
