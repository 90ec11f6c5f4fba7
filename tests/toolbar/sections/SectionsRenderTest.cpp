// Every section kind stacked in two columns, as the info panel stacks them, with pictures served on
// loopback; drawn so that a person can look at them (written to SKORA_RENDER_OUT when set) and
// checked at a few pixels.

#include "../../radio/images/ImageLoadFixture.hpp"
#include "SectionFixture.hpp"
#include "render/Renderer.hpp"
#include "toolbar/sections/KRInfoPanelAudioClipSection.hpp"
#include "toolbar/sections/KRInfoPanelCommercialSection.hpp"
#include "toolbar/sections/KRInfoPanelEditorialSection.hpp"
#include "toolbar/sections/KRInfoPanelHostInfoSection.hpp"
#include "toolbar/sections/KRInfoPanelImagesSection.hpp"
#include "toolbar/sections/KRInfoPanelNameSection.hpp"
#include "toolbar/sections/KRInfoPanelNewsSection.hpp"
#include "toolbar/sections/KRInfoPanelProgressSection.hpp"
#include "toolbar/sections/KRInfoPanelSocialSection.hpp"
#include "toolbar/sections/KRInfoPanelSponsorSection.hpp"
#include "toolbar/sections/KRInfoPanelSpotifySection.hpp"
#include "toolbar/sections/KRInfoPanelTwitterSection.hpp"
#include "toolbar/sections/KRInfoPanelWikiSection.hpp"
#include "toolbar/sections/KRInfoPanelYouTubeSection.hpp"
#include "ui/ImageView.hpp"
#include "ui/Screen.hpp"

#include <cstdlib>

namespace {

using namespace sectiontest;

// A picture with a diagonal gradient and a ring, so that placement and cropping show.
std::string paintedPng(int w, int h, double hue) {
    // The shorter side sets both the ring's line width (a twelfth of it) and its radius (a third
    // of it); a 160×40 logo gets a 3.33-wide ring of radius 13.3, and 6.2832 radians closes the
    // circle.
    auto image = ui::Image::create(w, h, 1.0, true);
    cairo_t* cr = cairo_create(image->surface());
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, w, h);
    // Hue runs from 0 to 1 and only shifts the gradient's start and end colours, so each served
    // picture looks different; hue 0.1 starts at red 0.26, green 0.3, blue 0.74.
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.2 + hue * 0.6, 0.3, 0.8 - hue * 0.6);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.95, 0.75 + hue * 0.2, 0.3);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_set_line_width(cr, std::min(w, h) / 12.0);
    cairo_arc(cr, w / 2.0, h / 2.0, std::min(w, h) / 3.0, 0, 6.2832);
    cairo_stroke(cr);
    cairo_destroy(cr);
    // If PNG encoding fails, the route gets an empty body rather than the test stopping here.
    return image->pngData().value_or("");
}

// Uses the image-loading fixture's loopback server to serve every picture the sections fetch, and
// its waiting helpers to let those loads arrive before drawing.
class SectionsRender : public ImageLoadFixture {
protected:
    // Links that sections open during the test go to a RecordingOpener; TearDown clears it so no
    // later test inherits it.
    void SetUp() override { ui::Application::shared().setOpener(std::make_shared<RecordingOpener>()); }
    void TearDown() override {
        ui::Application::shared().setOpener(nullptr);
        // Resets the shared KRImageQ so this test's loads do not carry over into the next test.
        KRImageQ::resetSharedQ();
    }

    // Routes a freshly painted PNG under /name and returns its loopback URL, which is spliced into
    // section JSON or set on a section; each picture in the test uses its own name.
    std::string picture(const std::string& name, int w, int h, double hue) {
        server.route("/" + name, {.body = paintedPng(w, h, hue), .contentType = "image/png"});
        return server.url("/" + name);
    }
    // Stacks sections in a column from its top, as the panel does, and returns the column's height.
    static double stack(ui::View& column,
                        const std::vector<std::shared_ptr<KRToolbarInfoSection>>& sections) {
        // Iterates over a copy of the subview list, because removeFromSuperview shrinks the list
        // being walked.
        for (const auto& view : std::vector<ui::ViewPtr>(column.subviews()))
            view->removeFromSuperview();
        double y = 0;
        for (const auto& section : sections) {
            // Clipping keeps a section that draws past its preferred height out of the next
            // section's rows, so the shot shows each section's true bounds.
            section->setClipsToBounds(true);
            // Sections are placed top to bottom by preferred height; heights 40 and 60 give frames
            // at y 0 and 42 and a returned column height of 104.
            section->setFrame({0, y, 320, section->preferredHeight()});
            column.addSubview(section);
            y += section->preferredHeight() + 2; // a hairline between sections, to see their bounds
        }
        // The column keeps its x, so the right column stays at 340 while its height becomes the
        // stacked total.
        column.setFrame({column.frame().x(), 0, 320, y});
        return y;
    }
    static platform::Value parse(const std::string& text) {
        // Malformed JSON yields an empty Value instead of failing, so a bad literal shows up as an
        // empty section in the picture.
        return platform::Value::fromJson(text).value_or(platform::Value());
    }
};

TEST_F(SectionsRender, EverySectionKind) {
    // A 320×568 screen at scale 2, matching the 320-point section width used by stack.
    ui::ScopedScreen phone({320, 568}, 2);
    auto context = std::make_shared<KRInfoPanelContext>();
    context->elementType = "Editorial";
    context->artistName = "Kari Bremnes";
    const std::string logo = picture("logo.png", 160, 40, 0.1);
    // The sponsor section reads this same dictionary (set below as its content), and its logo URL
    // is spliced into the raw JSON between the two raw-string halves.
    context->contentDict = parse(R"({"programName":"Morgensending","programInfo":{"Name":"Kulturkveld"},
        "sponsor":{"PreText":"Sponset av","MainText":"Kaffebrenneriet","Images":[{"Url":")" +
                                 logo +
                                 R"(","Width":160,"Height":40}]},
        "socialMediaInfo":[{"Type":"IncludeURL","Title":"Mer om været","Value":"https://radio.example/vaer"}]})")
                               .dictionary();

    auto name = ui::make<KRInfoPanelNameSection>(context);
    auto progress = ui::make<KRInfoPanelProgressSection>(context);
    auto programme = ui::make<KRInfoPanelProgramInfoSection>(context);
    programme->content = parse(
        R"({"Name":"Kulturkveld","Description":"Alt om kultur i Nord-Norge. Tips oss på 77 60 00 00 eller https://radio.example/kultur.",
        "SocialMediaList":[{"Type":"E-mail","Value":"kultur@skora.example"},{"Type":"Homepage","Value":"https://radio.example/kultur"},{"Type":"Twitter","Value":"@kultur"}]})");
    auto host = ui::make<KRInfoPanelHostInfoSection>(context);
    host->content = parse(
        R"({"Name":"Åse Kristiansen","Description":"Har ledet programmet siden 2009 og elsker blåbærsyltetøy.",
        "Images":[{"Url":")" +
        picture("host.png", 200, 300, 0.7) + R"(","Width":200,"Height":300,"AspectRatio":"2:3"}],
        "SocialMediaList":[{"Type":"E-mail","Value":"ase@skora.example"}]})");
    auto news = ui::make<KRInfoPanelNewsSection>(context);
    news->content = parse(
        R"({"Title":"Brann i Tromsø sentrum","LeadText":"Ingen personer er skadet.","Text":"Brannvesenet rykket ut i natt til en brann i en bygård. Beboerne ble evakuert."})");
    auto clip = ui::make<KRInfoPanelAudioClipSection>(context);
    clip->content = parse(
        R"({"Url":"http://127.0.0.1:9/clip.mp3","Title":"Intervju med brannsjefen","Duration":"00:01:12.5"})");
    auto editorial = ui::make<KRInfoPanelEditorialSection>(context);
    editorial->content =
        parse(R"({"Title":"Konsert i parken","LeadText":"Over 3000 kom for å høre Kari Bremnes i går.",
        "Text":"Konserten varte i to timer, og publikum sang med på de fleste låtene.",
        "Images":[{"Url":"http://127.0.0.1:9/own.png"},{"Url":")" +
              picture("scene.png", 320, 180, 0.4) + R"("}],
        "SocialMediaList":[{"Type":"IncludeURL","Title":"Les mer","Value":"https://radio.example/konsert"}]})");
    // Both editorial pages are switched on so that the text and the picture parts are drawn.
    editorial->showPage0 = true;
    editorial->showPage1 = true;
    auto commercial = ui::make<KRInfoPanelCommercialSection>(context);
    commercial->content = parse(
        R"({"Customer":"Bakeriet i Storgata","Distributions":[{"Url":"http://127.0.0.1:9/a.mp3","Duration":"30"},{"Url":"http://127.0.0.1:9/b.mp3","Duration":20}]})");
    auto sponsor = ui::make<KRInfoPanelSponsorSection>(context);
    // The sponsor content is a copy of the context's dictionary, so the sponsor and the name and
    // programme parts read the same data.
    sponsor->content = platform::Value(context->contentDict);

    std::vector<KRArtistMetadataImage> gallery;
    for (int i = 0; i < 8; ++i) {
        KRArtistMetadataImage image;
        // Picture 0 is tall (300×500) and the rest are landscape, 220 to 340 wide and 200 high;
        // each is served at half size, so g3 is declared 260×200 and served 130×100.
        image.width = i == 0 ? 300 : 200 + 20 * i;
        image.height = i == 0 ? 500 : 200;
        // Hue i/8 gives each grid picture its own gradient, from 0 up to 0.875.
        image.url = picture("g" + std::to_string(i) + ".png", image.width / 2, image.height / 2, i / 8.0);
        gallery.push_back(image);
    }
    auto images = ui::make<KRInfoPanelImagesSection>(context);
    images->images = gallery;
    auto wiki = ui::make<KRInfoPanelWikiSection>(context);
    wiki->bioText =
        "Kari Bremnes er en norsk sanger, låtskriver og forfatter fra Svolvær. Hun debuterte i 1987 og har "
        "siden gitt ut en lang rekke album på norsk og engelsk. Les mer på https://radio.example/kari og "
        "hør henne i radioen hver uke.";
    wiki->bioLink = "https://no.wikipedia.example/wiki/Kari";
    auto spotify = ui::make<KRInfoPanelSpotifySection>(context);
    spotify->content = parse(R"({"Type":"Spotify","Value":"spotify:track:1"})");
    auto video = ui::make<KRInfoPanelYouTubeSection>(context);
    video->youTube.title = "Kari Bremnes – Coffee & Cigarettes";
    video->youTube.url = "https://video.example/1";
    auto social = ui::make<KRInfoPanelSocialSection>(context);
    social->socialType = KRInfoPanelSocialSection::Facebook;
    social->postText = "Takk for en fantastisk kveld i Bodø! Ny musikk kommer snart.";
    social->photoUrl = picture("post.png", 300, 200, 0.9);
    social->likes = 128;
    social->comments = {{"Ola", "Nydelig!"}, {"Åse", "Hørte den på radioen i dag 😍"}};
    social->setMoreLinkUrl("https://facebook.example/post");
    auto twitter = ui::make<KRInfoPanelTwitterSection>(context);
    twitter->twitterName = "@karibremnes";
    // Tweets are stamped two hours and 26 h 5 min before the run loop's current time, so their
    // relative ages do not depend on when the test runs.
    const double now = platform::RunLoop::main().now();
    twitter->tweets = {{"Spiller \"Byssan lull\" på radio i dag!", platform::Moment{now - 2 * 3600}},
                       {"Takk til alle som kom i går.", platform::Moment{now - 26 * 3600 - 300}}};
    twitter->setMoreLinkUrl("https://twitter.com/karibremnes");

    std::vector<std::shared_ptr<KRToolbarInfoSection>> first = {name, progress,  programme,  host,   news,
                                                                clip, editorial, commercial, sponsor};
    std::vector<std::shared_ptr<KRToolbarInfoSection>> second = {name,   wiki,    spotify, video,
                                                                 social, twitter, images};
    int loaded = 0;
    context->contentLoadedBlock = [&loaded] { ++loaded; };
    for (auto& section : first)
        section->createContent();
    // The images section picks the biography's picture before the biography is built.
    images->createContent();
    wiki->imageUrl = images->wikiImage;
    for (auto& section : second)
        if (section != name && section != images) section->createContent();
    // The editorial picture, the sponsor logo (twice) and the post's photo rebuild their sections.
    ASSERT_TRUE(waitFor([&] { return loaded >= 4; }));
    settle(300); // the grid's and the portrait's pictures land in their views

    // The page is 660 wide: two 320-point columns with a 20-point gap, the right one starting at x
    // 340.
    auto page = ui::make<ui::View>(ui::Rect(0, 0, 660, 10));
    page->setBackgroundColor(ui::Color::white(0.75, 1));
    auto left = ui::make<ui::View>(ui::Rect(0, 0, 320, 10));
    auto right = ui::make<ui::View>(ui::Rect(340, 0, 320, 10));
    const double leftHeight = stack(*left, first);
    // The name section appears in both columns; a view has one parent, so the right gets its own.
    auto secondName = ui::make<KRInfoPanelNameSection>(context);
    secondName->createContent();
    // The copy must take slot 0 before stacking, or stack would move the left column's name view
    // into the right column.
    second[0] = secondName;
    const double rightHeight = stack(*right, second);
    right->setFrame({340, 0, 320, rightHeight});
    page->addSubview(left);
    page->addSubview(right);
    // The page takes the taller column's height so neither column is cut off in the shot.
    page->setFrame({0, 0, 660, std::max(leftHeight, rightHeight)});
    page->layoutIfNeeded();

    // Rendered at scale 1 so page points map one to one onto the shot's pixels, which inPage
    // relies on.
    auto shot = render::renderToImage(*page, 1);
    ASSERT_TRUE(shot);
    // The scale-2 PNG is only for a person to look at; the pixel checks below use the scale-1
    // shot.
    if (const char* out = std::getenv("SKORA_RENDER_OUT")) {
        EXPECT_TRUE(render::renderToPng(*page, out, 2));
    }

    // The link bar is dark, the sections white, the post's photo painted where it was placed.
    auto inPage = [&](const ui::View& view, ui::Point p) {
        // Converts a point in a section into page coordinates and truncates it to a whole pixel,
        // for example (3.7, 5.2) to (3, 5).
        const ui::Point at = view.convertPointTo(p, page.get());
        return shot->pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    };
    // Near the sponsor's top-left corner the dark bar is 0.2 grey; 60 points lower the section
    // background is white.
    EXPECT_EQ(inPage(*sponsor, {3, 5}), ui::Color::white(0.2, 1));
    EXPECT_EQ(inPage(*sponsor, {3, 65}), ui::Color::white(1, 1));
    auto photo = all<ui::ImageView>(*social);
    // The post's photo is expected as the second image view; the first image view in the section
    // comes before it.
    ASSERT_GE(photo.size(), 2u);
    const ui::Rect photoFrame = photo[1]->frame();
    // 302 is the section's width for the photo at this 320-point column, independent of the
    // photo's served size.
    EXPECT_EQ(photoFrame.width(), 302) << "a 3:2 photo fills the width";
    EXPECT_NE(inPage(*social, {photoFrame.x() + 4, photoFrame.y() + 4}), ui::Color::white(1, 1));
    // The sponsor's logo arrived and stands at the right edge of its line.
    auto logoView = all<ui::ImageView>(*sponsor).back();
    // The logo's right edge at 311 is 9 points in from the 320-wide section's right edge.
    EXPECT_EQ(logoView->frame().maxX(), 311);
    EXPECT_NE(inPage(*sponsor, {305, logoView->frame().y() + 10}), ui::Color::white(1, 1));
}

} // namespace
