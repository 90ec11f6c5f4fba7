#pragma once
// The fonts of the named text styles: "fontFor" plus the style name, and the "_ipad" variant at
// twice the size. These do not apply the tablet rule themselves; setStyle picks the variant.

#include "ui/Font.hpp"

#include <optional>
#include <string_view>

class UIFontAppFonts {
public:
    static ui::Font fontForChannelPickerElementArtist();
    static ui::Font fontForChannelPickerElementArtist_ipad();
    static ui::Font fontForChannelPickerElementTitle();
    static ui::Font fontForChannelPickerElementTitle_ipad();
    static ui::Font fontForVelgKanalTitle();
    static ui::Font fontForVelgKanalTitle_ipad();
    static ui::Font fontForMenuTitle();
    static ui::Font fontForMenuTitle_ipad();
    static ui::Font fontForNowPlayingElementTitle();
    static ui::Font fontForNowPlayingElementTitle_ipad();
    static ui::Font fontForNowPlayingElementArtist();
    static ui::Font fontForNowPlayingElementArtist_ipad();
    static ui::Font fontForSponsorTitle();
    static ui::Font fontForSponsorTitle_ipad();
    static ui::Font fontForTimelineTimeText();
    static ui::Font fontForTimelineTimeText_ipad();
    static ui::Font fontForTimelineTimeTextOnAir();
    static ui::Font fontForTimelineTimeTextOnAir_ipad();
    static ui::Font fontForTimelineTitleText();
    static ui::Font fontForTimelineTitleText_ipad();
    static ui::Font fontForTimelineArtistText();
    static ui::Font fontForTimelineArtistText_ipad();
    static ui::Font fontForMetadataTitleText();
    static ui::Font fontForMetadataTitleText_ipad();
    static ui::Font fontForMetadataArtistText();
    static ui::Font fontForMetadataArtistText_ipad();
    static ui::Font fontForPodcastScrollText();
    static ui::Font fontForPodcastScrollText_ipad();
    static ui::Font fontForPodcastElapsed();
    static ui::Font fontForPodcastElapsed_ipad();
    static ui::Font fontForPodcastDuration();
    static ui::Font fontForPodcastDuration_ipad();

    // The font operation of that name ("fontForMenuTitle_ipad"), if there is one.
    static std::optional<ui::Font> fontForSelector(std::string_view selector);
};
