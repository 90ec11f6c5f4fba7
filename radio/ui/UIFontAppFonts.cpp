/*
 * Gives each named text style its font face and size from one table, either through a named
 * operation or by selector text. Every named operation calls fontOf with its style name and a flag
 * for the "_ipad" variant, which doubles the table size. fontForSelector strips the prefix and
 * suffix from the text and reaches the same fontOf, so both paths read the same row.
 */
#include "radio/ui/UIFontAppFonts.hpp"

#include <array>
#include <string>

namespace {

// One table row: a style name, the face name handed to ui::Font, and the size used before any
// doubling.
struct NamedFont {
    std::string_view name;
    std::string_view face;
    double size;
};

// fontOf returns the first row whose name matches, so a duplicate name would never be read;
// SponsorTitle has a row here although it has no colour.
constexpr std::array<NamedFont, 16> NamedFonts{{
    {"ChannelPickerElementArtist", "Avenir-Light", 10},
    {"ChannelPickerElementTitle", "Avenir-Medium", 11},
    {"VelgKanalTitle", "Avenir-Book", 9},
    {"MenuTitle", "Avenir-Light", 10},
    {"NowPlayingElementTitle", "Avenir-Medium", 28},
    {"NowPlayingElementArtist", "Avenir-Light", 20},
    {"SponsorTitle", "Avenir-Book", 11},
    {"TimelineTimeText", "Avenir-Book", 14},
    {"TimelineTimeTextOnAir", "Avenir-Medium", 14},
    {"TimelineTitleText", "Avenir-Medium", 10},
    {"TimelineArtistText", "Avenir-Light", 10},
    {"MetadataTitleText", "Avenir-Medium", 11},
    {"MetadataArtistText", "Avenir-Light", 10},
    {"PodcastScrollText", "Avenir-Medium", 24},
    {"PodcastElapsed", "Avenir-Light", 8},
    {"PodcastDuration", "Avenir-Light", 8},
}};

// Example: ("NowPlayingElementTitle", true) finds Avenir-Medium 28 and returns it at 56; with
// false it returns 28.
ui::Font fontOf(std::string_view name, bool ipad) {
    for (const auto& f : NamedFonts)
        if (f.name == name) return {std::string(f.face), ipad ? f.size * 2 : f.size};
    // A name with no row gives a default-constructed font rather than an error; every named
    // operation below uses a name that has a row.
    return {};
}

} // namespace

// Each pair of operations below differs only in the flag, so a style's "_ipad" size is exactly
// twice its plain size.
ui::Font UIFontAppFonts::fontForChannelPickerElementArtist() {
    return fontOf("ChannelPickerElementArtist", false);
}
ui::Font UIFontAppFonts::fontForChannelPickerElementArtist_ipad() {
    return fontOf("ChannelPickerElementArtist", true);
}
ui::Font UIFontAppFonts::fontForChannelPickerElementTitle() {
    return fontOf("ChannelPickerElementTitle", false);
}
ui::Font UIFontAppFonts::fontForChannelPickerElementTitle_ipad() {
    return fontOf("ChannelPickerElementTitle", true);
}
ui::Font UIFontAppFonts::fontForVelgKanalTitle() {
    return fontOf("VelgKanalTitle", false);
}
ui::Font UIFontAppFonts::fontForVelgKanalTitle_ipad() {
    return fontOf("VelgKanalTitle", true);
}
ui::Font UIFontAppFonts::fontForMenuTitle() {
    return fontOf("MenuTitle", false);
}
ui::Font UIFontAppFonts::fontForMenuTitle_ipad() {
    return fontOf("MenuTitle", true);
}
ui::Font UIFontAppFonts::fontForNowPlayingElementTitle() {
    return fontOf("NowPlayingElementTitle", false);
}
ui::Font UIFontAppFonts::fontForNowPlayingElementTitle_ipad() {
    return fontOf("NowPlayingElementTitle", true);
}
ui::Font UIFontAppFonts::fontForNowPlayingElementArtist() {
    return fontOf("NowPlayingElementArtist", false);
}
ui::Font UIFontAppFonts::fontForNowPlayingElementArtist_ipad() {
    return fontOf("NowPlayingElementArtist", true);
}
ui::Font UIFontAppFonts::fontForSponsorTitle() {
    return fontOf("SponsorTitle", false);
}
ui::Font UIFontAppFonts::fontForSponsorTitle_ipad() {
    return fontOf("SponsorTitle", true);
}
ui::Font UIFontAppFonts::fontForTimelineTimeText() {
    return fontOf("TimelineTimeText", false);
}
ui::Font UIFontAppFonts::fontForTimelineTimeText_ipad() {
    return fontOf("TimelineTimeText", true);
}
ui::Font UIFontAppFonts::fontForTimelineTimeTextOnAir() {
    return fontOf("TimelineTimeTextOnAir", false);
}
ui::Font UIFontAppFonts::fontForTimelineTimeTextOnAir_ipad() {
    return fontOf("TimelineTimeTextOnAir", true);
}
ui::Font UIFontAppFonts::fontForTimelineTitleText() {
    return fontOf("TimelineTitleText", false);
}
ui::Font UIFontAppFonts::fontForTimelineTitleText_ipad() {
    return fontOf("TimelineTitleText", true);
}
ui::Font UIFontAppFonts::fontForTimelineArtistText() {
    return fontOf("TimelineArtistText", false);
}
ui::Font UIFontAppFonts::fontForTimelineArtistText_ipad() {
    return fontOf("TimelineArtistText", true);
}
ui::Font UIFontAppFonts::fontForMetadataTitleText() {
    return fontOf("MetadataTitleText", false);
}
ui::Font UIFontAppFonts::fontForMetadataTitleText_ipad() {
    return fontOf("MetadataTitleText", true);
}
ui::Font UIFontAppFonts::fontForMetadataArtistText() {
    return fontOf("MetadataArtistText", false);
}
ui::Font UIFontAppFonts::fontForMetadataArtistText_ipad() {
    return fontOf("MetadataArtistText", true);
}
ui::Font UIFontAppFonts::fontForPodcastScrollText() {
    return fontOf("PodcastScrollText", false);
}
ui::Font UIFontAppFonts::fontForPodcastScrollText_ipad() {
    return fontOf("PodcastScrollText", true);
}
ui::Font UIFontAppFonts::fontForPodcastElapsed() {
    return fontOf("PodcastElapsed", false);
}
ui::Font UIFontAppFonts::fontForPodcastElapsed_ipad() {
    return fontOf("PodcastElapsed", true);
}
ui::Font UIFontAppFonts::fontForPodcastDuration() {
    return fontOf("PodcastDuration", false);
}
ui::Font UIFontAppFonts::fontForPodcastDuration_ipad() {
    return fontOf("PodcastDuration", true);
}

std::optional<ui::Font> UIFontAppFonts::fontForSelector(std::string_view selector) {
    // Example: "fontForMenuTitle_ipad" loses "fontFor" and then "_ipad", leaving "MenuTitle" with
    // isIpad set, so Avenir-Light comes back at 20.
    constexpr std::string_view prefix = "fontFor", ipad = "_ipad";
    // Any text not starting with "fontFor", case included, names no font operation.
    if (!selector.starts_with(prefix)) return std::nullopt;
    std::string_view name = selector.substr(prefix.size());
    bool isIpad = name.ends_with(ipad);
    // Only one suffix is removed: "fontForMenuTitle_ipad_ipad" leaves "MenuTitle_ipad", which has
    // no row.
    if (isIpad) name.remove_suffix(ipad.size());
    // The scan only checks that the name exists, so an unknown name gives nullopt here instead of
    // the default font that fontOf would return.
    for (const auto& f : NamedFonts)
        if (f.name == name) return fontOf(name, isIpad);
    return std::nullopt;
}
