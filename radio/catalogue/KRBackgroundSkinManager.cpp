/*
 * Holds the shared skin state in one lazily made object. It keeps styles keyed by channel name,
 * seeded at construction from built-in wallpapers sized for the main screen and later updated with
 * catalogue wallpapers. Beside them it keeps per-channel-id properties and title colour texts. The
 * first sharedManager() call also gives KRProgramElement a lookup that reaches properties through
 * sharedManager(), so it follows whichever object the slot holds, including one made after
 * resetSharedManager().
 */
#include "radio/catalogue/KRBackgroundSkinManager.hpp"

#include "gfx/WebColor.hpp"
#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"
#include "radio/onair/KRProgramElement.hpp"
#include "ui/Screen.hpp"

#include <array>

namespace {

struct SkinRow {
    std::string_view baseName;
    std::string_view channel;
};

// The broadcaster's channels with built-in wallpapers.
constexpr std::array<SkinRow, 5> SkinTable{{
    {"skin_radio", "Skora Radio"},
    {"skin_pop", "Skora Pop"},
    {"skin_jazz", "Skora Jazz"},
    {"skin_folk", "Skora Folk"},
    {"skin_klassisk", "Skora Klassisk"},
}};
// Dark wallpapers under light text.
constexpr std::array<std::string_view, 3> LightChannels{"Skora Radio", "Skora Pop", "Skora Folk"};
constexpr std::string_view DefaultChannel = "Skora Radio";

// Example: 13 gives "Skora Jazz"; an id outside the four cases gives an empty name, and the caller
// then uses the channel name it was given. "Skora Klassisk" has no id here.
std::string_view channelNameForSkinId(std::int32_t channelId) {
    switch (channelId) {
    case 14:
        return SkinTable[0].channel;
    case 1:
        return SkinTable[1].channel;
    case 13:
        return SkinTable[2].channel;
    case 15:
        return SkinTable[3].channel;
    default:
        return {};
    }
}

std::unique_ptr<KRBackgroundSkinManager>& sharedSlot() {
    static std::unique_ptr<KRBackgroundSkinManager> shared;
    return shared;
}

} // namespace

KRBackgroundSkinManager::KRBackgroundSkinManager() {
    for (size_t row = 0; row < SkinTable.size(); ++row) {
        auto style = seedBackgroundImage(SkinTable[row].baseName, SkinTable[row].channel);
        if (!style) continue;
        // Row indices tie these two settings to the table order, so reordering SkinTable moves
        // them to other channels; a row whose image is missing is skipped and gets neither.
        if (row == 0) style->colorForTimelineItem = ui::Color::whiteColor();
        if (row == 4) style->statusBarStyle = KRChannelStyle::StatusBarLightContent;
    }
}

KRBackgroundSkinManager& KRBackgroundSkinManager::sharedManager() {
    auto& shared = sharedSlot();
    if (!shared) {
        shared = std::make_unique<KRBackgroundSkinManager>();
        // The lambda resolves the manager on each call rather than holding this object, so it
        // keeps working after resetSharedManager().
        KRProgramElement::setChannelPropertiesLookup(
            [](std::int32_t channelId) { return sharedManager().propertiesForChannelId(channelId); });
    }
    return *shared;
}

void KRBackgroundSkinManager::resetSharedManager() {
    sharedSlot().reset();
}

void KRBackgroundSkinManager::setProperties(platform::Dictionary properties, std::int32_t channelId) {
    platform::assertMainThread();
    propertiesDict[channelId] = std::move(properties);
}

std::optional<platform::Dictionary>
KRBackgroundSkinManager::propertiesForChannelId(std::int32_t channelId) const {
    auto found = propertiesDict.find(channelId);
    if (found == propertiesDict.end()) return std::nullopt;
    // Returns a copy, so a caller's changes never reach the stored dictionary.
    return found->second;
}

std::shared_ptr<KRChannelStyle> KRBackgroundSkinManager::makeStyle(const ui::ImagePtr& wallpaper,
                                                                   std::string_view channel) const {
    auto style = std::make_shared<KRChannelStyle>();
    if (channelHasLightStyle(channel))
        style->configureDefaultLightStyle();
    else
        style->configureDefaultDarkStyle();
    style->wallpaperImage = wallpaper;
    return style;
}

std::shared_ptr<KRChannelStyle> KRBackgroundSkinManager::seedBackgroundImage(std::string_view baseName,
                                                                             std::string_view channel) {
    platform::assertMainThread();
    const ui::Screen screen = ui::Screen::main();
    // Example: bounds of 390 by 844 points at scale 3 give "skin_pop_1170_2532.png"; fractional
    // pixel counts are truncated.
    const int pixelWidth = static_cast<int>(screen.bounds().width() * screen.scale());
    const int pixelHeight = static_cast<int>(screen.bounds().height() * screen.scale());
    const std::string name =
        std::string(baseName) + "_" + std::to_string(pixelWidth) + "_" + std::to_string(pixelHeight) + ".png";
    auto wallpaper = ui::Image::named(name);
    if (!wallpaper) return nullptr;
    auto style = makeStyle(wallpaper, channel);
    // Storing replaces any style already kept under the channel name.
    backgrounds_[std::string(channel)] = style;
    return style;
}

bool KRBackgroundSkinManager::channelHasLightStyle(std::string_view channel) const {
    for (auto light : LightChannels)
        if (light == channel) return true;
    return false;
}

void KRBackgroundSkinManager::setBackground(const ui::ImagePtr& image, std::string_view channel) {
    platform::assertMainThread();
    // The map's transparent comparator lets a string_view be looked up without building a
    // std::string.
    auto found = backgrounds_.find(channel);
    if (found != backgrounds_.end()) {
        // A known channel keeps its style object, with its light or dark setup and any seeded
        // settings; only the wallpaper changes.
        if (image) found->second->wallpaperImage = image;
        return;
    }
    if (image) backgrounds_[std::string(channel)] = makeStyle(image, channel);
}

void KRBackgroundSkinManager::selectBackgroundForChannel(std::string_view channel, std::int32_t channelId) {
    platform::assertMainThread();
    const std::string_view skinName = channelNameForSkinId(channelId);
    // A skin name found for the id wins over the given channel name.
    selectBackgroundForChannel(skinName.empty() ? channel : skinName);
}

void KRBackgroundSkinManager::selectBackgroundForChannel(std::string_view channel) {
    platform::assertMainThread();
    platform::logf("Selecting background for channel %.*s", static_cast<int>(channel.size()), channel.data());
    platform::log("Done setting background");
}

ui::ImagePtr KRBackgroundSkinManager::currentBackgroundImage() {
    platform::assertMainThread();
    // With no current style it falls back to the default channel; nullptr is returned while no
    // style is current.
    if (!currentStyle_) selectBackgroundForChannel(DefaultChannel);
    return currentStyle_ ? currentStyle_->wallpaperImage : nullptr;
}

ui::ImagePtr KRBackgroundSkinManager::croppedBackgroundImage(const ui::Rect& points) {
    platform::assertMainThread();
    auto image = currentBackgroundImage();
    // nullptr when there is no current image.
    return image ? image->cropped(points) : nullptr;
}

ui::Color KRBackgroundSkinManager::titleColorForChannelId(std::int32_t channelId) {
    // Reads through the shared object, so the first call may create it and seed its skins.
    const auto& colors = sharedManager().colorDict_;
    auto found = colors.find(channelId);
    if (found == colors.end()) return ui::Color::black();
    // A text that is not a number sign and six hexadecimal digits gives no colour, never a read
    // beyond its end.
    return gfx::WebColor::googleWebColor(std::string_view(found->second)).value_or(ui::Color::black());
}

void KRBackgroundSkinManager::setTitleColor(std::string colorText, std::int32_t channelId) {
    platform::assertMainThread();
    colorDict_[channelId] = std::move(colorText);
}
