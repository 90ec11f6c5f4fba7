// The drawer screen's pieces drawn together, as a person looks at them: wallpaper, a content
// picture with its play mark, the now-playing lines, the podcast bar and the popup's bottom bar.
// The picture is written to SKORA_RENDER_OUT when that is set.

#include "mainscreen/drawer/KRNowPlayingView.hpp"
#include "mainscreen/drawer/KRPodcastBarView.hpp"
#include "mainscreen/drawer/KRPodcastTimelineView.hpp"
#include "mainscreen/drawer/KRVaraibleTimelineItemView.hpp"
#include "mainscreen/drawer/KRWallpaperView.hpp"
#include "mainscreen/popup/KRMetadataBottomView.hpp"
#include "mainscreen/timeline/KRContentImageView.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/onair/KRElementImage.hpp"
#include "radio/onair/KRProgramInfo.hpp"
#include "radio/onair/KRTimelineItem.hpp"
#include "render/Renderer.hpp"
#include "ui/Image.hpp"
#include "ui/Screen.hpp"

#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The test lays the screen's pieces at fixed frames on a phone screen at scale 2. It advances the
// clock, lays out and draws the whole screen. It then checks that the podcast time reached the
// bottom bar and that the playing flag changes only the cover's middle.
TEST(DrawerPiecesRenderTest, DrawsTheDrawerPiecesTogether) {
    platform::ScopedManualRunLoop loop;
    ui::ScopedScreen phone({320, 568}, 2);
    auto screen = KRWallpaperView::fromLayout({0, 0, 320, 568});
    screen->setDefaultWallpaper();

    KRTimelineItem episode;
    episode.elementType = "Podcast";
    episode.image = std::make_shared<KRElementImage>();
    auto cover = ui::make<KRContentImageView>(ui::Rect(0, 40, 320, 240));
    cover->configureWithTimelineItem(episode, nullptr);
    cover->imageView()->setImage(ui::Image::named("placeholderCover"));
    screen->addSubview(cover);

    auto lines = ui::make<KRNowPlayingView>(ui::Rect(0, 290, 320, 77));
    KRTimelineItem song;
    song.artist = "Kari Nordmann";
    song.title = "Sommer i byen";
    lines->updateWithTimelineItem(song);
    screen->addSubview(lines);

    // The clock's functions return 83.9 and 600 and ignore seeks. The text checked below is "1:23/
    // 10:00", so 83.9 seconds is cut to 1:23 rather than rounded to 1:24, and 600 seconds reads
    // 10:00.
    KRPodcastClock clock{[] { return 83.9; }, [] { return 600.0; }, [](double) {}};
    auto bar = ui::make<KRPodcastBarView>(ui::Rect(12, 380, 237, 19), clock);
    screen->addSubview(bar);
    auto strip = ui::make<KRPodcastTimelineView>(ui::Rect(0, 420, 320, 77));
    screen->addSubview(strip);
    auto bottom = KRMetadataBottomView::fromLayout({0, 508, 320, 60});
    bottom->setBackgroundColor(ui::Color::white(1, 0.9));
    KRProgramInfo info;
    info.artist = "Kari Nordmann";
    info.title = "Sommer i byen";
    bottom->updateWithProgramInfo(info, false);
    bottom->updatePlayPauseButton();
    // Linking the bar to the bottom view is what lets the podcast time appear in the bottom bar's
    // artist line, which is read after drawing.
    bar->nowPlaying = bottom;
    screen->addSubview(bottom);
    // One second on the virtual clock lets any timer the views set within that second fire before
    // layout and drawing.
    loop->advance(1);
    screen->layoutIfNeeded();

    auto image = render::renderToImage(*screen);
    ASSERT_TRUE(image);
    // The PNG is written only when the variable is set, so ordinary runs leave no file behind.
    if (const char* out = std::getenv("SKORA_RENDER_OUT")) {
        EXPECT_TRUE(render::renderToPng(*screen, out));
    }
    EXPECT_EQ(bottom->trackArtist()->text(), "1:23/ 10:00");
    // The play mark changes the middle of the cover, and only there.
    episode.playing = true;
    // `plain` is configured after `playing` is set to true, while `cover` was configured before.
    // Any pixel difference between the two renders therefore comes from that flag.
    auto plain = ui::make<KRContentImageView>(ui::Rect(0, 40, 320, 240));
    plain->configureWithTimelineItem(episode, nullptr);
    plain->imageView()->setImage(ui::Image::named("placeholderCover"));
    // At scale 1, pixel coordinates equal points: (160,120) is the centre of the 320x240 view and
    // (5,5) is near its corner.
    auto withMark = render::renderToImage(*cover, 1);
    auto without = render::renderToImage(*plain, 1);
    ASSERT_TRUE(withMark && without);
    EXPECT_NE(withMark->pixel(160, 120), without->pixel(160, 120));
    EXPECT_EQ(withMark->pixel(5, 5), without->pixel(5, 5));
}

// A picture that fills its thumbnail has rounded corners: the corner pixel is the strip's own
// background, a pixel a little inside the curve is the picture.
TEST(DrawerPiecesRenderTest, AThumbnailsPictureHasRoundedCorners) {
    // A white 120x140 back holds a thumbnail whose picture is solid red. Red minus green is about
    // 1 on the picture and about 0 on white, which is why the checks compare that difference with
    // 0.5 and 0.9.
    platform::ScopedManualRunLoop loop;
    ui::ScopedScreen phone({320, 568}, 2);
    auto back = ui::make<ui::View>(ui::Rect(0, 0, 120, 140));
    back->setBackgroundColor(ui::Color::white(1));
    auto thumb = ui::make<KRVaraibleTimelineItemView>(ui::Rect(10, 10, 102, 120));
    KRTimelineItem item;
    thumb->configureWithTimelineItem(item, {102, 77});
    ui::ImagePtr red = ui::Image::create(102, 77, 1, true);
    cairo_t* cr = cairo_create(red->surface());
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    thumb->imageView()->setImage(red);
    back->addSubview(thumb);
    loop->advance(1);

    auto image = render::renderToImage(*back, 1);
    ASSERT_TRUE(image);
    // This converts the image view's bounds into the back's coordinates. At scale 1 that gives the
    // picture's rectangle in pixels.
    const ui::Rect picture = thumb->imageView()->convertRectTo(thumb->imageView()->bounds(), back.get());
    // Ceil and floor, with the -1 on the far sides, pick the outermost pixels lying wholly inside
    // the picture. For example, a picture spanning 10.0 to 112.0 gives left 10 and right 111.
    const int left = int(std::ceil(picture.x())), top = int(std::ceil(picture.y()));
    const int right = int(std::floor(picture.maxX())) - 1, bottom = int(std::floor(picture.maxY())) - 1;
    // Each of the four outermost corner pixels must have been cut off by the rounding, so white
    // shows there.
    for (auto [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}}) {
        EXPECT_LT(image->pixel(x, y).red - image->pixel(x, y).green, 0.5) << "corner " << x << "," << y;
    }
    // Three pixels in from a corner lies past the curve. The pixel 50 along the top edge checks
    // that the rounding leaves the straight edge whole.
    for (auto [x, y] : {std::pair{left + 3, top + 3}, {right - 3, bottom - 3}, {left + 50, top}}) {
        EXPECT_GT(image->pixel(x, y).red - image->pixel(x, y).green, 0.9) << "inside " << x << "," << y;
    }
}

} // namespace
