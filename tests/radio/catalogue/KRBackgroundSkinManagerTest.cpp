/*
 * Checks the channel style presets, per-channel title colours, built-in skins picked by the
 * screen's pixel size, wallpapers set per channel name, and background selection, which only logs.
 * The style test needs no fixture. The other tests run on CatalogueTest, which supplies the
 * resources that addResource writes. Title colours go through the shared manager, and wallpapers
 * go through locally built managers.
 */
#include "radio/catalogue/KRBackgroundSkinManager.hpp"

#include "CatalogueTestSupport.hpp"
#include "platform/Log.hpp"

namespace {

using SkinManagerTest = CatalogueTest;

// The dark preset is applied after the light one, so every field checked here must be overwritten
// by the second call; none of them may merely keep its light value.
TEST(KRChannelStyleTest, Presets) {
    KRChannelStyle style;
    style.configureDefaultLightStyle();
    EXPECT_EQ(style.colorForTimelinePlayingNowItem, ui::Color::whiteColor());
    EXPECT_TRUE(style.colorForTimelineItem.near(ui::Color::white(0.722)));
    EXPECT_EQ(style.timelineShadowRadius, 2.5f);
    EXPECT_EQ(style.timelineActivityStyle, 1);
    EXPECT_EQ(style.statusBarStyle, 1);
    EXPECT_TRUE(style.contentIsLight);
    style.configureDefaultDarkStyle();
    EXPECT_EQ(style.colorForTimelinePlayingNowItem, ui::Color::black());
    EXPECT_TRUE(style.colorForTimelineItem.near(ui::Color::white(0.278)));
    EXPECT_EQ(style.timelineShadowRadius, 1.0f);
    EXPECT_EQ(style.timelineActivityStyle, 2);
    EXPECT_EQ(style.statusBarStyle, 0);
    EXPECT_FALSE(style.contentIsLight);
}

TEST_F(SkinManagerTest, TitleColours) {
    auto& skins = KRBackgroundSkinManager::sharedManager();
    // An unset channel reads as black. After "#d4142b" is set, its pairs d4, 14 and 2b give 212,
    // 20 and 43, which is why near() is compared with rgba8(212, 20, 43).
    EXPECT_EQ(KRBackgroundSkinManager::titleColorForChannelId(3), ui::Color::black());
    skins.setTitleColor("#d4142b", 3);
    EXPECT_TRUE(KRBackgroundSkinManager::titleColorForChannelId(3).near(ui::Color::rgba8(212, 20, 43)));
    // Texts that are not a number sign and six hexadecimal digits give the default, never a read
    // beyond their end.
    for (const char* bad : {"#d41", "#", "", "#zz142b", "d4142b"}) {
        skins.setTitleColor(bad, 4);
        EXPECT_EQ(KRBackgroundSkinManager::titleColorForChannelId(4), ui::Color::black()) << bad;
    }
}

// Only resources whose name carries this screen's pixel size become skins, keyed by channel name.
// The 750 by 1334 file is left out, so two skins remain, each with its own loaded wallpaper and
// its own row of style values.
TEST_F(SkinManagerTest, SeedsBuiltInSkinsForTheScreenInPixels) {
    addResource("skin_radio_640_1136.png", 4, 4);
    addResource("skin_klassisk_640_1136.png", 4, 4);
    addResource("skin_pop_750_1334.png", 4, 4); // another phone: not this screen
    KRBackgroundSkinManager skins;
    ASSERT_EQ(skins.backgrounds().size(), 2u);
    const auto& first = skins.backgrounds().at("Skora Radio");
    EXPECT_TRUE(first->wallpaperImage);
    EXPECT_TRUE(first->contentIsLight);
    EXPECT_EQ(first->colorForTimelineItem, ui::Color::whiteColor()); // the first row's own colour
    EXPECT_EQ(skins.backgrounds().at("Skora Klassisk")->statusBarStyle, 1);
}

// A null image for an unknown name creates nothing. The first real image creates a dark-content
// style. Later images swap the wallpaper on that same style object, so a pointer taken earlier
// sees the change.
TEST_F(SkinManagerTest, CatalogueWallpapers) {
    KRBackgroundSkinManager skins;
    skins.setBackground(nullptr, "Nowhere");
    EXPECT_TRUE(skins.backgrounds().empty());

    auto wallpaper = ui::Image::create(4, 4);
    skins.setBackground(wallpaper, "Skora Jazz");
    auto style = skins.backgrounds().at("Skora Jazz");
    EXPECT_EQ(style->wallpaperImage, wallpaper);
    EXPECT_FALSE(style->contentIsLight);

    skins.setBackground(nullptr, "Skora Jazz"); // a nil image never removes a wallpaper
    EXPECT_EQ(skins.backgrounds().at("Skora Jazz")->wallpaperImage, wallpaper);
    auto other = ui::Image::create(2, 2);
    skins.setBackground(other, "Skora Jazz");
    EXPECT_EQ(skins.backgrounds().at("Skora Jazz"), style);
    EXPECT_EQ(style->wallpaperImage, other);
}

// Five calls leave no current style or image. The log names a built-in channel for one id besides
// the passed name. It also holds six completion lines for five calls, so at least one id logs
// completion twice.
TEST_F(SkinManagerTest, SelectionIsOnlyLogged) {
    KRBackgroundSkinManager skins;
    platform::LogCapture log;
    for (int id : {1, 13, 14, 15, 99})
        skins.selectBackgroundForChannel("Any", id);
    EXPECT_FALSE(skins.currentStyle());
    EXPECT_TRUE(log.contains("Selecting background for channel Skora Radio"));
    EXPECT_TRUE(log.contains("Selecting background for channel Any"));
    EXPECT_FALSE(skins.currentBackgroundImage());
    EXPECT_EQ(log.count("Done setting background"), 6u);
}

} // namespace
