#pragma once
// The element's name as a centred heading: the title when one is set, else the artist, else the
// programme name of the context.

#include "toolbar/sections/KRToolbarInfoSection.hpp"

#include <optional>
#include <string>

class KRInfoPanelNameSection : public KRToolbarInfoSection {
public:
    using KRToolbarInfoSection::KRToolbarInfoSection;
    std::string className() const override { return "KRInfoPanelNameSection"; }

    std::optional<std::string> title;

    void createContent() override;
    // 80 points on phones and tablets alike.
    double preferredHeight() const override { return 80; }
};
