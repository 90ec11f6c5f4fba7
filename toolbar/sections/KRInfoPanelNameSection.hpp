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

    static constexpr double MinimumHeight = 80;

    void createContent() override;
    // 80 points on phones and tablets alike, more for a name of two lines that a line of 60 points
    // does not hold.
    double preferredHeight() const override { return height_; }

private:
    double height_ = MinimumHeight;
};
