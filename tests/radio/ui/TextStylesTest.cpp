/*
 * Checks the font, colour and text-measuring tables against expected values. Expected lists the 55
 * numbered styles by face and phone size. fontForElement must double every size on a screen at
 * least 768 points tall, and fall back to HelveticaNeue-Light 14 (scaled) for numbers outside the
 * table. setStyle must apply named font and colour pairs, and web colour parsing, lightness and
 * mixing are covered too.
 */
#include "radio/ui/NSStringFontSize.hpp"
#include "radio/ui/UIColorAppColors.hpp"
#include "radio/ui/UIColorUIColor_WebColor.hpp"
#include "radio/ui/UIFontAppFonts.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "radio/ui/UILabelLabelWithStyle.hpp"
#include "ui/Screen.hpp"

#include <array>
#include <gtest/gtest.h>

namespace {

using ui::Color;
using ui::Font;

// These are short names for the faces the table repeats.
constexpr const char* H = "HelveticaNeue";
constexpr const char* HM = "HelveticaNeue-Medium";
constexpr const char* HL = "HelveticaNeue-Light";
constexpr const char* HU = "HelveticaNeue-UltraLight";
constexpr const char* AM = "AvenirNext-Medium";

// A face name with its phone size; the tablet size is twice this.
struct Style {
    const char* face;
    double phone;
};

// The numbered styles as the screens cite them.
constexpr std::array<Style, 55> Expected{{
    {HL, 14},
    {AM, 24},
    {AM, 14},
    {"AvenirNext-MediumItalic", 9},
    {AM, 12},
    {HU, 38},
    {HU, 19},
    {HU, 15},
    {HL, 14},
    {HU, 17},
    {HL, 11},
    {HL, 11},
    {H, 15},
    {H, 12},
    {HL, 23},
    {HU, 25},
    {HL, 14},
    {HL, 14},
    {HM, 14},
    {HM, 11},
    {HM, 14},
    {HM, 14},
    {HM, 11},
    {HL, 11},
    {HM, 10},
    {HL, 10},
    {HU, 25},
    {HM, 14},
    {HM, 11},
    {HL, 11},
    {HU, 22},
    {H, 11},
    {H, 11},
    {HL, 10},
    {HM, 10},
    {HL, 10},
    {HM, 11},
    {H, 11},
    {HL, 11},
    {HM, 11},
    {H, 11},
    {HM, 11},
    {H, 14},
    {HL, 11},
    {HM, 10},
    {HL, 10},
    {HM, 11},
    {HL, 11},
    {HL, 11},
    {HL, 11},
    {HU, 20},
    {HM, 12},
    {HL, 12},
    {"Avenir-Roman", 24},
    {"Avenir-Light", 10},
}};

// The test runs on a 568-tall phone screen and a 1024-tall tablet screen, where the factor is 2.
// Styles 16 and 17 are listed here beside -1, 55 and 1000 because they must equal the fallback
// font.
TEST(UIFontKovra, EveryStyleOnPhoneAndTablet) {
    for (double height : {568.0, 1024.0}) {
        ui::ScopedScreen screen({320, height});
        double factor = height >= 768 ? 2 : 1;
        for (int i = 0; i < 55; ++i)
            EXPECT_EQ(UIFontKovra::fontForElement(i), Font(Expected[i].face, Expected[i].phone * factor))
                << "style " << i << " height " << height;
        for (int i : {16, 17, -1, 55, 1000})
            EXPECT_EQ(UIFontKovra::fontForElement(i), Font(HL, 14 * factor)) << i;
    }
}

// The tablet rule goes by height alone. At 1024 x 768, style 5 at 38 doubles to 76, while one
// point less keeps 38. Styles 21 to 23 must resolve to the same fonts as 27 to 29.
TEST(UIFontKovra, TabletRuleAtTheEdge) {
    {
        ui::ScopedScreen tablet({1024, 768});
        EXPECT_EQ(UIFontKovra::fontForElement(5), Font(HU, 76));
    }
    ui::ScopedScreen phone({1024, 767});
    EXPECT_EQ(UIFontKovra::fontForElement(5), Font(HU, 38));
    EXPECT_EQ(UIFontKovra::fontForElement(21), UIFontKovra::fontForElement(27));
    EXPECT_EQ(UIFontKovra::fontForElement(22), UIFontKovra::fontForElement(28));
    EXPECT_EQ(UIFontKovra::fontForElement(23), UIFontKovra::fontForElement(29));
    EXPECT_EQ(UIFontKovra::helveticaBoldWithSize(9), Font("HelveticaNeue-Bold", 9));
}

// On a phone, setStyle applies the named font and colour. A style with no colour keeps the label's
// grey, and an unknown name changes nothing. On a tablet only the "_ipad" font is applied.
TEST(UILabelLabelWithStyle, SetStyleTable) {
    const Color purple = Color::rgba8(0x90, 0x00, 0x5A), red = Color::rgba8(0xD4, 0x14, 0x2B),
                grey(0.5, 0.5, 0.5);
    struct Case {
        const char* name;
        double height;
        Font font;
        Color color;
    } cases[] = {
        {"MenuTitle", 568, {"Avenir-Light", 10}, Color::black()},
        {"ChannelPickerElementTitle", 568, {"Avenir-Medium", 11}, purple},
        {"TimelineTimeTextOnAir", 568, {"Avenir-Medium", 14}, red},
        {"SponsorTitle", 568, {"Avenir-Book", 11}, grey}, // no colour: kept
        {"NoSuchStyle", 568, {"Georgia", 13}, grey},      // nothing changes
        // Tablets: the "_ipad" font, and the colour as it was (there are no "_ipad" colours).
        {"NowPlayingElementTitle", 1024, {"Avenir-Medium", 56}, grey},
        {"MenuTitle", 1024, {"Avenir-Light", 20}, grey},
        {"PodcastElapsed", 1024, {"Avenir-Light", 16}, grey},
        {"SponsorTitle", 1024, {"Avenir-Book", 22}, grey},
    };
    for (const auto& c : cases) {
        ui::ScopedScreen screen({320, c.height});
        ui::Label label;
        label.setFont({"Georgia", 13});
        label.setTextColor(grey);
        UILabelLabelWithStyle::setStyle(label, c.name);
        EXPECT_EQ(label.font(), c.font) << c.name << " " << c.height;
        EXPECT_TRUE(label.textColor().near(c.color))
            << c.name << " " << c.height << " " << label.textColor().description();
    }
}

// The _ipad variant doubles the size (9 becomes 18). Adding the suffix twice resolves to nothing.
// colorForSelector has no SponsorTitle entry and no _ipad entries, which is why setStyle keeps the
// colour in those cases.
TEST(UIFontAppFonts, IpadVariantsAreTwiceAndSelectorsResolve) {
    EXPECT_EQ(UIFontAppFonts::fontForVelgKanalTitle(), Font("Avenir-Book", 9));
    EXPECT_EQ(UIFontAppFonts::fontForVelgKanalTitle_ipad(), Font("Avenir-Book", 18));
    EXPECT_EQ(UIFontAppFonts::fontForSelector("fontForPodcastScrollText_ipad"), Font("Avenir-Medium", 48));
    EXPECT_FALSE(UIFontAppFonts::fontForSelector("fontForPodcastScrollText_ipad_ipad"));
    EXPECT_FALSE(UIColorAppColors::colorForSelector("colorForSponsorTitle"));
    EXPECT_FALSE(UIColorAppColors::colorForSelector("colorForMenuTitle_ipad"));
    EXPECT_TRUE(UIColorAppColors::colorForMetadataTitleText().near(Color::rgba8(0x90, 0, 0x5A)));
}

// webColor reads only the first six characters as three hex byte pairs, in either case, and
// ignores what follows. Fewer than six characters, a non-hex character, a '#' or a space gives
// nullopt. googleWebColor accepts the '#' form, and nullopt or a short value gives nothing.
TEST(UIColorWebColor, WebColourTable) {
    struct Case {
        const char* text;
        std::optional<Color> expected;
    } cases[] = {
        {"90005a", Color(144 / 255.0, 0, 90 / 255.0, 1)},
        {"90005A", Color(144 / 255.0, 0, 90 / 255.0, 1)},
        {"FFFFFF", Color(1, 1, 1, 1)},
        {"000000extra", Color(0, 0, 0, 1)}, // only the first six count
        {"12345", std::nullopt},            // short
        {"", std::nullopt},
        {"GG0000", std::nullopt}, // not hexadecimal
        {"#12345", std::nullopt},
        {"12 456", std::nullopt},
    };
    for (const auto& c : cases) {
        auto color = UIColorWebColor::webColor(c.text);
        ASSERT_EQ(color.has_value(), c.expected.has_value()) << c.text;
        if (color) {
            EXPECT_TRUE(color->near(*c.expected, 1e-9)) << c.text;
        }
    }
    EXPECT_TRUE(
        UIColorWebColor::googleWebColor("#d4142b")->near(Color(212 / 255.0, 20 / 255.0, 43 / 255.0), 1e-9));
    EXPECT_FALSE(UIColorWebColor::googleWebColor(std::nullopt));
    EXPECT_FALSE(
        UIColorWebColor::googleWebColor("#d41")); // a short catalogue colour reads nothing past its end
    EXPECT_EQ(UIColorWebColor::webColor("336699", 0.25)->alpha, 0.25);
    EXPECT_EQ(UIColorWebColor::webColorAlpha50("336699")->alpha, 0.5);
    // Two hex digits make one byte value, e.g. '0','a' gives 10. A character that is not a hex
    // digit gives an empty result.
    EXPECT_EQ(UIColorWebColor::valueForHexdigits('F', 'F'), 255.0f);
    EXPECT_EQ(UIColorWebColor::valueForHexdigits('0', 'a'), 10.0f);
    EXPECT_FALSE(UIColorWebColor::valueForHexdigits('Z', '0'));
}

// Lightness is a weighted channel sum, e.g. 0.2126 + 0.7152 = 0.9278 for yellow. A grey of 0.84 is
// not light, so the threshold lies above 0.84 and at most 0.9278. Mixing weights the first colour
// by 0.25: red channel 0.25·1 + 0.75·0.5 = 0.625. The result is opaque whatever the inputs' alpha.
TEST(UIColorWebColor, LightnessAndMixing) {
    EXPECT_TRUE(UIColorWebColor::isLight(Color(1, 1, 1)));
    EXPECT_FALSE(UIColorWebColor::isLight(Color(0.84, 0.84, 0.84)));
    EXPECT_TRUE(UIColorWebColor::isLight(Color(1, 1, 0)));  // 0.9278
    EXPECT_FALSE(UIColorWebColor::isLight(Color(0, 1, 1))); // 0.7874
    Color mixed = UIColorWebColor::mixedColor(Color(1, 0, 0, 0.3), Color::white(0.5), 0.25);
    EXPECT_TRUE(mixed.near(Color(0.625, 0.375, 0.375, 1), 1e-9));
}

// The size is for one line, so the height equals that of a single character. fontSizeWithFont
// keeps the given size when the text fits, and otherwise shrinks it but never below 1.
TEST(NSStringFontSize, OneLineSizeAndShrinkToFit) {
    Font font("HelveticaNeue", 14);
    ui::Size one = NSStringFontSize::textSizeWithFont("12:34 / 56:07", font);
    EXPECT_GT(one.width, 40);
    EXPECT_EQ(one.height, NSStringFontSize::textSizeWithFont("x", font).height);
    EXPECT_EQ(NSStringFontSize::fontSizeWithFont("Kort", font, {200, 100}), 14);
    double shrunk = NSStringFontSize::fontSizeWithFont("En ganske lang tittel på et program", font, {80, 20});
    EXPECT_LT(shrunk, 14);
    EXPECT_GE(shrunk, 1);
}

} // namespace
