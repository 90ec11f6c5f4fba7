#include "ui/TextLayout.hpp"

#include "ui/Font.hpp"
#include "ui/Label.hpp"

#include <gtest/gtest.h>
#include <pango/pango.h>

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

// A light cut set so small that its strokes would be thinner than a pixel takes the regular weight;
// from 10 points on it keeps its own.
TEST(Font, LightCutsBelowTenPointsTakeTheRegularWeight) {
    for (const char* name : {"Avenir-Light", "HelveticaNeue-Light", "HelveticaNeue-UltraLight"}) {
        EXPECT_EQ(Font(name, 8).installedFace(), Font("HelveticaNeue", 8).installedFace()) << name;
        EXPECT_NE(Font(name, 10).installedFace(), Font("HelveticaNeue", 10).installedFace()) << name;
    }
    EXPECT_EQ(Font("HelveticaNeue-Bold", 8).installedFace(), "DejaVu Sans Bold 8");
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

// Document texts: what is set is bounded, and a run without a break gets places to break (Pango
// would otherwise measure ever shorter parts of the rest of the run for each line: quadratic).
TEST(TextLayout, LongTextsAreBoundedAndUnbrokenRunsBreakWithOffsetsOfTheGivenText) {
    Font font("HelveticaNeue", 13);
    const std::string huge(300 * 1024, 'x');
    ui::TextLayout bounded(huge, font, 290);
    const std::string set = pango_layout_get_text(bounded.pango());
    EXPECT_LT(set.size(), ui::TextLayout::MaxTextBytes * 3 / 2);
    EXPECT_TRUE(set.ends_with("\u2026")) << "the rest is left out behind an ellipsis";

    // An unbroken run wraps into full lines; every offset handed back is one of the given text.
    const std::string run = "Lenke: " + std::string(2000, 'w') + " slutt";
    ui::TextLayout wrapped(run, font, 290);
    EXPECT_GT(wrapped.lineCount(), 10);
    EXPECT_LE(wrapped.size().width, 290);
    const std::string setRun = pango_layout_get_text(wrapped.pango());
    EXPECT_GT(setRun.size(), run.size()); // break opportunities were added
    for (std::size_t given : {std::size_t(0), std::size_t(100), std::size_t(1500), run.size()})
        EXPECT_EQ(wrapped.givenOffset(wrapped.setOffset(given)), given);
    const std::size_t fits = ui::fittingLength(run, font, {290, 3 * ui::measureText("W", font).height});
    EXPECT_GT(fits, 20u);
    EXPECT_LT(fits, run.size());
    EXPECT_EQ(run.substr(0, 7), "Lenke: ");
    auto index = wrapped.indexAt({1, wrapped.size().height - 1});
    ASSERT_TRUE(index);
    EXPECT_LE(*index, run.size());
    EXPECT_GT(*index, 1900u) << "the last line lies near the end of the given text";
    // Ordinary prose is set as given.
    const std::string prose = "Musikk, nyheter og samtaler hele morgenen";
    EXPECT_EQ(std::string(pango_layout_get_text(ui::TextLayout(prose, font, 100).pango())), prose);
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
