#pragma once
// The colours of the named text styles: "colorFor" plus the style name. SponsorTitle has none, and
// there are no "_ipad" colours.

#include "ui/Color.hpp"

#include <optional>
#include <string_view>

class UIColorAppColors {
public:
    static ui::Color colorForChannelPickerElementArtist();
    static ui::Color colorForChannelPickerElementTitle();
    static ui::Color colorForVelgKanalTitle();
    static ui::Color colorForMenuTitle();
    static ui::Color colorForNowPlayingElementTitle();
    static ui::Color colorForNowPlayingElementArtist();
    static ui::Color colorForTimelineTimeText();
    static ui::Color colorForTimelineTimeTextOnAir();
    static ui::Color colorForTimelineTitleText();
    static ui::Color colorForTimelineArtistText();
    static ui::Color colorForMetadataTitleText();
    static ui::Color colorForMetadataArtistText();
    static ui::Color colorForPodcastScrollText();
    static ui::Color colorForPodcastElapsed();
    static ui::Color colorForPodcastDuration();

    // The colour operation of that name ("colorForMenuTitle"), if there is one.
    static std::optional<ui::Color> colorForSelector(std::string_view selector);
};
