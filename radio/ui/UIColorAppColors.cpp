/*
 * Gives each named text style its colour by parsing a six-digit web colour, reached either through
 * a named operation or through colorForSelector, which looks the style up by name in a table.
 */
#include "radio/ui/UIColorAppColors.hpp"

#include "radio/ui/UIColorUIColor_WebColor.hpp"

#include <array>

namespace {

struct NamedColor {
    std::string_view name;
    std::string_view hex;
};

// colorForSelector reads only this table, while each named operation spells its hex itself;
// changing one without the other makes the two paths disagree.
constexpr std::array<NamedColor, 15> NamedColors{{
    {"ChannelPickerElementArtist", "000000"},
    {"ChannelPickerElementTitle", "90005A"},
    {"VelgKanalTitle", "000000"},
    {"MenuTitle", "000000"},
    {"NowPlayingElementTitle", "90005A"},
    {"NowPlayingElementArtist", "000000"},
    {"TimelineTimeText", "000000"},
    {"TimelineTimeTextOnAir", "D4142B"},
    {"TimelineTitleText", "000000"},
    {"TimelineArtistText", "000000"},
    {"MetadataTitleText", "90005A"},
    {"MetadataArtistText", "000000"},
    {"PodcastScrollText", "000000"},
    {"PodcastElapsed", "000000"},
    {"PodcastDuration", "000000"},
}};

// The table holds only valid six-digit texts.
ui::Color colorOf(std::string_view hex) {
    // Any text the parser rejects falls back to black, so a bad entry shows as black instead of
    // failing.
    return UIColorUIColor_WebColor::webColor(hex).value_or(ui::Color::black());
}

} // namespace

ui::Color UIColorAppColors::colorForChannelPickerElementArtist() {
    return colorOf("000000");
}
ui::Color UIColorAppColors::colorForChannelPickerElementTitle() {
    return colorOf("90005A");
}
ui::Color UIColorAppColors::colorForVelgKanalTitle() {
    return colorOf("000000");
}
ui::Color UIColorAppColors::colorForMenuTitle() {
    return colorOf("000000");
}
ui::Color UIColorAppColors::colorForNowPlayingElementTitle() {
    return colorOf("90005A");
}
ui::Color UIColorAppColors::colorForNowPlayingElementArtist() {
    return colorOf("000000");
}
ui::Color UIColorAppColors::colorForTimelineTimeText() {
    return colorOf("000000");
}
ui::Color UIColorAppColors::colorForTimelineTimeTextOnAir() {
    return colorOf("D4142B");
}
ui::Color UIColorAppColors::colorForTimelineTitleText() {
    return colorOf("000000");
}
ui::Color UIColorAppColors::colorForTimelineArtistText() {
    return colorOf("000000");
}
ui::Color UIColorAppColors::colorForMetadataTitleText() {
    return colorOf("90005A");
}
ui::Color UIColorAppColors::colorForMetadataArtistText() {
    return colorOf("000000");
}
ui::Color UIColorAppColors::colorForPodcastScrollText() {
    return colorOf("000000");
}
ui::Color UIColorAppColors::colorForPodcastElapsed() {
    return colorOf("000000");
}
ui::Color UIColorAppColors::colorForPodcastDuration() {
    return colorOf("000000");
}

std::optional<ui::Color> UIColorAppColors::colorForSelector(std::string_view selector) {
    constexpr std::string_view prefix = "colorFor";
    // The prefix test is case-sensitive: "colorformenutitle" or an empty selector gives nullopt.
    if (!selector.starts_with(prefix)) return std::nullopt;
    // Example: "colorForMenuTitle" leaves "MenuTitle", which matches its row and gives the colour
    // of 000000.
    std::string_view name = selector.substr(prefix.size());
    // A linear scan of the 15 rows; a name with no row, such as "SponsorTitle" or any name ending
    // "_ipad", ends in nullopt.
    for (const auto& c : NamedColors)
        if (c.name == name) return colorOf(c.hex);
    return std::nullopt;
}
