/*
 * Collects every image name the app can ask for and checks each one ships in the resources folder
 * as a 1x file and an @2x file. The names come from three sources: names built at run time, names
 * listed by hand, and literal names found by regex in source and layout files under
 * SKORA_SOURCE_DIR. Loading a PNG by name must yield the 2x drawing with the same point size as
 * the 1x file. Names ending in .jpg are looked up as JPEG, and any other name gets .png.
 */
#include "platform/Folders.hpp"
#include "ui/Image.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Names the screens compose at run time (so no literal in the code shows them whole): launch
// images by screen, toolbar tabs by state and device, and the built-in covers of weather and
// traffic elements.
std::set<std::string> composedNames() {
    // Only the JPEG covers carry their extension; the launch images are PNG names.
    std::set<std::string> names = {"Default",           "Default-568h",        "Default-Portrait",
                                   "Default-Landscape", "Weather.jpg",         "WeatherThumbnail.jpg",
                                   "Traffic.jpg",       "TrafficThumbnail.jpg"};
    // Four tabs times four suffixes give 16 names, e.g. "studioGrey" or "aboutWhiteipad".
    for (const char* tab : {"studio", "podcast", "speakUp", "about"})
        for (const char* suffix : {"Grey", "White", "Greyipad", "Whiteipad"})
            names.insert(std::string(tab) + suffix);
    return names;
}

// Every name the screens ask for by name: buttons, icons, placeholders, banners, bars.
const std::set<std::string> ScreenNames = {"play_btn_n",
                                           "pause_btn_n",
                                           "bigPlay",
                                           "smallPlay",
                                           "mediumPlayBTN",
                                           "mediumPauseBTN",
                                           "playBTNspeakup",
                                           "pauseBTNspeakup",
                                           "recCenter",
                                           "youtubePlaybtn",
                                           "youtubeInclPlay",
                                           "spotifyBigLogo",
                                           "placeholderCover",
                                           "placeholderThumbnail",
                                           "noCoverArt",
                                           "timelineBG.jpg",
                                           "dragBarTop",
                                           "dragBarBottom",
                                           "lukkBar",
                                           "podcastBar",
                                           "podcastBarHandle",
                                           "podcastPlayerBar",
                                           "podcastPlayerBaripad",
                                           "channelsCollapse1",
                                           "openChannels",
                                           "direkteArrow",
                                           "EventBTN_arrow",
                                           "direkte",
                                           "direkteBanner2",
                                           "podcastBanner",
                                           "opptakBanner",
                                           "metaMoreNew",
                                           "infoButtonBlack",
                                           "podcastInfoBTN",
                                           "Send inn(rezaz)",
                                           "Podcast",
                                           "Video",
                                           "Aktuelt",
                                           "editorialHost",
                                           "editorialMail",
                                           "editorialWebsite",
                                           "editorialTwitter",
                                           "phoneIcon",
                                           "metaFacebook",
                                           "metaInstagram",
                                           "metaSpotify",
                                           "metaTwitter",
                                           "metaWikipedia",
                                           "metaYoutube",
                                           "metaImages"};

// Reads the whole file into one string; a file that cannot be read gives an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Literal names in the code (Image::named("...")) and in the layout files ("image": "...").
std::set<std::string> namesInSources() {
    std::set<std::string> names;
    // Captures only the quoted literal inside Image::named(...). Names built from variables never
    // match, which is why composedNames exists.
    const std::regex inCode(R"re(Image::named\("([^"]+)"\))re");
    const std::regex inLayout(R"re("image"\s*:\s*"([^"]+)")re");
    const fs::path root = SKORA_SOURCE_DIR;
    for (const char* folder : {"app", "platform", "radio", "playback", "speakup", "podcasts", "toolbar",
                               "mainscreen", "resources/layouts"}) {
        // A missing folder is skipped, so the scan still runs on a tree that lacks some modules.
        if (!fs::exists(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const auto ext = entry.path().extension();
            // .json files are searched with the layout pattern and .cpp/.hpp files with the code
            // pattern. All other files are ignored.
            const bool layout = ext == ".json";
            if (!entry.is_regular_file() || !(layout || ext == ".cpp" || ext == ".hpp")) continue;
            const std::string text = readAll(entry.path());
            for (std::sregex_iterator it(text.begin(), text.end(), layout ? inLayout : inCode), end;
                 it != end; ++it)
                names.insert((*it)[1]);
        }
    }
    return names;
}

// The three sets are merged, so a name found in several places is checked once.
TEST(ImageNames, EveryNamedImageShipsAtBothScales) {
    std::set<std::string> names = composedNames();
    names.insert(ScreenNames.begin(), ScreenNames.end());
    const auto literal = namesInSources();
    names.insert(literal.begin(), literal.end());

    const fs::path folder = platform::Folders::resources();
    for (const auto& name : names) {
        const bool jpeg = name.ends_with(".jpg");
        const std::string stem = jpeg ? name.substr(0, name.size() - 4) : name;
        const std::string ext = jpeg ? ".jpg" : ".png";
        EXPECT_TRUE(fs::exists(folder / (stem + ext))) << stem + ext << " in " << folder;
        EXPECT_TRUE(fs::exists(folder / (stem + "@2x" + ext))) << stem + "@2x" + ext << " in " << folder;
        auto image = ui::Image::named(name);
        ASSERT_TRUE(image) << name;
        // JPEG names are only checked for presence and loading, not for scale.
        if (!jpeg) {
            // The 2x drawing is the 1x one at twice the pixels: one size in points.
            auto one = ui::Image::fromFile(folder / (stem + ".png"), 1.0);
            ASSERT_TRUE(one) << name;
            EXPECT_EQ(image->scale(), 2.0) << name;
            EXPECT_EQ(image->size(), one->size()) << name;
        }
    }
}

} // namespace
