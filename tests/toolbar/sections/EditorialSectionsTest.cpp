// Editorial, sponsor and commercial-free parts of 5.103's sections: pages, link bar, sponsor line
// and pictures that arrive after the section was built.

#include "../../radio/images/ImageLoadFixture.hpp"
#include "SectionFixture.hpp"
#include "toolbar/sections/KRInfoPanelEditorialSection.hpp"
#include "toolbar/sections/KRInfoPanelSponsorSection.hpp"
#include "toolbar/sections/KRLinkBar.hpp"
#include "toolbar/sections/KRSponsorLine.hpp"
#include "ui/ImageView.hpp"
#include "ui/Screen.hpp"
#include "ui/TouchDriver.hpp"

namespace {

using namespace sectiontest;

// Uses SectionTest unchanged.
class EditorialSections : public SectionTest {};

// The views directly in the section with a dark background: link bars.
std::vector<ui::ViewPtr> bars(const ui::View& section) {
    // Looks only at direct children, not nested views. Any direct child with a background of white
    // 0.2, fully opaque, counts as a bar.
    std::vector<ui::ViewPtr> found;
    for (const auto& child : section.subviews())
        if (child->backgroundColor() == ui::Color::white(0.2, 1)) found.push_back(child);
    return found;
}

const char* const Links =
    R"("SocialMediaList":[{"Type":"IncludeURL","Title":"Les mer","Value":"https://radio.example/a"},
    {"Type":"YouTube","Title":"Video","Value":"https://video.example/v"},
    {"Type":"IncludeURL","Title":"Se programmet","Value":"https://radio.example/b"}])";

// Runs all four combinations of link list and sponsor present or absent.
TEST_F(EditorialSections, PageZeroStacksTextsBarAndSponsorLine) {
    struct Case {
        bool links;
        bool sponsor;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "links " << c.links << " sponsor " << c.sponsor);
        // The sponsor comes from the context's content dictionary, while the title, lead and links
        // come from section.content.
        auto context = contextWith(
            "Editorial", c.sponsor ? R"({"sponsor":{"PreText":"Sponset av","MainText":"Bakeriet"}})" : "{}");
        KRInfoPanelEditorialSection section(context);
        // Without links, "x":1 fills the place after the lead's trailing comma so the document
        // stays valid JSON.
        section.content = json(std::string(R"({"Title":"Konsert i parken","LeadText":"I kveld",)") +
                               (c.links ? Links : R"("x":1)") + "}");
        section.showPage0 = true;
        section.createContent();
        auto lead = labelWithText(section, "I kveld");
        ASSERT_TRUE(lead);
        // The 8-point gap under the lead is where the next piece starts.
        const double afterLead = lead->frame().maxY() + 8;
        auto found = bars(section);
        ASSERT_EQ(found.size(), c.links ? 1u : 0u);
        double y = afterLead;
        if (c.links) {
            // The bar spans the full 320 width at x 0, is 60 high and starts directly at
            // afterLead.
            EXPECT_EQ(found[0]->frame(), ui::Rect(0, afterLead, 320, 60));
            // The last "IncludeURL" wins.
            EXPECT_TRUE(labelWithText(*found[0], "Se programmet"));
            EXPECT_EQ(section.linkUrl, "https://radio.example/b");
            y += 60;
        } else {
            // With no IncludeURL entry, linkUrl stays empty.
            EXPECT_EQ(section.linkUrl, std::nullopt);
        }
        auto pre = labelWithText(section, "Sponset av");
        EXPECT_EQ(bool(pre), c.sponsor);
        if (c.sponsor) {
            // After a bar, the sponsor line starts right under it. Without a bar it moves up 4
            // into the gap under the lead. Either way the line takes 24 points.
            const double lineY = c.links ? y : afterLead - 4;
            EXPECT_EQ(pre->frame().y(), lineY);
            y = lineY + 24;
        }
        // 10 points of bottom padding close the section. For example, with neither links nor
        // sponsor the height is the lead's bottom + 8 + 10.
        EXPECT_EQ(section.preferredHeight(), y + 10);
        // Page 0 also shows the title.
        EXPECT_FALSE(labelWithText(section, "Konsert i parken") == nullptr);
    }
}

TEST_F(EditorialSections, LinkBarTapOpensItsAddress) {
    // Made as a shared pointer because the TouchDriver below takes the section that way.
    auto section = ui::make<KRInfoPanelSponsorSection>(contextWith("Weather"));
    section->content = json(
        R"({"socialMediaInfo":[{"Type":"IncludeURL","Title":"Været","Value":"https://radio.example/vaer"}]})");
    section->createContent();
    // Gives the section a frame as tall as its preferred height, so the tap at (100, 30) falls
    // inside it.
    section->setFrame({0, 0, 320, section->preferredHeight()});
    auto found = bars(*section);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->frame(), ui::Rect(0, 0, 320, 60));
    auto arrow = all<ui::ImageView>(*found[0]);
    ASSERT_EQ(arrow.size(), 1u);
    EXPECT_EQ(arrow[0]->image()->name(), "EventBTN_arrow");
    // The arrow's right edge is at 311 = 320 - 9, and its centre line is at 30, half of the
    // 60-point bar.
    EXPECT_EQ(arrow[0]->frame().maxX(), 311);
    EXPECT_EQ(arrow[0]->frame().y() + arrow[0]->frame().height() / 2, 30);
    EXPECT_EQ(section->linkUrl, "https://radio.example/vaer");
    // 60 for the bar plus 10 of bottom padding, with no sponsor line.
    EXPECT_EQ(section->preferredHeight(), 70);

    ui::TouchDriver driver(section, &*loop);
    // A tap inside the bar opens its address in the in-app browser, not through the system opener.
    driver.tap({100, 30});
    EXPECT_EQ(presentedUrl(), "https://radio.example/vaer");
}

// The cases give these heights: an empty document gives only the 10-point padding, and a sponsor
// line adds 24. A link bar adds 60 more, even when the sponsor has only MainText. A
// socialMediaInfo that is a string rather than a list is ignored.
TEST_F(EditorialSections, SponsorSectionHeights) {
    struct Case {
        const char* content;
        double height;
    } cases[] = {
        {R"({})", 10},
        {R"({"sponsor":{"PreText":"Levert av","MainText":"Vegvesenet"}})", 24 + 10},
        {R"({"sponsor":{"MainText":"V"},"socialMediaInfo":[{"Type":"IncludeURL","Title":"T","Value":"https://x.example"}]})",
         60 + 24 + 10},
        {R"({"socialMediaInfo":"odd"})", 10},
    };
    for (const auto& c : cases) {
        auto context = contextWith("Traffic", c.content);
        KRInfoPanelSponsorSection section(context);
        // The section reads the same dictionary as its context, so sponsor and links come from one
        // document.
        section.content = platform::Dictionary(context->contentDict);
        section.createContent();
        EXPECT_EQ(section.preferredHeight(), c.height) << c.content;
        if (auto main = labelWithText(section, "Vegvesenet")) {
            // The sponsor's main text label is 26 high, although the line itself takes 24.
            EXPECT_EQ(main->frame().height(), 26);
        }
    }
}

// Shows only page 1, so the title and lead are skipped and the body starts at the top.
TEST_F(EditorialSections, PageOneShowsTheBodyWithoutPageZero) {
    KRInfoPanelEditorialSection section(contextWith("Editorial"));
    section.content = json(
        R"({"Title":"T","Text":"Brødtekst om konserten.","Images":[{"Url":"http://127.0.0.1:9/a.jpg"}]})");
    section.showPage1 = true;
    section.createContent();
    EXPECT_FALSE(labelWithText(section, "T"));
    auto body = labelWithText(section, "Brødtekst om konserten.");
    ASSERT_TRUE(body);
    // 15 is the top padding used when the body comes first.
    EXPECT_EQ(body->frame().y(), 15);
    EXPECT_TRUE(all<ui::ImageView>(section).empty()) << "the first picture is the element's own";
    // The body's bottom + 8 for the gap + 10 for the padding.
    EXPECT_EQ(section.preferredHeight(), body->frame().maxY() + 8 + 10);
}

// Uses ImageLoadFixture for a local image server, so it installs its own RecordingOpener instead
// of SectionTest's.
class EditorialPictures : public ImageLoadFixture {
protected:
    void SetUp() override { ui::Application::shared().setOpener(std::make_shared<RecordingOpener>()); }
    void TearDown() override {
        ui::Application::shared().setOpener(nullptr);
        // Ends any image loads still on the loop, so none finishes during the next test.
        endImageLoads(*loop);
    }
};

TEST_F(EditorialPictures, PicturesKeepRoomWhileLoadingThenTakeTheirHeight) {
    auto context = std::make_shared<KRInfoPanelContext>();
    context->elementType = "Editorial";
    auto sponsorLogo = serve("/logo.png", 40); // 40 x 4: a wide logo
    // Built in steps: the one-expression form makes GCC 12 warn of an uninitialised variant.
    platform::Array logos;
    // The entry declares 40x4, the logo's own shape, which logoFrame uses below.
    logos.emplace_back(platform::Dictionary{{"Url", sponsorLogo}, {"Width", 40}, {"Height", 4}});
    context->contentDict["sponsor"] = platform::Dictionary{
        {"PreText", "Sponset av"}, {"MainText", "Bakeriet"}, {"Images", std::move(logos)}};
    // Counts calls to contentLoadedBlock. The test later waits for three calls, the same number as
    // the requests made.
    int relayouts = 0;
    context->contentLoadedBlock = [&relayouts] { ++relayouts; };
    auto section = ui::make<KRInfoPanelEditorialSection>(context);
    // Unlike the other two, the third address comes from server.url with nothing served there, so
    // its load fails.
    const std::string second = serve("/second.png", 8), third = server.url("/missing.png");
    section->content =
        platform::Dictionary{{"Title", "Konsert"},
                             {"Text", "Tekst"},
                             {"Images", platform::Array{platform::Dictionary{{"Url", serve("/first.png")}},
                                                        platform::Dictionary{{"Url", second}},
                                                        platform::Dictionary{{"Url", third}}}}};
    section->showPage0 = true;
    section->showPage1 = true;
    section->createContent();
    auto body = labelWithText(*section, "Tekst");
    ASSERT_TRUE(body);
    const double start = body->frame().maxY() + 8;
    // Both later pictures hold a 16:9 placeholder meanwhile; the first is not asked for.
    const double placeholder = 302 * 9.0 / 16;
    // Two placeholders, each followed by an 8-point gap, then 10 of bottom padding.
    EXPECT_EQ(section->preferredHeight(), start + 2 * (placeholder + 8) + 10);

    // Stops the test if the relayouts never reach three.
    ASSERT_TRUE(waitFor([&] { return relayouts >= 3; }));
    // The 8 x 4 picture is shown 302 wide, 151 high; the missing one is left out.
    body = labelWithText(*section, "Tekst");
    auto pictures = all<ui::ImageView>(*section);
    ASSERT_EQ(pictures.size(), 2u); // the sponsor's logo and the second picture
    // 8x4 shown 302 wide gives 302 x 4 / 8 = 151 high, at the 9-point margin, starting where the
    // placeholders began.
    EXPECT_EQ(pictures[1]->frame(), ui::Rect(9, start, 302, 151));
    // The failed picture takes no room, and its placeholder is gone.
    EXPECT_EQ(section->preferredHeight(), start + 151 + 8 + 10);
    EXPECT_EQ(server.requests().size(), 3u) << "first picture never fetched";
    // The logo: 20 high, as wide as its shape asks, at the right edge.
    EXPECT_EQ(pictures[0]->frame(),
              KRSponsorLine::logoFrame({40, 4}, labelWithText(*section, "Bakeriet")->frame().y()));
    // A 40:4 logo set 20 high is 200 wide, and it ends at the 311 right margin.
    EXPECT_EQ(pictures[0]->frame().size, ui::Size(200, 20));
    EXPECT_EQ(pictures[0]->frame().maxX(), 311);
}

} // namespace
