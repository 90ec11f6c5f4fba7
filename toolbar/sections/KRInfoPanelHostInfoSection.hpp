#pragma once
// One host of a programme ("Programleder"): the portrait, name and description beside it, and the
// host's own link rows. The portrait loads off the main loop into its frame, which is sized from the
// document before the picture arrives.

#include "toolbar/sections/KRInfoPanelProgramInfoSection.hpp"

#include <optional>
#include <string>

class KRInfoPanelHostInfoSection : public KRInfoPanelProgramInfoSection {
public:
    using KRInfoPanelProgramInfoSection::KRInfoPanelProgramInfoSection;
    std::string className() const override { return "KRInfoPanelHostInfoSection"; }

    // Of the chosen portrait, as the document gives it (0 when it gives none).
    ui::Size hostImageSize;

    void createContent() override;

    // The first "Images" entry of aspect "2:3", else the first entry; sets hostImageSize. nullopt
    // without images or without an address.
    std::optional<std::string> portraitImageUrl();
    // The portrait's height in a column of that width. A portrait whose size the document leaves out
    // (or gives as 0) is shown at 2:3, the shape host portraits are made in.
    double portraitHeight(double width) const;
};
