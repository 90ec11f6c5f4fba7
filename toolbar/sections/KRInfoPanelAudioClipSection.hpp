#pragma once
// One audio clip of a news or editorial element, with a play and pause button that plays it through
// the on-demand player and its duration under the button.

#include "platform/Value.hpp"
#include "radio/ui/UIButtonWithBlock.hpp"
#include "toolbar/sections/KRMeasuredInfoSection.hpp"

#include <memory>
#include <optional>
#include <string>

class KRInfoPanelAudioClipSection : public KRMeasuredInfoSection {
public:
    using KRMeasuredInfoSection::KRMeasuredInfoSection;
    std::string className() const override { return "KRInfoPanelAudioClipSection"; }

    // One media entry ("Url", "Title", "Duration").
    platform::Value content;
    // Shown when the clip has no title of its own; the programme's name when not set.
    std::optional<std::string> title;
    // The player's "program"; the parent programme's name, else "", when not set.
    std::optional<std::string> program;
    // True while this section's clip plays (only after a tap here started or resumed it).
    bool isPlaying = false;

    void createContent() override;
    // What a tap on the button does.
    void playTapped();
    const std::shared_ptr<UIButtonWithBlock>& playButton() const { return playButton_; }

private:
    void showPlaying(bool playing);

    std::shared_ptr<UIButtonWithBlock> playButton_;
};
