#pragma once
// The artist's biography ("Wikipedia"): as much of the text as fits beside the artist's picture,
// ending in "..." where it was cut, and the "MER" link to the whole article.

#include "toolbar/sections/KRMeasuredInfoSection.hpp"
#include "ui/Font.hpp"

#include <optional>
#include <string>

class KRInfoPanelWikiSection : public KRMeasuredInfoSection {
public:
    using KRMeasuredInfoSection::KRMeasuredInfoSection;
    std::string className() const override { return "KRInfoPanelWikiSection"; }

    std::string bioText;
    std::optional<std::string> bioLink;
    std::optional<std::string> imageUrl;

    void createContent() override;

    // The text as shown when fitting bytes of it fit the box: from the last blank within the fitting
    // part on, replaced by "..." (also when everything fits, so a short biography loses its last
    // word); unchanged when fewer than 4 characters fit. Where the fitting part has no blank, it is
    // cut at its end (always a character boundary) unless the whole text fits.
    static std::string cutBiography(const std::string& text, size_t fitting);
    // Where the text starts (the picture's column is to its left).
    static double textX();
};
