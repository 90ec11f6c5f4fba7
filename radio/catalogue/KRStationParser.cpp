/*
 * Turns the catalogue's XML into channels. parseDocument checks the bytes parse and have a root;
 * parseStationList reads each Station under the root through parseStation. parseStation takes
 * identity, an AAC stream address, app settings and the image set: the logo, a wallpaper that fits
 * the screen, drawer and main images, and a commercial image passed to KRBackgroundSkinManager.
 * streamAddresses reads only ids and addresses, for a newer catalogue checked against the list
 * already in use.
 */
#include "radio/catalogue/KRStationParser.hpp"

#include "platform/Log.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "ui/Screen.hpp"

#include <limits>
#include <map>
#include <pugixml.hpp>
#include <string>

namespace {

// The channel the catalogue puts first (and the poller polls first).
constexpr std::int32_t LeadChannelId = 14;
// A fallback logo must be larger than this in one dimension; smaller ones are icons.
constexpr int FallbackLogoMinWidth = 115;
constexpr int FallbackLogoMinHeight = 81;
// Starting above any real size lets the first image past the minimum become the fallback, as long
// as it is under 10000 in both dimensions.
constexpr int FallbackLogoStart = 10000;

// Absent text or attribute reads as nullopt; element text is entity-decoded once, by the parser.
std::optional<std::string> childText(const pugi::xml_node& node, const char* name) {
    const pugi::xml_node child = node.child(name);
    if (!child) return std::nullopt;
    return std::string(child.child_value());
}

std::optional<std::string> attributeText(const pugi::xml_node& node, const char* name) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return std::nullopt;
    return std::string(attribute.value());
}

int attributeInt(const pugi::xml_node& node, const char* name) {
    // A missing or non-numeric attribute reads as 0.
    return node.attribute(name).as_int(0);
}

// The first AAC distribution's address (or one whose codec is not given); empty when none.
std::string streamAddress(const pugi::xml_node& station) {
    // Example: an MP3 distribution then an AAC one gives the AAC address; a distribution with no
    // Format codec is taken as soon as it is met; entries without a Url are skipped.
    for (pugi::xml_node distribution : station.child("Distributions").children("Distribution")) {
        const auto url = childText(distribution, "Url");
        if (!url || url->empty()) continue;
        const auto codec = attributeText(distribution.child("Format"), "Codec");
        if (!codec || *codec == "AAC") return *url;
    }
    return {};
}

void readAppSettings(const pugi::xml_node& station, KRChannelInfo& channel) {
    const pugi::xml_node settings = station.child("AppSettings");
    // Without AppSettings the navigation and colour fields keep their empty defaults.
    if (!settings) return;
    channel.navigationPodcast = childText(settings, "NavigationPodcast").value_or("");
    channel.navigationRecent = childText(settings, "NavigationRecent").value_or("");
    channel.navigationVideo = childText(settings, "NavigationVideo").value_or("");
    // An empty colour leaves both the channel and the skin manager as they were.
    if (auto color = childText(settings, "MainTitleColor"); color && !color->empty()) {
        channel.mainTitleColor = *color;
        KRBackgroundSkinManager::sharedManager().setTitleColor(*color, channel.channelId);
    }
}

std::shared_ptr<QDCachedImage> logoAt(const std::optional<std::string>& url) {
    auto logo = std::make_shared<QDCachedImage>();
    // With no url the logo still exists, with an empty address.
    logo->address = url.value_or("");
    return logo;
}

} // namespace

std::unique_ptr<pugi::xml_document> KRStationParser::parseDocument(std::string_view bytes) {
    auto document = std::make_unique<pugi::xml_document>();
    // Default parse: entities and character references decoded; no DTD, so no external entities.
    const pugi::xml_parse_result result =
        document->load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    // The parser's description and byte offset are logged for a failed parse.
    if (!result) {
        platform::logf("Error: %s at offset %lld", result.description(),
                       static_cast<long long>(result.offset));
        return nullptr;
    }
    // A buffer with no root element (such as one holding only a comment) is refused like a parse
    // error.
    if (!document->document_element()) {
        platform::log("Error: No document element found");
        return nullptr;
    }
    return document;
}

void KRStationParser::logXml(std::string_view bytes) {
    if (bytes.size() <= MaxLoggedXmlBytes) {
        platform::logf("XML = %.*s", static_cast<int>(bytes.size()), bytes.data());
        return;
    }
    // Cut before a UTF-8 continuation byte, never inside a character.
    size_t cut = MaxLoggedXmlBytes;
    // Example: if the limit falls on the second byte of "é" (C3 A9), cut backs up to the C3, so
    // the logged prefix ends before the character.
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    platform::logf("XML = %.*s... (%zu bytes in all)", static_cast<int>(cut), bytes.data(), bytes.size());
}

std::optional<KRChannelList> KRStationParser::parseStationList(std::string_view bytes) {
    // The bytes are logged before parsing, so even a document that fails appears in the log, cut
    // to MaxLoggedXmlBytes.
    logXml(bytes);
    auto document = parseDocument(bytes);
    if (!document) return std::nullopt;
    return parseStationList(*document);
}

// Never nullopt here: a root without Station children gives an empty list.
std::optional<KRChannelList> KRStationParser::parseStationList(const pugi::xml_document& document) {
    // Each channel 14 goes in front of everything before it; the others keep document order.
    KRChannelList leads;
    KRChannelList others;
    for (pugi::xml_node station : document.document_element().children("Station")) {
        auto channel = parseStation(station);
        platform::logf("Got channel %s [%d]", channel->channelName.c_str(), channel->channelId);
        (channel->channelId == LeadChannelId ? leads : others).push_back(std::move(channel));
    }
    // Example: stations A(14), B(5), C(14) give leads [A, C] and others [B]; reversal yields C, A,
    // B.
    KRChannelList channels(leads.rbegin(), leads.rend());
    channels.insert(channels.end(), others.begin(), others.end());
    return channels;
}

std::shared_ptr<KRChannelInfo> KRStationParser::parseStation(const pugi::xml_node& station) {
    auto channel = std::make_shared<KRChannelInfo>();
    // A station without Id gets channel id 0, and one without Name an empty name.
    channel->channelId = attributeInt(station, "Id");
    channel->channelName = attributeText(station, "Name").value_or("");
    channel->streamUrl = streamAddress(station);
    readAppSettings(station, *channel);

    // Starts empty per station, so a station without a commercial image hands the skin manager an
    // empty dictionary.
    platform::Dictionary properties;
    const pugi::xml_node images = station.child("Images");
    if (images) {
        bool sawAppLogo = false;
        std::optional<std::string> fallbackLogo;
        int keptWidth = FallbackLogoStart;
        int keptHeight = FallbackLogoStart;
        for (pugi::xml_node image : images.children("Image")) {
            const std::string type = attributeText(image, "Type").value_or("");
            const auto url = childText(image, "Url");
            const int width = attributeInt(image, "Width");
            const int height = attributeInt(image, "Height");
            if (type == "AppLogo@2x") {
                sawAppLogo = true;
                // The app logo always wins over any fallback; a second one replaces the first.
                channel->cachedImage = logoAt(url);
            } else if (type == "AppBackgroundSkoraNEW" || type == "AppBackground") {
                configureWallpaperImage(image, *channel);
            } else if (type == "AppDrawerBackground") {
                channel->appDrawerUrl = url.value_or("");
                channel->appDrawerImageSize = {static_cast<float>(width), static_cast<float>(height)};
            } else if (type == "AppMainLogo") {
                channel->appMainLogo = url.value_or("");
            } else if (type == "AppMainBackgroundPhone") {
                channel->appMainBackgroundPhone = url.value_or("");
            } else if (type == "CommercialImage") {
                if (url)
                    properties["commercialImageUrl"] = *url;
                else
                    properties.erase("commercialImageUrl");
            } else if ((width > FallbackLogoMinWidth || height > FallbackLogoMinHeight) &&
                       width < keptWidth && height < keptHeight) {
                fallbackLogo = url;
                keptWidth = width;
                keptHeight = height;
            }
        }
        // With Images but no app logo, the fallback, or an empty address when none qualified,
        // becomes the logo; with no Images element cachedImage stays null.
        if (!sawAppLogo) channel->cachedImage = logoAt(fallbackLogo);
    }
    // Called for every station, with the collected properties keyed by its id.
    KRBackgroundSkinManager::sharedManager().setProperties(std::move(properties), channel->channelId);
    return channel;
}

std::map<std::int32_t, std::string> KRStationParser::streamAddresses(const pugi::xml_document& document) {
    std::map<std::int32_t, std::string> addresses;
    for (pugi::xml_node station : document.document_element().children("Station"))
        addresses.emplace(attributeInt(station, "Id"), streamAddress(station));
    return addresses;
}

bool KRStationParser::wallpaperFits(int width, int height) {
    const ui::Rect bounds = ui::Screen::main().bounds();
    const double w = bounds.width();
    const double h = bounds.height();
    // Example: a 375x667 screen takes 750x1334; below the tablet height it also takes 802x1462
    // instead of 375x667; at or above it, 375x667 fits too.
    if (width == 2 * w && height == 2 * h) return true;
    if (h < ui::Screen::TabletMinimumHeight) return width == 2 * w + 52 && height == 2 * h + 128;
    return width == w && height == h;
}

void KRStationParser::configureWallpaperImage(const pugi::xml_node& image, KRChannelInfo& channel) {
    const int width = attributeInt(image, "Width");
    const int height = attributeInt(image, "Height");
    // Images of any other size are ignored, leaving earlier wallpaper settings as they were.
    if (!wallpaperFits(width, height)) return;
    // The built-in name is formed from channel name and size, e.g. "wallpaper_Name_750_1334.png".
    const std::string builtIn = "wallpaper_" + channel.channelName + "_" + std::to_string(width) + "_" +
                                std::to_string(height) + ".png";
    // Cleared before the lookup, so a built-in image found now also drops a URL kept from an
    // earlier fitting image.
    channel.wallpaperUrl.clear();
    if (auto wallpaper = ui::Image::named(builtIn)) {
        channel.backgroundImage = wallpaper;
        KRBackgroundSkinManager::sharedManager().setBackground(wallpaper, channel.channelName);
        return;
    }
    // Loaded with the logos, off the main loop; the last fitting image wins.
    channel.backgroundImage = nullptr;
    channel.wallpaperUrl = childText(image, "Url").value_or("");
    // The declared size is kept with the URL and bounds the decoded image.
    channel.wallpaperSize = {width, height};
}
