#include "demo/CatalogueDocument.hpp"

#include "demo/DemoData.hpp"

#include <pugixml.hpp>
#include <sstream>

namespace demo {

namespace {

void addDistribution(pugi::xml_node list, const char* codec, int bitrate, const std::string& url) {
    auto distribution = list.append_child("Distribution");
    auto format = distribution.append_child("Format");
    format.append_attribute("Codec") = codec;
    format.append_attribute("Bitrate") = bitrate;
    distribution.append_child("Url").text() = url.c_str();
}

void addImage(pugi::xml_node list, const char* type, int width, int height, const std::string& url) {
    auto image = list.append_child("Image");
    if (type) image.append_attribute("Type") = type;
    image.append_attribute("Width") = width;
    image.append_attribute("Height") = height;
    image.append_child("Url").text() = url.c_str();
}

void addStation(pugi::xml_node root, const Channel& channel, const DemoLinks& links, bool mp3Available) {
    auto station = root.append_child("Station");
    station.append_attribute("Id") = channel.id;
    station.append_attribute("Name") = channel.name.c_str();

    auto distributions = station.append_child("Distributions");
    // The MP3 distribution comes first where there is one: the client must still pick the AAC one.
    if (channel.mp3Distribution && mp3Available)
        addDistribution(distributions, "MP3", 128, links.stream(channel.slug, "mp3"));
    addDistribution(distributions, "AAC", 96, links.stream(channel.slug, "aac"));

    auto settings = station.append_child("AppSettings");
    // The page addresses carry a query, as the client appends its own parameters with "&".
    auto navigation = [&](const char* element, const char* page) {
        settings.append_child(element).text() =
            (links.popupPage("navigation", page) + "?channel=" + std::to_string(channel.id) + "&view=app")
                .c_str();
    };
    navigation("NavigationPodcast", "podcast");
    navigation("NavigationRecent", "recent");
    navigation("NavigationVideo", "video");
    settings.append_child("MainTitleColor").text() = channel.titleColour.c_str();

    auto images = station.append_child("Images");
    // Fallback logo candidates before the real logo, as the catalogue lists them.
    addImage(images, nullptr, 300, 200, links.artwork("logo", channel.slug, 300, 200, "png"));
    addImage(images, nullptr, 150, 90, links.artwork("logo", channel.slug, 150, 90, "png"));
    addImage(images, "AppLogo@2x", 230, 162, links.artwork("logo", channel.slug, 230, 162, "png"));
    addImage(images, "AppMainLogo", 400, 120, links.artwork("logo", channel.slug, 400, 120, "png"));
    // Wallpapers for the common phone and tablet screens (see the client's fitting rule).
    for (auto [w, h] : {std::pair{692, 1264}, {640, 1136}, {750, 1334}, {768, 1024}, {1536, 2048}})
        addImage(images, "AppBackground", w, h, links.artwork("wallpaper", channel.slug, w, h));
    // The drawer row's picture at the size of a row on a double-density phone (184 by 87 points):
    // the client shows it at half its pixel size there and at its pixel size on a tablet.
    addImage(images, "AppDrawerBackground", DrawerRowWidth, DrawerRowHeight,
             links.artwork("drawer", channel.slug, DrawerRowWidth, DrawerRowHeight, "png"));
    addImage(images, "AppMainBackgroundPhone", 640, 1136,
             links.artwork("wallpaper", channel.slug + "-main", 640, 1136));
    addImage(images, "CommercialImage", 231, 130, links.artwork("commercial", channel.slug, 231, 130));
}

} // namespace

std::string catalogueDocument(const DemoLinks& links, bool mp3Available) {
    pugi::xml_document document;
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    auto root = document.append_child("ArrayOfStation");
    for (const auto& channel : channels())
        addStation(root, channel, links, mp3Available);
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

} // namespace demo
