// The section base, its heading and "MER" link, and the two simple kinds.

#include "SectionFixture.hpp"
#include "radio/ui/NSStringFontSize.hpp"
#include "radio/ui/UIButtonWithBlock.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/KRInfoPanelNameSection.hpp"
#include "toolbar/sections/KRInfoPanelProgressSection.hpp"
#include "ui/ActivityIndicator.hpp"
#include "ui/Dump.hpp"
#include "ui/ImageView.hpp"
#include "ui/Screen.hpp"

#include <algorithm>

namespace {

using namespace sectiontest;

// Adds nothing to SectionTest, which installs the recording opener and the presenter for the
// in-app browser, and builds contexts from small JSON documents.
class Contract : public SectionTest {};

// A kind that shows the heading and the link, as the artist sections do.
class HeadedSection : public KRToolbarInfoSection {
public:
    using KRToolbarInfoSection::KRToolbarInfoSection;
    // Builds only the pieces the base class offers: a heading whose icon image is "metaImages"
    // beside the text "Bilder", then the "MER" link. This lets the tests check the base layout
    // without any kind-specific content.
    void createContent() override {
        addTitle("Bilder", "metaImages");
        // Adds the link after the heading. The MoreLink test shows that this creates buttons only
        // when a non-empty link address was set before createContent.
        addMoreIcon();
    }
};

// Phone metrics are 9/32/25 with 320x120 content, and the tablet case doubles each of them. The
// 1024x767 case still gets 320 wide content, so the content width is not simply the screen width,
// and a large width alone does not make a tablet.
TEST_F(Contract, BaseMetricsFollowTheTabletRule) {
    struct Case {
        ui::Size screen;
        double side, top, bottom, width, height;
    } cases[] = {
        {{320, 568}, 9, 32, 25, 320, 120},
        {{768, 1024}, 18, 64, 50, 768, 240},
        {{1024, 767}, 9, 32, 25, 320, 120}, // a wide but low screen is a phone
    };
    for (const auto& c : cases) {
        // Holds the screen size only for this case, so it must outlive the section built and
        // measured below it.
        ui::ScopedScreen screen(c.screen);
        KRToolbarInfoSection section(contextWith("Music"));
        EXPECT_EQ(section.sideMargin(), c.side);
        EXPECT_EQ(section.topMagin(), c.top);
        EXPECT_EQ(section.bottomMargin(), c.bottom);
        EXPECT_EQ(section.contentSize(), ui::Size(c.width, c.height));
        // A freshly built section has no frame yet and an opaque white background.
        EXPECT_EQ(section.frame(), ui::Rect());
        EXPECT_EQ(section.backgroundColor(), ui::Color::white(1, 1));
    }
}

// The cases trace the fallback order: a non-empty title, then the context's artistName, then the
// content's programName. A null programName gives an empty label, and a numeric programName 17 is
// shown as the text "17".
TEST_F(Contract, NameSectionPrefersTitleThenArtistThenProgramme) {
    struct Case {
        std::optional<std::string> title;
        std::string artist;
        std::string content;
        std::string shown;
    } cases[] = {
        {"Trafikk", "Kari", R"({"programName":"Morgen"})", "Trafikk"},
        {std::nullopt, "Kari", R"({"programName":"Morgen"})", "Kari"},
        {std::nullopt, "", R"({"programName":"Morgen"})", "Morgen"},
        {"", "Kari", R"({"programName":"Morgen"})", "Morgen"}, // an empty title gives way to the programme
        {std::nullopt, "", R"({"programName":null})", ""},
        {std::nullopt, "", R"({"programName":17})", "17"},
    };
    for (const auto& c : cases) {
        auto context = contextWith("Music", c.content);
        context->artistName = c.artist;
        KRInfoPanelNameSection section(context);
        section.title = c.title;
        section.createContent();
        auto label = all<ui::Label>(section);
        // Whichever source wins, the section makes exactly one label.
        ASSERT_EQ(label.size(), 1u);
        EXPECT_EQ(label[0]->text(), c.shown) << c.content;
        // On the default phone screen, x 9 is the side margin and the width is 302 = 320 - 2 x 9.
        // The label sits 10 from the top and is 60 high, and 10 more below it gives the preferred
        // height of 80.
        EXPECT_EQ(label[0]->frame(), ui::Rect(9, 10, 302, 60)); // within the margins
        EXPECT_EQ(label[0]->textAlignment(), ui::TextAlignment::Center);
        EXPECT_EQ(section.preferredHeight(), 80);
    }
    // The no-data text is wider than a line: it takes two, and all of it shows, within the section.
    for (bool tablet : {false, true}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        ui::ScopedScreen screen(tablet ? ui::Size(768, 1024) : ui::Size(320, 568));
        KRInfoPanelNameSection section(contextWith("Podcast"));
        section.title = "Ingen informasjon tilgjengelig";
        section.createContent();
        auto label = all<ui::Label>(section).at(0);
        // Measures the text within the label's own line limit. The next check measures it with no
        // limit, and equal heights mean the limit drops no line.
        const ui::Size needed =
            ui::measureText(*section.title, label->font(), label->frame().width(), label->numberOfLines());
        EXPECT_EQ(ui::measureText(*section.title, label->font(), label->frame().width()).height,
                  needed.height)
            << "no line is dropped";
        EXPECT_LE(needed.height, label->frame().height());
        // The label's bottom plus a 10-point gap must still lie inside the section's preferred
        // height.
        EXPECT_LE(label->frame().maxY() + 10, section.preferredHeight());
    }
}

// Builds the section on both screens. On a phone the 40-point spinner sits at x 140, which is (320
// - 40) / 2; on a tablet it sits at the fixed 374 named in the test.
TEST_F(Contract, ProgressSectionStandsAt374OnTablets) {
    for (bool tablet : {false, true}) {
        ui::ScopedScreen screen(tablet ? ui::Size(768, 1024) : ui::Size(320, 568));
        KRInfoPanelProgressSection section(contextWith("Music"));
        section.createContent();
        auto spinner = all<ui::ActivityIndicator>(section);
        ASSERT_EQ(spinner.size(), 1u);
        EXPECT_EQ(spinner[0]->frame(), ui::Rect(tablet ? 374 : 140, 20, 40, 40));
        // The spinner is already turning and gray as soon as createContent returns, without any
        // further call.
        EXPECT_TRUE(spinner[0]->isAnimating());
        EXPECT_EQ(spinner[0]->style(), ui::ActivityIndicatorStyle::Gray);
        EXPECT_EQ(section.preferredHeight(), tablet ? 160 : 80);
    }
}

// The icon stands at the side margin and half the top margin. The title starts after the icon plus
// a 4-point gap (8 on a tablet) and is 100 (200) wide.
TEST_F(Contract, HeadingPutsTheTitleBesideTheIconAndNeverCutsItsLine) {
    for (bool tablet : {false, true}) {
        ui::ScopedScreen screen(tablet ? ui::Size(768, 1024) : ui::Size(320, 568));
        HeadedSection section(contextWith("Music"));
        section.createContent();
        auto images = all<ui::ImageView>(section);
        ASSERT_FALSE(images.empty());
        auto icon = images[0];
        // Asserting here keeps the name and size checks below from dereferencing a missing image.
        ASSERT_TRUE(icon->image());
        EXPECT_EQ(icon->image()->name(), "metaImages");
        const ui::Size iconSize = icon->image()->size();
        const double x = tablet ? 18 : 9, y = tablet ? 10 : 5;
        EXPECT_EQ(icon->frame(), ui::Rect(x, y, iconSize.width, iconSize.height));
        auto title = labelWithText(section, "Bilder");
        ASSERT_TRUE(title);
        // Measures one line of "Bilder" in the font for element 18. The title's height is the
        // larger of this line and the icon, so a font taller than the icon does not cut the line.
        const ui::Size line = NSStringFontSize::textSizeWithFont("Bilder", UIFontKovra::fontForElement(18));
        EXPECT_EQ(title->frame(), ui::Rect(x + iconSize.width + (tablet ? 8 : 4), y, tablet ? 200 : 100,
                                           std::max(iconSize.height, line.height)))
            << (tablet ? "tablet" : "phone");
    }
}

// The first block shows that an empty address makes no buttons at all. The second block sets a
// real address before createContent and expects two buttons.
TEST_F(Contract, MoreLinkOnlyWithAnAddressAndBothButtonsOpenIt) {
    {
        HeadedSection section(contextWith("Music"));
        section.setMoreLinkUrl("");
        section.createContent();
        EXPECT_TRUE(all<UIButtonWithBlock>(section).empty());
    }
    HeadedSection section(contextWith("Music"));
    section.setMoreLinkUrl("https://radio.example/artist");
    section.createContent();
    auto buttons = all<UIButtonWithBlock>(section);
    ASSERT_EQ(buttons.size(), 2u);
    // The image button comes first because all<> walks subviews depth first in insertion order.
    auto imageButton = buttons[0];
    auto textButton = buttons[1];
    ASSERT_TRUE(imageButton->currentImage());
    EXPECT_EQ(imageButton->currentImage()->name(), "metaMoreNew");
    const ui::Size image = imageButton->currentImage()->size();
    // Puts the image in the bottom-right corner of the 320x120 phone content: 9 from the right
    // edge and 7 from the bottom.
    EXPECT_EQ(imageButton->frame(),
              ui::Rect(320 - 9 - image.width, 120 - 7 - image.height, image.width, image.height));
    EXPECT_EQ(textButton->currentTitle(), "MER");
    // The "MER" text ends 4 points left of the image.
    EXPECT_EQ(textButton->frame().maxX(), imageButton->frame().x() - 4);
    EXPECT_EQ(textButton->frame().height(), image.height);
    // Above the image's centre line by half the difference of the heights, as drawn.
    EXPECT_LE(textButton->frame().y(), imageButton->frame().y());

    for (const auto& button : buttons) {
        // Dismisses any earlier presentation before each tap, so presentedUrl reports only what
        // this button opened.
        presenter->dismissViewController(false);
        button->sendTap();
        EXPECT_EQ(presentedUrl(), "https://radio.example/artist");
    }
}

} // namespace
