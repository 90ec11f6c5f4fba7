// Artist sections: pictures grid, biography, Spotify, video, posts and tweets.

#include "../../radio/images/ImageLoadFixture.hpp"
#include "SectionFixture.hpp"
#include "platform/DateIntervals.hpp"
#include "platform/Log.hpp"
#include "radio/ui/UIButtonWithBlock.hpp"
#include "toolbar/sections/KRCompositeImageView.hpp"
#include "toolbar/sections/KRInfoPanelImagesSection.hpp"
#include "toolbar/sections/KRInfoPanelSocialSection.hpp"
#include "toolbar/sections/KRInfoPanelSpotifySection.hpp"
#include "toolbar/sections/KRInfoPanelTwitterSection.hpp"
#include "toolbar/sections/KRInfoPanelWikiSection.hpp"
#include "toolbar/sections/KRInfoPanelYouTubeSection.hpp"
#include "ui/ImageView.hpp"
#include "ui/LinkLabel.hpp"
#include "ui/Screen.hpp"
#include "ui/TouchDriver.hpp"

namespace {

using namespace sectiontest;

class ArtistSections : public SectionTest {};

// An image entry with the given size and a loopback url ending in the name, so that logs and
// wikiImage can be matched by name.
KRArtistMetadataImage image(const std::string& name, int w, int h) {
    KRArtistMetadataImage result;
    result.url = "http://127.0.0.1:9/" + name;
    result.width = w;
    result.height = h;
    return result;
}

// Pictures are ordered by how far their side ratio is from square, and the first goes to the
// biography as wikiImage. For 100x100, 150x100 and 100x120 the ratios are 1.0, 1.5 and 1.2, so b
// is the wiki image. The grid frame (9, 32, 302, 115) and the height 172 = 32 + 115 + 25 stay the
// same for zero, one or three pictures.
TEST_F(ArtistSections, PicturesGoLeastSquareFirstBiographyTakesTheFirst) {
    struct Case {
        std::vector<KRArtistMetadataImage> images;
        std::optional<std::string> wiki;
        size_t grid;
    } cases[] = {
        {{}, std::nullopt, 0},
        {{image("one", 10, 10)}, "http://127.0.0.1:9/one", 0},
        {{image("a", 100, 100), image("b", 150, 100), image("c", 100, 120)}, "http://127.0.0.1:9/b", 2},
    };
    for (auto& c : cases) {
        KRInfoPanelImagesSection section(contextWith("Music"));
        section.images = c.images;
        section.createContent();
        EXPECT_EQ(section.wikiImage, c.wiki);
        auto grid = all<KRCompositeImageView>(section);
        ASSERT_EQ(grid.size(), 1u);
        EXPECT_EQ(grid[0]->frame(), ui::Rect(9, 32, 302, 115));
        EXPECT_EQ(size_t(grid[0]->itemIndex()), c.grid);
        EXPECT_EQ(section.preferredHeight(), 172);
        EXPECT_TRUE(labelWithText(section, "Bilder"));
    }
    // 1.5 before 1.2 before 1.0.
    KRInfoPanelImagesSection section(contextWith("Music"));
    section.images = {image("a", 100, 100), image("b", 150, 100), image("c", 100, 120), image("d", 100, 100)};
    platform::LogCapture log;
    section.createContent();
    // With b given to the biography, c is the next least square, so it is the first url loaded and
    // fills the tall 96 x 115 first frame.
    EXPECT_TRUE(log.contains("Loading url: http://127.0.0.1:9/c"));
    auto grid = all<KRCompositeImageView>(section)[0];
    EXPECT_EQ(grid->subviews()[0]->frame(), ui::Rect(0, 0, 96, 115));
}

TEST_F(ArtistSections, NinePicturesFillTheSevenFramesAndDropTheLast) {
    KRInfoPanelImagesSection section(contextWith("Music"));
    for (int i = 0; i < 9; ++i)
        section.images.push_back(image("p" + std::to_string(i), 100, 100));
    section.createContent();
    auto grid = all<KRCompositeImageView>(section)[0];
    // p0 becomes the wiki image and the grid holds only seven views, so not all of the nine
    // pictures get a frame. frameForImageIndex(7) returns an empty rect.
    ASSERT_EQ(grid->subviews().size(), 7u);
    EXPECT_EQ(section.wikiImage, "http://127.0.0.1:9/p0");
    // The phone frames leave 3-point gaps: 96 + 3 = 99, 99 + 99 + 3 = 201 and 201 + 48 + 3 = 252.
    // The rows are 56 high with the second at 59, and 56 + 3 + 56 = 115 matches the tall first
    // frame.
    const ui::Rect phone[] = {{0, 0, 96, 115},  {99, 0, 99, 56},   {201, 0, 48, 56}, {252, 0, 48, 56},
                              {99, 59, 48, 56}, {150, 59, 48, 56}, {201, 59, 99, 56}};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(grid->subviews()[i]->frame(), phone[i]) << i;
    EXPECT_EQ(KRCompositeImageView::frameForImageIndex(7), ui::Rect());
    ui::ScopedScreen tablet({768, 1024});
    // The tablet frames are the phone frames times 2.4 (201 x 2.4 = 482.4, 48 x 2.4 = 115.2, 59 x
    // 2.4 = 141.6). near compares within 1e-9 because such products are not exact in binary.
    auto near = [](const ui::Rect& a, const ui::Rect& b) {
        return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9 &&
               std::abs(a.width() - b.width()) < 1e-9 && std::abs(a.height() - b.height()) < 1e-9;
    };
    EXPECT_TRUE(near(KRCompositeImageView::frameForImageIndex(2), ui::Rect(482.4, 0, 115.2, 134.4)));
    EXPECT_TRUE(near(KRCompositeImageView::frameForImageIndex(5), ui::Rect(360, 141.6, 115.2, 134.4)));
}

TEST_F(ArtistSections, BiographyCutKeepsToCharactersAndBlanks) {
    struct Case {
        std::string text;
        size_t fitting;
        std::string shown;
    } cases[] = {
        {"Kari synger jazz", 16, "Kari synger..."}, // fits whole and still loses its last word
        {"abc", 3, "abc"},                          // too short to cut
        {"Ærø", 5, "Ærø"},                          // three characters in five bytes
        {"Åse og Øystein", 7, "Åse..."},
        {"Blåbærsyltetøy", 9, "Blåbærs..."},      // no blank: cut where the fit ends
        {"Blåbærsyltetøy", 6, "Blåb..."},         // a count inside "æ" backs up to its start
        {"Blåbærsyltetøy", 17, "Blåbærsyltetøy"}, // no blank and all fits: as it is
        {"Syng 🎤 med oss", 11, "Syng 🎤..."},      // the emoji's four bytes are one character
        {"x", 99, "x"},                           // a fit past the end is clamped
    };
    // fitting counts bytes, not characters. The text is cut at the last blank within that many
    // bytes and then given "...". For "Åse og Øystein" and 7, Å takes two bytes, so the fit covers
    // "Åse og" and the last blank leaves "Åse".
    for (const auto& c : cases)
        EXPECT_EQ(KRInfoPanelWikiSection::cutBiography(c.text, c.fitting), c.shown) << c.text;
}

TEST_F(ArtistSections, BiographyFitsBesideThePicture) {
    std::string longText;
    // Sixty repeats of a sentence with Norwegian letters, ending in a link, so the text cannot fit
    // whole and must be cut.
    for (int i = 0; i < 60; ++i)
        longText += "Bandet fra Bodø spilte på Øya og i Århus i år ";
    longText += "https://radio.example/band";
    struct Case {
        std::string text;
        bool withImage;
    } cases[] = {{"Kort tekst om æ, ø og å 🎸 her", true}, {longText, false}};
    for (const auto& c : cases) {
        KRInfoPanelWikiSection section(contextWith("Music"));
        section.bioText = c.text;
        section.bioLink = "https://no.wikipedia.example/wiki/Band";
        if (c.withImage) section.imageUrl = "http://127.0.0.1:9/bio.jpg";
        section.createContent();
        auto label = all<ui::LinkLabel>(section);
        ASSERT_EQ(label.size(), 1u);
        const ui::Rect text = label[0]->frame();
        // The text starts at x 114 = 9 + 96 + 9 whether or not there is a picture. Only the
        // picture view at (9, 32, 96, text height) depends on imageUrl.
        EXPECT_EQ(text.x(), 114);
        EXPECT_EQ(text.y(), 32);
        EXPECT_LE(text.height(), 117);
        EXPECT_GT(text.height(), 0);
        EXPECT_TRUE(label[0]->text().ends_with("...")) << label[0]->text();
        // The height is 32 above the text plus 25 below it, the same margins the other sections
        // use.
        EXPECT_EQ(section.preferredHeight(), 32 + text.height() + 25);
        auto pictures = all<ui::ImageView>(section);
        // heading icon, the "MER" button's image view, and the picture when there is one
        bool foundPicture = false;
        for (const auto& p : pictures)
            if (p->frame() == ui::Rect(9, 32, 96, text.height())) foundPicture = true;
        EXPECT_EQ(foundPicture, c.withImage);
        auto more = all<UIButtonWithBlock>(section);
        // The second of the two buttons opens bioLink through the presenter, which is dismissed
        // before the next case.
        ASSERT_EQ(more.size(), 2u);
        more[1]->sendTap();
        EXPECT_EQ(presentedUrl(), "https://no.wikipedia.example/wiki/Band");
        presenter->dismissViewController(false);
    }
}

TEST_F(ArtistSections, SpotifyLogoStandsAt190Or640) {
    for (bool tablet : {false, true}) {
        ui::ScopedScreen screen(tablet ? ui::Size(768, 1024) : ui::Size(320, 568));
        KRInfoPanelSpotifySection section(contextWith("Music"));
        section.content = json(R"({"Type":"Spotify","Value":"spotify:track:1"})");
        section.createContent();
        auto buttons = all<UIButtonWithBlock>(section);
        ASSERT_EQ(buttons.size(), 1u);
        // On the tablet the label width, the logo's top and the height above the logo all double
        // (142 to 284, 32 to 64, 57 to 114), while the logo's x goes from 190 to 640.
        EXPECT_EQ(buttons[0]->frame().x(), tablet ? 640 : 190);
        EXPECT_EQ(buttons[0]->frame().y(), tablet ? 64 : 32);
        auto label = labelWithText(section, "Spill av sang i Spotify:");
        ASSERT_TRUE(label);
        EXPECT_EQ(label->frame().width(), tablet ? 284 : 142);
        EXPECT_EQ(section.preferredHeight(), (tablet ? 114 : 57) + buttons[0]->frame().height());
        platform::LogCapture log;
        buttons[0]->sendTap();
        // A tap logs the link and passes it to the opener, which records it as its last entry.
        EXPECT_TRUE(log.contains("Opengin link: spotify:track:1"));
        EXPECT_EQ(opener->opened.back(), "spotify:track:1");
    }
}

TEST_F(ArtistSections, VideoShowsTheBuiltInPreviewWithTitleAndOpensOnTap) {
    auto section = ui::make<KRInfoPanelYouTubeSection>(contextWith("Editorial"));
    section->youTube.title = "Konsertopptak";
    section->youTube.url = "https://video.example/watch?v=1";
    section->createContent();
    auto preview = ui::Image::named("youtubeInclPlay");
    ASSERT_TRUE(preview);
    // The preview is scaled to the 302-point content width, so its height is the image height
    // times 302 over the image width.
    const double height = preview->size().height * 302 / preview->size().width;
    EXPECT_EQ(section->preferredHeight(), 32 + height + 25);
    auto images = all<ui::ImageView>(*section);
    ASSERT_GE(images.size(), 1u);
    EXPECT_EQ(images[0]->frame(), ui::Rect(9, 32, 302, height));
    EXPECT_EQ(images[0]->image()->name(), "youtubeInclPlay");
    for (const auto& view : images)
        EXPECT_NE(view->image()->name(), "youtubePlaybtn") << "the built-in preview has its own mark";
    auto title = labelWithText(*section, "Konsertopptak");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->textColor(), ui::Color::white(1, 1));
    // The title sits in a bar 26 high with white text across the top of the preview.
    EXPECT_EQ(title->superview()->frame(), ui::Rect(9, 32, 302, 26));

    section->setFrame({0, 0, 320, section->preferredHeight()});
    ui::TouchDriver driver(section, &*loop);
    // The section gets a frame so the touch driver can hit it. The point (160, 80) lies inside the
    // preview, which starts at y 32.
    driver.tap({160, 80});
    EXPECT_EQ(presentedUrl(), "https://video.example/watch?v=1");
}

TEST_F(ArtistSections, PostPhotoLikesAndComments) {
    // photoFrame fits a photo to 302 wide, so 600 x 300 gives 302 x 151. A tall 300 x 600 photo is
    // instead held to 130 x 260 and centred at x 9 + 86 = 95. A zero width gives height 0.
    EXPECT_EQ(KRInfoPanelSocialSection::photoFrame({600, 300}, 50), ui::Rect(9, 50, 302, 151));
    EXPECT_EQ(KRInfoPanelSocialSection::photoFrame({300, 600}, 50),
              ui::Rect(9 + (302 - 130) / 2.0, 50, 130, 260));
    EXPECT_EQ(KRInfoPanelSocialSection::photoFrame({0, 600}, 50).height(), 0);

    struct Case {
        int type;
        int likes;
        const char* heading;
        const char* likesText;
    } cases[] = {{0, 1, "Facebook", "1 like"},
                 {1, 5, "Instagram", "5 likes"},
                 {0, 0, "Facebook", nullptr},
                 {7, 2, nullptr, "2 likes"}};
    // Type 0 gives the Facebook heading, type 1 gives Instagram, and any other type gives no
    // heading. One like is written in the singular, and zero likes give no likes label.
    for (const auto& c : cases) {
        KRInfoPanelSocialSection section(contextWith("Music"));
        section.socialType = c.type;
        section.postText = "Takk for i kveld, Tromsø!";
        section.likes = c.likes;
        section.comments = {{"Ola", "Fantastisk"}, {"Åse", "😍"}};
        section.createContent();
        if (c.heading) {
            EXPECT_TRUE(labelWithText(section, c.heading));
        } else {
            EXPECT_FALSE(labelWithText(section, "Facebook") || labelWithText(section, "Instagram"));
        }
        auto post = labelWithText(section, "Takk for i kveld, Tromsø!");
        ASSERT_TRUE(post);
        EXPECT_EQ(post->frame().y(), 32);
        double y = post->frame().maxY() + 8;
        if (c.likesText) {
            auto likes = labelWithText(section, c.likesText);
            ASSERT_TRUE(likes);
            // The right-aligned likes line is 10 high, sits 8 below the post, and pushes the
            // comments down by 10.
            EXPECT_EQ(likes->frame(), ui::Rect(9, y, 302, 10));
            EXPECT_EQ(likes->textAlignment(), ui::TextAlignment::Right);
            y += 10;
        }
        auto author = labelWithText(section, "Ola");
        ASSERT_TRUE(author);
        EXPECT_EQ(author->frame().y(), y);
        auto text = labelWithText(section, "Fantastisk");
        // A comment's text starts at its author's bottom plus 8 - 4, that is, 4 below the author.
        EXPECT_EQ(text->frame().y(), author->frame().maxY() + 8 - 4);
        auto last = labelWithText(section, "😍");
        // The height is the last comment's bottom plus 8, rounded up, less 10, plus the 25 bottom
        // margin.
        EXPECT_EQ(section.preferredHeight(), std::ceil(last->frame().maxY() + 8) - 10 + 25);
    }
}

TEST_F(ArtistSections, TweetAgesInTheirGreatestUnits) {
    struct Case {
        double seconds;
        std::string age;
    } cases[] = {
        {30, ""},
        {60, "1 minute"},
        {90 * 60, "1 hour"},
        {3 * 86400 + 20 * 60, "3 days, 20 minutes"},
        {31 * 86400 + 2 * 3600 + 5 * 60, "1 month, 1 day, 2 hours"},
        {65 * 86400, "2 months, 5 days"},
        {-120, ""},
        {std::nan(""), ""},
    };
    // Months count as 30 days: 31 days gives 1 month, 1 day, and 65 days gives 2 months, 5 days.
    // Under a minute, a negative interval or NaN gives empty text.
    for (const auto& c : cases)
        EXPECT_EQ(platform::formatIntervalInGreatestUnits(c.seconds), c.age) << c.seconds;
}

TEST_F(ArtistSections, TweetsStackNameAgeAndText) {
    for (std::string artist : {"Kari Bremnes", ""}) {
        auto context = contextWith("Music");
        context->artistName = artist;
        KRInfoPanelTwitterSection section(context);
        section.twitterName = "@karibremnes";
        // The first tweet is 90 minutes old on the run loop's clock, shown as "1 hour". The second
        // tweet has no moment.
        const double now = platform::RunLoop::main().now();
        section.tweets = {{"Ny plate ute i dag!", platform::Moment{now - 90 * 60}},
                          {"Takk, Bergen", std::nullopt}};
        section.setMoreLinkUrl("https://twitter.com/karibremnes");
        section.createContent();
        auto names = all<ui::Label>(section);
        auto first = labelWithText(section, "@karibremnes");
        ASSERT_TRUE(first);
        EXPECT_EQ(first->frame().origin, ui::Point(9, 32));
        EXPECT_EQ(first->textColor(), ui::Color::white(0.4, 1));
        auto age = labelWithText(section, "1 hour");
        ASSERT_TRUE(age);
        // The age label runs from 4 points right of the name to x 311 and is right-aligned.
        EXPECT_EQ(age->frame().x(), 9 + first->frame().width() + 4);
        EXPECT_EQ(age->frame().maxX(), 311);
        EXPECT_EQ(age->textAlignment(), ui::TextAlignment::Right);
        auto text = labelWithText(section, "Ny plate ute i dag!");
        ASSERT_TRUE(text);
        if (artist.empty()) {
            EXPECT_EQ(text->frame().y(), 32) << "with no artist name the text starts on the name line";
        } else {
            EXPECT_GT(text->frame().y(), 32);
        }
        auto second = labelWithText(section, "Takk, Bergen");
        ASSERT_TRUE(second);
        // The second tweet follows 10 below the first text, plus the same offset the first text
        // had below the name line. That offset is 0 when there is no artist.
        EXPECT_EQ(second->frame().y(), text->frame().maxY() + 10 + (text->frame().y() - 32));
        // The height adds the 25 bottom margin to the last tweet's bottom.
        EXPECT_EQ(section.preferredHeight(), second->frame().maxY() + 25);
        EXPECT_EQ(all<UIButtonWithBlock>(section).size(), 2u);
    }
}

class SocialPhoto : public ImageLoadFixture {
protected:
    // Resets the shared image queue so that no test sees another test's queue.
    void TearDown() override { KRImageQ::resetSharedQ(); }
};

TEST_F(SocialPhoto, PhotoArrivesAfterTheSectionWasShown) {
    auto context = std::make_shared<KRInfoPanelContext>();
    int relayouts = 0;
    context->contentLoadedBlock = [&relayouts] { ++relayouts; };
    auto section = ui::make<KRInfoPanelSocialSection>(context);
    section->socialType = KRInfoPanelSocialSection::Instagram;
    section->postText = "Backstage";
    section->photoUrl = serve("/photo.png", 60); // 60 x 4
    section->createContent();
    const double before = section->preferredHeight();
    // The photo arrives asynchronously from the local server. contentLoadedBlock counting one
    // relayout marks its arrival.
    ASSERT_TRUE(waitFor([&] { return relayouts == 1; }));
    auto photos = all<ui::ImageView>(*section);
    ASSERT_EQ(photos.size(), 2u); // heading icon, photo
    auto post = labelWithText(*section, "Backstage");
    // The photo is laid out 8 below the post, 302 wide and 302 x 4 / 60 ≈ 20.1 high.
    EXPECT_EQ(photos[1]->frame(), ui::Rect(9, post->frame().maxY() + 8, 302, 302 * 4 / 60.0));
    EXPECT_LT(section->preferredHeight(), before) << "the placeholder was taller than the wide photo";
}

} // namespace
