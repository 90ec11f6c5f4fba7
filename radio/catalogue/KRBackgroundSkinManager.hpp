#pragma once
// The shared skin store: per-channel properties that the catalogue records for later readers (the
// address of a channel's commercial image), beside the channels' styles, wallpapers and title colours.
// Main thread only.

#include "platform/Value.hpp"
#include "radio/catalogue/KRChannelStyle.hpp"
#include "ui/Color.hpp"
#include "ui/Geometry.hpp"
#include "ui/Image.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class KRBackgroundSkinManager {
public:
    using StyleMap = std::map<std::string, std::shared_ptr<KRChannelStyle>, std::less<>>;

    // Seeds the built-in skins for the main screen's size.
    KRBackgroundSkinManager();

    // Made on first use; the on-air model then reads channel properties from it.
    static KRBackgroundSkinManager& sharedManager();
    // Tests: drop the shared object; the next sharedManager() makes a fresh one.
    static void resetSharedManager();

    // Replaces any earlier dictionary of the channel as a whole.
    void setProperties(platform::Dictionary properties, std::int32_t channelId);
    // Absent when the catalogue stored none for the channel.
    std::optional<platform::Dictionary> propertiesForChannelId(std::int32_t channelId) const;

    // A style with the built-in wallpaper "<base>_<pixel width>_<pixel height>.png" for the main
    // screen, stored under the channel; nullptr (nothing stored) when there is no such image.
    std::shared_ptr<KRChannelStyle> seedBackgroundImage(std::string_view baseName, std::string_view channel);
    bool channelHasLightStyle(std::string_view channel) const;
    // A channel's wallpaper from the catalogue; a nullptr image never removes one.
    void setBackground(const ui::ImagePtr& image, std::string_view channel);
    // Selection is only logged: no style becomes current.
    void selectBackgroundForChannel(std::string_view channel, std::int32_t channelId);
    void selectBackgroundForChannel(std::string_view channel);
    ui::ImagePtr currentBackgroundImage();
    std::shared_ptr<KRChannelStyle> currentStyle() const { return currentStyle_; }
    ui::ImagePtr croppedBackgroundImage(const ui::Rect& points);

    // The channel's title colour; black when none (or no valid "#RRGGBB" text) is stored.
    static ui::Color titleColorForChannelId(std::int32_t channelId);
    void setTitleColor(std::string colorText, std::int32_t channelId);

    const StyleMap& backgrounds() const { return backgrounds_; }
    const std::map<std::int32_t, std::string>& colorDict() const { return colorDict_; }

private:
    std::shared_ptr<KRChannelStyle> makeStyle(const ui::ImagePtr& wallpaper, std::string_view channel) const;

    std::map<std::int32_t, platform::Dictionary> propertiesDict;
    StyleMap backgrounds_;
    std::map<std::int32_t, std::string> colorDict_;
    std::shared_ptr<KRChannelStyle> currentStyle_;
};
