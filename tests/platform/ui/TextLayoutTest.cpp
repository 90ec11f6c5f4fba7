#include "ui/TextLayout.hpp"

#include "ui/Font.hpp"
#include "ui/Label.hpp"

#include <gtest/gtest.h>

namespace {

using ui::Font;

TEST(Font, EveryNamedFaceMapsToAnInstalledFace) {
    for (const char* name :
         {"HelveticaNeue", "HelveticaNeue-Bold", "HelveticaNeue-Medium", "HelveticaNeue-Light",
          "HelveticaNeue-UltraLight", "AvenirNext-Medium", "AvenirNext-MediumItalic", "Avenir-Roman",
          "Avenir-Light", "Avenir-Book", "Avenir-Medium"}) {
        EXPECT_TRUE(Font::isKnownFace(name)) << name;
        EXPECT_NE(Font(name, 14).installedFace().find("DejaVu"), std::string::npos) << name;
    }
    // Text set in each face has a width: the face resolved to real glyphs.
    EXPECT_GT(ui::singleLineWidth("Nyheter", Font("Avenir-Light", 14)), 10);
}

TEST(Font, DescriptionIgnoresTheProcessLocale) {
    // The test main runs under nb_NO, whose decimal separator is a comma.
    EXPECT_EQ(Font("HelveticaNeue-Light", 14.5).description(), "HelveticaNeue-Light 14.5");
}

TEST(TextLayout, MeasuresLinesWidthsAndLimits) {
    Font font("HelveticaNeue", 14);
    std::string text = "Musikk, nyheter og samtaler hele morgenen med gode gjester";
    double oneLine = ui::singleLineWidth(text, font);
    ui::Size wrapped = ui::measureText(text, font, 100);
    EXPECT_LE(wrapped.width, 100);
    EXPECT_GT(wrapped.height, ui::measureText("M", font).height * 2.5);
    EXPECT_GT(oneLine, 300);
    // Doubling the size roughly doubles the width.
    EXPECT_NEAR(ui::singleLineWidth(text, font.withSize(28)) / oneLine, 2.0, 0.1);
    // A line limit caps the height at that many lines.
    ui::TextLayout two(text, font, 100, 2, ui::LineBreakMode::WordWrap);
    EXPECT_EQ(two.lineCount(), 2);
    EXPECT_LT(two.size().height, wrapped.height);
    EXPECT_EQ(ui::measureText("", font).width, 0);
}

TEST(TextLayout, FittingLengthEndsOnWholeLines) {
    Font font("HelveticaNeue-Light", 11);
    std::string text =
        "Første linje med tekst som går over flere linjer i en smal boks, og enda mer tekst etterpå.";
    double lineHeight = ui::measureText("Ag", font).height;
    size_t none = ui::fittingLength(text, font, {80, lineHeight * 0.5});
    size_t one = ui::fittingLength(text, font, {80, lineHeight * 1.2});
    size_t all = ui::fittingLength(text, font, {80, 1000});
    EXPECT_EQ(none, 0u);
    EXPECT_GT(one, 0u);
    EXPECT_LT(one, all);
    EXPECT_EQ(all, text.size());
    // The prefix that fits, set in the same box, is one line.
    EXPECT_EQ(ui::TextLayout(text.substr(0, one), font, 80).lineCount(), 1);
    // Never in the middle of "ø" (two bytes).
    EXPECT_NE(static_cast<unsigned char>(text[one]) & 0xC0, 0x80);
}

TEST(Label, SizeThatFitsFollowsLinesAndInvalidUtf8IsSafe) {
    ui::Label label({0, 0, 100, 20});
    label.setFont(Font("HelveticaNeue", 14));
    label.setText("En lang tekst som ikke får plass på en linje");
    ui::Size single = label.sizeThatFits({100, 0});
    label.setNumberOfLines(0);
    ui::Size many = label.sizeThatFits({100, 0});
    EXPECT_LE(many.width, 100);
    EXPECT_GT(many.height, single.height);
    label.setText(std::string("bad \xC3\x28 bytes"));
    EXPECT_GT(label.sizeThatFits({}).width, 0);
}

} // namespace
