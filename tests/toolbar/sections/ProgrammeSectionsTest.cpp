// Programme, host, news and audio-clip sections built from small on-air documents.

#include "SectionFixture.hpp"
#include "radio/ui/UILabelWithLink.hpp"
#include "toolbar/sections/KRInfoPanelHostInfoSection.hpp"
#include "toolbar/sections/KRInfoPanelNewsSection.hpp"
#include "toolbar/sections/KRInfoPanelProgramInfoSection.hpp"
#include "toolbar/sections/KRSponsorLine.hpp"
#include "ui/ImageView.hpp"
#include "ui/LinkLabel.hpp"
#include "ui/Screen.hpp"
#include "ui/TextLayout.hpp"
#include "ui/Touch.hpp"

#include <cmath>

namespace {

using namespace sectiontest;

// Uses SectionTest unchanged.
class ProgrammeSections : public SectionTest {};

// Collects each row's link in depth-first order. A row without a link shows as "(none)", so it
// still appears in comparisons.
std::vector<std::string> linksOf(const ui::View& section) {
    std::vector<std::string> links;
    for (const auto& label : all<UILabelWithLink>(section))
        links.push_back(label->link().value_or("(none)"));
    return links;
}

TEST_F(ProgrammeSections, ProgrammeStacksNameSponsorDescriptionAndLinkRows) {
    auto context = contextWith("Program", R"({"sponsor":{"PreText":"Sponset av","MainText":"Bakeriet"}})");
    KRInfoPanelProgramInfoSection section(context);
    // The description holds a spaced phone number and a web address. The list holds an e-mail
    // address with a space, a homepage, and a Twitter account containing & and =.
    section.content = json(
        R"({"Name":"Morgensending","Description":"Ring 22 33 44 55 eller se https://radio.example/morgen",
        "SocialMediaList":[{"Type":"E-mail","Value":"morgen post@radio.example"},
                           {"Type":"Homepage","Value":"https://radio.example/morgen"},
                           {"Type":"Twitter","Value":"@morgen&x=1"}]})");
    section.createContent();

    auto name = labelWithText(section, "Morgensending");
    ASSERT_TRUE(name);
    // The name uses the phone margin of 9 and the top padding of 15, and spans the 302-point
    // content width.
    EXPECT_EQ(name->frame().x(), 9);
    EXPECT_EQ(name->frame().y(), 15);
    EXPECT_EQ(name->frame().width(), 302);
    EXPECT_EQ(name->textAlignment(), ui::TextAlignment::Center);
    const double afterName = name->frame().maxY() + 8;

    // The sponsor line tucks 4 points into the gap under the name.
    auto pre = labelWithText(section, "Sponset av");
    auto main = labelWithText(section, "Bakeriet");
    ASSERT_TRUE(pre && main);
    EXPECT_EQ(pre->frame().y(), afterName - 4);
    // The lead-in label is 20 high, and the main text follows it after a 4-point gap.
    EXPECT_EQ(pre->frame().height(), 20);
    EXPECT_EQ(main->frame().x(), 9 + pre->frame().width() + 4);

    auto description = all<ui::LinkLabel>(section);
    ASSERT_EQ(description.size(), 1u);
    // The description starts one 24-point sponsor line below where that line began.
    EXPECT_EQ(description[0]->frame().y(), afterName - 4 + 24);
    EXPECT_EQ(description[0]->textAlignment(), ui::TextAlignment::Justified);
    ASSERT_EQ(description[0]->links().size(), 2u) << "a dialable number and a web address";
    // The spaces in the number are dropped, so its link is tel: followed by the digits alone.
    EXPECT_EQ(description[0]->links()[0].url, "tel:22334455");

    // Rows: an address with a space escaped, the page as it stands, the account without "@" and escaped.
    EXPECT_EQ(linksOf(section),
              (std::vector<std::string>{"mailto:morgen%20post@radio.example", "https://radio.example/morgen",
                                        "https://twitter.com/morgen%26x%3D1"}));
    auto icons = all<ui::ImageView>(section);
    // One icon per row, and the mail icon comes first.
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_EQ(icons[0]->image()->name(), "editorialMail");
    // Icons are indented to 25, and the first stands 12 below the description. Each row's text
    // starts 12 right of its icon.
    EXPECT_EQ(icons[0]->frame().x(), 25);
    EXPECT_EQ(icons[0]->frame().y(), description[0]->frame().maxY() + 12);
    const auto rows = all<UILabelWithLink>(section);
    EXPECT_EQ(rows[0]->frame().x(), 25 + icons[0]->frame().width() + 12);
    EXPECT_EQ(rows[0]->frame().maxX(), 311); // the section's margin on the right too
    // The last row ends 16 below its icon, and 10 of padding follow.
    const double lastRowEnd = icons[2]->frame().maxY() + 16;
    EXPECT_EQ(section.preferredHeight(), lastRowEnd + 10);

    // A touch on a row opens its address: mail through the system, the page in the app.
    rows[0]->touchesEnded({});
    EXPECT_EQ(opener->opened, std::vector<std::string>{"mailto:morgen%20post@radio.example"});
    rows[1]->touchesEnded({});
    EXPECT_EQ(presentedUrl(), "https://radio.example/morgen");
}

TEST_F(ProgrammeSections, LongLinksAndTheSponsorsLogoKeepToTheirRooms) {
    // The logo entry declares 160x40, and that declared size sets the logo's place whether or not
    // the image ever loads.
    auto context = contextWith("Program", R"({"sponsor":{"PreText":"Programmet sendes med støtte fra",
        "MainText":"Kaffebrenneriet","Images":[{"Url":"http://127.0.0.1:1/logo.png","Width":160,"Height":40}]}})");
    KRInfoPanelProgramInfoSection section(context);
    section.content = json(R"({"Name":"Formiddag","SocialMediaList":[
        {"Type":"E-mail","Value":"formiddag.med.lange.navn@skora.example"},
        {"Type":"Homepage","Value":"http://127.0.0.1:18642/page/programme/formiddag"}]})");
    section.createContent();
    // The sponsor's name ends before the logo's place, also before the logo has arrived.
    auto main = labelWithText(section, "Kaffebrenneriet");
    ASSERT_TRUE(main);
    // The sponsor's name must end at or before the left edge of the logo's frame.
    EXPECT_LE(main->frame().maxX(), KRSponsorLine::logoFrame({160, 40}, main->frame().y()).x());
    // The lead-in and the name are set small enough to show all of themselves beside it.
    auto pre = labelWithText(section, "Programmet sendes med støtte fra");
    ASSERT_TRUE(pre);
    for (const auto& label : {pre, main})
        EXPECT_LE(ui::singleLineWidth(label->text(), label->font()), label->frame().width() + 0.5)
            << label->text();
    // The lead-in ends before the name begins, so the two never overlap.
    EXPECT_LE(pre->frame().maxX(), main->frame().x());
    // Each row is set small enough to show all of itself (or, at the smallest size, goes on over
    // further lines, and the next row starts below them).
    for (const auto& row : all<UILabelWithLink>(section)) {
        // Every row fits on one line within its frame and stays inside the 311 right margin.
        EXPECT_LE(ui::singleLineWidth(row->text(), row->font()), row->frame().width()) << row->text();
        EXPECT_LE(row->frame().maxX(), 320 - 9);
    }
}

TEST_F(ProgrammeSections, AnAddressTooLongForItsRowAtTheSmallestSizeGoesOnOverFurtherLines) {
    KRInfoPanelProgramInfoSection section(contextWith("Program"));
    section.content = json(R"({"Name":"Formiddag","SocialMediaList":[
        {"Type":"Homepage","Value":"http://127.0.0.1:51221/demo/pages/programme/skora-radio-formiddag.html"},
        {"Type":"Twitter","Value":"@formiddag"}]})");
    section.createContent();
    const auto rows = all<UILabelWithLink>(section);
    ASSERT_EQ(rows.size(), 2u);
    const auto& web = rows[0];
    // Measures the address at the row's width with no line limit (0) and the row's break mode. It
    // must fit the frame height, again with half a point of slack.
    const ui::Size shown =
        ui::measureText(web->text(), web->font(), web->frame().width(), 0, web->lineBreakMode());
    EXPECT_LE(shown.height, web->frame().height() + 0.5) << "the address is cut";
    // A frame taller than one line shows that the row wrapped instead of shrinking further.
    EXPECT_GT(web->frame().height(), ui::measureText(web->text(), web->font()).height) << "on one line";
    // The Twitter row starts at or below the wrapped row's bottom.
    EXPECT_GE(rows[1]->frame().y(), web->frame().maxY()) << "the next row lies over it";
}

TEST_F(ProgrammeSections, TwitterRowOpensTheProgramWhenInstalled) {
    opener->openableSchemes.push_back("twitter");
    KRInfoPanelProgramInfoSection section(contextWith("Program"));
    section.content = json(R"({"Name":"P","SocialMediaList":[{"Type":"Twitter","Value":"@@kanal?x"}]})");
    section.createContent();
    // Both leading "@" signs are stripped, and "?" is escaped as %3F.
    EXPECT_EQ(linksOf(section), std::vector<std::string>{"twitter://user?screen_name=kanal%3Fx"});
}

TEST_F(ProgrammeSections, ProgrammeWithoutListsEndsTwelvePlusTenBelowItsText) {
    KRInfoPanelProgramInfoSection section(contextWith("Program"));
    // Facebook has no row type, so the list adds only the 12-point gap before the padding.
    section.content = json(R"({"Name":"Kveld","SocialMediaList":[{"Type":"Facebook","Value":"x"}]})");
    section.createContent();
    auto name = labelWithText(section, "Kveld");
    ASSERT_TRUE(name);
    EXPECT_TRUE(all<UILabelWithLink>(section).empty()) << "types without a row make none";
    // The name's bottom + 8 after the text + 12 for the empty list + 10 of padding.
    EXPECT_EQ(section.preferredHeight(), name->frame().maxY() + 8 + 12 + 10);
}

TEST_F(ProgrammeSections, HostPortraitChoiceAndTextColumn) {
    struct Case {
        const char* images;
        std::optional<std::string> url;
        double portraitHeight; // in the 91-point column
    } cases[] = {
        {R"([{"Url":"http://127.0.0.1:9/wide.jpg","Width":160,"Height":90,"AspectRatio":"16:9"}])",
         "http://127.0.0.1:9/wide.jpg", 90 * 91.0 / 160},
        {R"([{"Url":"http://127.0.0.1:9/wide.jpg","Width":160,"Height":90,"AspectRatio":"16:9"},
            {"Url":"http://127.0.0.1:9/tall.jpg","Width":200,"Height":300,"AspectRatio":"2:3"}])",
         "http://127.0.0.1:9/tall.jpg", 136.5},
        // No usable size: shown at 2:3 rather than at an infinite height.
        {R"([{"Url":"http://127.0.0.1:9/x.jpg","Width":0,"AspectRatio":"2:3"}])", "http://127.0.0.1:9/x.jpg",
         136.5},
        {R"([])", std::nullopt, 0},
        {R"("not a list")", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.images);
        KRInfoPanelHostInfoSection section(contextWith("Program"));
        section.content = json(
            std::string(R"({"Name":"Kari Nordmann","Description":"Programleder siden 2009.","Images":)") +
            c.images + "}");
        section.createContent();
        auto name = labelWithText(section, "Kari Nordmann");
        ASSERT_TRUE(name);
        auto images = all<ui::ImageView>(section);
        ASSERT_FALSE(images.empty());
        // The first image is always the heading icon "editorialHost", even when no portrait is
        // shown.
        EXPECT_EQ(images[0]->image()->name(), "editorialHost");
        if (c.url) {
            ASSERT_EQ(images.size(), 2u);
            // The portrait sits at the 9 margin, 32 down below the heading, in the 91-wide column.
            EXPECT_EQ(images[1]->frame(), ui::Rect(9, 32, 91, c.portraitHeight));
            EXPECT_TRUE(std::isfinite(images[1]->frame().height()));
            // The text column starts at 109 = 9 + 91 + 9 and is 202 = 311 - 109 wide.
            EXPECT_EQ(name->frame().x(), 109);
            EXPECT_EQ(name->frame().width(), 202);
        } else {
            EXPECT_EQ(images.size(), 1u);
            EXPECT_EQ(name->frame().x(), 9);
            EXPECT_EQ(name->frame().width(), 302);
        }
        EXPECT_EQ(name->frame().y(), 32);
        auto description = labelWithText(section, "Programleder siden 2009.");
        ASSERT_TRUE(description);
        // The description follows the name with no gap between them.
        EXPECT_EQ(description->frame().y(), name->frame().maxY());
        const double textEnd = description->frame().maxY();
        // The height is whichever ends lower, the text or the portrait, then 12 + 10. With no
        // portrait, the portrait height is 0.
        EXPECT_EQ(section.preferredHeight(), std::max(textEnd, 32 + c.portraitHeight) + 12 + 10);
    }
}

TEST_F(ProgrammeSections, HostOnTabletDoublesTheColumnAndGaps) {
    ui::ScopedScreen tablet({768, 1024});
    KRInfoPanelHostInfoSection section(contextWith("Program"));
    section.content =
        json(R"({"Name":"Ola","Images":[{"Url":"http://127.0.0.1:9/p.jpg","Width":100,"Height":150}],
        "SocialMediaList":[{"Type":"Homepage","Value":"https://radio.example/ola"}]})");
    section.createContent();
    auto images = all<ui::ImageView>(section);
    ASSERT_EQ(images.size(), 3u); // heading icon, portrait, row icon
    // On a tablet everything doubles: the margin is 18, the top is 64 and the column is 182 wide.
    // A 100x150 picture at 182 wide is 273 high.
    EXPECT_EQ(images[1]->frame(), ui::Rect(18, 64, 182, 273));
    // 218 = 18 + 182 + 18.
    EXPECT_EQ(labelWithText(section, "Ola")->frame().x(), 218);
    // The row icon starts 24 below the portrait, twice the phone's 12.
    EXPECT_EQ(images[2]->frame().y(), 64 + 273 + 24);
    // The row's 16-point gap stays the same, but the bottom padding doubles to 20.
    EXPECT_EQ(section.preferredHeight(), images[2]->frame().maxY() + 16 + 20);
}

// The cases give a full document, one with only a title, and one with a null lead and a numeric
// text.
TEST_F(ProgrammeSections, NewsKeepsGapsForMissingTexts) {
    struct Case {
        const char* doc;
    } cases[] = {{R"({"Title":"Brann i sentrum","LeadText":"Kort","Text":"Lang tekst"})"},
                 {R"({"Title":"Brann i sentrum"})"},
                 {R"({"Title":"Brann i sentrum","LeadText":null,"Text":42})"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        KRInfoPanelNewsSection section(contextWith("News"));
        section.content = json(c.doc);
        section.createContent();
        auto labels = all<ui::Label>(section);
        // A label is made for each of the three texts even when the text is missing or not a
        // string, so the gaps stay the same.
        ASSERT_EQ(labels.size(), 3u);
        EXPECT_EQ(labels[0]->frame().y(), 15);
        double y = 15;
        for (const auto& label : labels) {
            EXPECT_EQ(label->frame().y(), y);
            EXPECT_EQ(label->frame().x(), 9);
            EXPECT_EQ(label->textAlignment(), ui::TextAlignment::Left);
            // Each label starts 8 below the one before it, and the section ends 10 below the last
            // gap.
            y = label->frame().maxY() + 8;
        }
        EXPECT_EQ(section.preferredHeight(), y + 10);
    }
}

} // namespace
