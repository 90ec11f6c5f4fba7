#pragma once
// A commercial: the customer's name and one play and pause row per distribution, played through the
// on-demand player.

#include "platform/Value.hpp"
#include "radio/ui/UIButtonWithBlock.hpp"
#include "toolbar/sections/KRMeasuredInfoSection.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class KRInfoPanelCommercialSection : public KRMeasuredInfoSection {
public:
    using KRMeasuredInfoSection::KRMeasuredInfoSection;
    std::string className() const override { return "KRInfoPanelCommercialSection"; }

    // One commercial ("Customer", "Distributions" of "Url" and "Duration").
    platform::Value content;
    // The player's "program"; the programme's name when not set.
    std::optional<std::string> title;
    std::optional<std::string> program;
    // The distribution this section has playing.
    std::optional<std::string> playingUrl;

    void createContent() override;
    // What a tap on a row's button does.
    void rowTapped(size_t row);
    const std::vector<std::shared_ptr<UIButtonWithBlock>>& rowButtons() const { return rowButtons_; }

private:
    void showPlaying(size_t row, bool playing);

    std::vector<std::shared_ptr<UIButtonWithBlock>> rowButtons_;
    std::vector<std::string> rowUrls_;
};
