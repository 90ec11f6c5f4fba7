#pragma once
// Reads the catalogue document ("Station" elements) into channels. Each channel names the logo and
// the fitting wallpaper it needs (CatalogueImageLoader loads them, off the main loop); title colours,
// built-in wallpapers and channel properties go to the shared skin store.

#include "platform/Value.hpp"
#include "radio/catalogue/KRChannelInfo.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class KRStationParser {
public:
    // Well-formed XML with a root element; nullptr (and "Error: ..." logged) otherwise.
    static std::unique_ptr<pugi::xml_document> parseDocument(std::string_view bytes);
    // Logs the text, then the channels with id 14 first; nullopt when the document does not parse.
    static std::optional<KRChannelList> parseStationList(std::string_view bytes);
    // "XML = " and the text, cut after MaxLoggedXmlBytes with the total size.
    static void logXml(std::string_view bytes);
    // The start of a catalogue is what a bug report needs; a whole one (megabytes) drowns the log.
    static constexpr size_t MaxLoggedXmlBytes = 4096;
    static std::optional<KRChannelList> parseStationList(const pugi::xml_document& document);
    static std::shared_ptr<KRChannelInfo> parseStation(const pugi::xml_node& station);
    // Each station's stream address by channel id (the first station of an id), and nothing else:
    // what a newer catalogue changes in a list already handed out.
    static std::map<std::int32_t, std::string> streamAddresses(const pugi::xml_document& document);
    // Whether a wallpaper of W x H pixels suits the main screen.
    static bool wallpaperFits(int width, int height);

private:
    static void configureWallpaperImage(const pugi::xml_node& image, KRChannelInfo& channel);
};
