#include "gfx/Image.hpp"

#include "gfx/Cairo.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <vector>

namespace {

using gfx::Color;
using gfx::Image;
using gfx::ImagePtr;

// Left half red, right half blue, top row half transparent green.
ImagePtr sampleImage(int w = 40, int h = 20) {
    ImagePtr image = Image::create(w, h);
    gfx::CairoContext cr(image->surface());
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, w / 2.0, h);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, w / 2.0, 0, w / 2.0, h);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 1, 0, 0.5);
    cairo_rectangle(cr, 0, 0, w, 1);
    cairo_fill(cr);
    return image;
}

TEST(Image, PngRoundTripKeepsPixelsAndAlpha) {
    ImagePtr image = sampleImage();
    auto png = image->pngData();
    ASSERT_TRUE(png);
    ImagePtr back = Image::decode(*png, 2.0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 40);
    EXPECT_EQ(back->pixelHeight(), 20);
    EXPECT_EQ(back->size(), (gfx::Size{20, 10}));
    EXPECT_TRUE(back->pixel(5, 10).near(Color(1, 0, 0)));
    EXPECT_TRUE(back->pixel(35, 10).near(Color(0, 0, 1)));
    EXPECT_TRUE(back->pixel(5, 0).near(Color(0, 1, 0, 0.5), 2.0 / 255));
}

TEST(Image, JpegRoundTripIsCloseAndQualityMatters) {
    ImagePtr image = sampleImage(64, 64);
    auto high = image->jpegData(0.95), low = image->jpegData(0.1);
    ASSERT_TRUE(high && low);
    EXPECT_LT(low->size(), high->size());
    ImagePtr back = Image::decode(*high);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 64);
    EXPECT_TRUE(back->pixel(8, 32).near(Color(1, 0, 0), 0.08)) << back->pixel(8, 32).description();
    EXPECT_TRUE(back->pixel(56, 32).near(Color(0, 0, 1), 0.08)) << back->pixel(56, 32).description();
    EXPECT_DOUBLE_EQ(back->pixel(56, 32).alpha, 1.0);
}

TEST(Image, RefusesWhatDoesNotDecode) {
    auto png = *sampleImage()->pngData();
    auto jpeg = *sampleImage()->jpegData(0.8);
    platform::LogCapture log;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"html error page", "<html><body>502 Bad Gateway</body></html>"},
        {"png signature only", png.substr(0, 8)},
        {"png cut in its data", png.substr(0, png.size() / 2)},
        {"jpeg cut in its data", jpeg.substr(0, jpeg.size() / 2)},
        {"jpeg marker only", "\xFF\xD8\xFF"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Image::decode(c.bytes)) << c.what;
    EXPECT_TRUE(log.contains("Image:"));
}

TEST(Image, RefusesHugeDimensionsBeforeDecoding) {
    // A valid PNG header that announces 100000 x 100000 pixels, then nothing.
    std::string png = *sampleImage()->pngData();
    std::string huge = png.substr(0, 33);
    const unsigned char dims[8] = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0};
    huge.replace(16, 8, reinterpret_cast<const char*>(dims), 8);
    EXPECT_FALSE(Image::decode(huge));
    EXPECT_FALSE(Image::create(Image::MaxPixelDimension + 1, 10));
    EXPECT_TRUE(Image::create(Image::MaxPixelDimension, 1));
    EXPECT_FALSE(Image::create(0, 10));
}

// The JPEG with its frame header (marker SOF0 for baseline, SOF2 for progressive) made to announce a
// picture of side x side pixels.
std::string announcing(std::string jpeg, std::string_view frameMarker, int side) {
    const size_t frame = jpeg.find(frameMarker);
    if (frame == std::string::npos) return {};
    jpeg[frame + 5] = jpeg[frame + 7] = static_cast<char>(side >> 8);
    jpeg[frame + 6] = jpeg[frame + 8] = static_cast<char>(side & 0xFF);
    return jpeg;
}

// A progressive JPEG (4:4:4 colour) of a side x side picture; with `announced`, its frame header is
// then made to announce that size instead (a 32 x 32 picture so made is a file of 1.4 kB).
std::string progressiveJpeg(int side, int announced = 0) {
    std::vector<unsigned char> rgb(static_cast<size_t>(side) * side * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<unsigned char>(i * 7);
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int made =
        tjCompress2(tj, rgb.data(), side, 0, side, TJPF_RGB, &out, &size, TJSAMP_444, 80, TJFLAG_PROGRESSIVE);
    tjDestroy(tj);
    if (made != 0) return {};
    std::string bytes(reinterpret_cast<char*>(out), size);
    tjFree(out);
    return announced > 0 ? announcing(bytes, "\xFF\xC2", announced) : bytes;
}

// A picture whose decoder needs hundreds of megabytes is refused from its header, whatever size it
// would decode to: a progressive JPEG keeps every coefficient of the picture, an interlaced PNG
// every pixel. The same sizes stored so that they decode a band at a time are decoded.
TEST(Image, RefusesWhatWouldTakeTooMuchMemoryToDecode) {
    const std::string progressive = progressiveJpeg(32, 8192);
    ASSERT_FALSE(progressive.empty());
    std::string interlaced = *sampleImage()->pngData();
    const unsigned char dims[8] = {0, 0, 0x20, 0, 0, 0, 0x20, 0}; // 8192 x 8192
    interlaced.replace(16, 8, reinterpret_cast<const char*>(dims), 8);
    interlaced[28] = 1; // Adam7
    for (const auto& [what, bytes] :
         {std::pair{"progressive JPEG", progressive}, {"interlaced PNG", interlaced}}) {
        platform::LogCapture log;
        EXPECT_FALSE(Image::decode(bytes, 1.0, {64, 64})) << what;
        EXPECT_FALSE(Image::decodeOnDemand(bytes, 1.0, {64, 64})) << what;
        EXPECT_TRUE(log.contains("Image: " + std::string(what) +
                                 " of 8192x8192 pixels refused: decoding it "
                                 "would take"))
            << what;
    }
    // Progressive pictures of a real size decode, and a large picture in one scan is no cost.
    for (int side : {32, 1024}) {
        ImagePtr image = Image::decode(progressiveJpeg(side), 1.0, {64, 64});
        ASSERT_TRUE(image) << side;
        EXPECT_EQ(image->pixelWidth(), std::min(side, 64));
    }
    EXPECT_TRUE(Image::decodeOnDemand(announcing(*sampleImage(32, 32)->jpegData(0.8), "\xFF\xC0", 8192), 1.0,
                                      {64, 64}));
}

// A picture bigger than its place decodes straight to the bound, aspect kept, colours kept.
TEST(Image, DecodesScaledDownToItsBound) {
    const ImagePtr picture = sampleImage(400, 200); // red | blue
    struct Case {
        const char* what;
        std::string bytes;
        gfx::PixelSize bound;
        int width, height;
    } cases[] = {
        {"png to a square", *picture->pngData(), {100, 100}, 100, 50},
        {"png, height free", *picture->pngData(), {40, 0}, 40, 20},
        {"png within bound", *picture->pngData(), {1000, 1000}, 400, 200},
        {"jpeg to a square", *picture->jpegData(0.9), {100, 100}, 100, 50},
        {"jpeg between scaling steps", *picture->jpegData(0.9), {70, 70}, 70, 35},
        {"a line stays a pixel high", *sampleImage(400, 1)->pngData(), {10, 10}, 10, 1},
    };
    for (const auto& c : cases) {
        ImagePtr image = Image::decode(c.bytes, 2.0, c.bound);
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(image->pixelWidth(), c.width) << c.what;
        EXPECT_EQ(image->pixelHeight(), c.height) << c.what;
        EXPECT_EQ(image->scale(), 2.0) << c.what;
        if (c.height < 4) continue;
        EXPECT_TRUE(image->pixel(c.width / 8, c.height / 2).near(Color(1, 0, 0), 0.08)) << c.what;
        EXPECT_TRUE(image->pixel(c.width - 1 - c.width / 8, c.height / 2).near(Color(0, 0, 1), 0.08))
            << c.what;
    }
    // The filter averages premultiplied pixels: half-transparent green stays that colour.
    ImagePtr glass = Image::create(40, 40);
    {
        gfx::CairoContext cr(glass->surface());
        cairo_set_source_rgba(cr, 0, 1, 0, 0.5);
        cairo_paint(cr);
    }
    ImagePtr small = Image::decode(*glass->pngData(), 1.0, {10, 10});
    EXPECT_TRUE(small->pixel(5, 5).near(Color(0, 1, 0, 0.5), 0.02)) << small->pixel(5, 5).description();
}

TEST(Image, OnDemandImagesHoldPixelsOnlyWhileRecentlyUsed) {
    const std::string png = *sampleImage(40, 20)->pngData();
    // Room for two of the 20 x 10 pictures below (800 bytes each), not three.
    const std::size_t before = Image::setDecodedOnDemandLimit(2000);
    std::vector<ImagePtr> wallpapers;
    for (int i = 0; i < 3; ++i)
        wallpapers.push_back(Image::decodeOnDemand(png, 2.0, {20, 20}));
    for (const auto& w : wallpapers) {
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->hasPixels());
        EXPECT_EQ(w->size(), (gfx::Size{10, 5})); // known from the header, bound applied
    }
    // The first is shown at a view's size: its copy lives as long as its pixels, not longer.
    std::weak_ptr<Image> shown = wallpapers.front()->scaledToPixels(30, 15);
    EXPECT_EQ(shown.lock(), wallpapers.front()->scaledToPixels(30, 15));
    for (const auto& w : wallpapers)
        EXPECT_TRUE(w->pixel(2, 5).near(Color(1, 0, 0), 0.05));
    EXPECT_FALSE(wallpapers.front()->hasPixels()); // the least recent gave its pixels back
    EXPECT_TRUE(shown.expired());
    EXPECT_TRUE(wallpapers[1]->hasPixels());
    EXPECT_TRUE(wallpapers.back()->hasPixels());
    EXPECT_EQ(Image::decodedOnDemandBytes(), 1600u);
    EXPECT_TRUE(wallpapers.front()->pixel(18, 5).near(Color(0, 0, 1), 0.05)); // and decodes again
    EXPECT_FALSE(wallpapers[1]->hasPixels());

    // One picture larger than the whole limit keeps its pixels while it is the one in use.
    Image::setDecodedOnDemandLimit(100);
    EXPECT_TRUE(wallpapers.front()->hasPixels());
    EXPECT_FALSE(wallpapers.back()->hasPixels());
    wallpapers.clear(); // images that go away leave the count
    EXPECT_EQ(Image::decodedOnDemandBytes(), 0u);
    Image::setDecodedOnDemandLimit(before);

    platform::LogCapture log;
    EXPECT_FALSE(Image::decodeOnDemand("<html>404</html>"));
    // A good header over broken data: a clear picture of the promised size, and a log line.
    ImagePtr broken = Image::decodeOnDemand(png.substr(0, png.size() / 2));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->pixel(5, 5), Color::clear());
    EXPECT_EQ(broken->pixelWidth(), 40);
    EXPECT_TRUE(log.contains("PNG does not decode"));
}

TEST(Image, OnDemandImagesFromAFileReadItAgainAtEachDecode) {
    std::string pattern = (std::filesystem::temp_directory_path() / "skora-image-file-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::string path = pattern + "/wallpaper";
    ASSERT_TRUE(sampleImage(40, 20)->writePng(path));
    EXPECT_FALSE(Image::decodeOnDemandFromFile(pattern + "/none"));

    ImagePtr wallpaper = Image::decodeOnDemandFromFile(path, 2.0, {20, 20});
    ASSERT_TRUE(wallpaper);
    EXPECT_EQ(wallpaper->size(), (gfx::Size{10, 5}));
    EXPECT_TRUE(wallpaper->pixel(2, 5).near(Color(1, 0, 0), 0.05));
    // The file's present bytes are what the next decode shows; a file gone shows clear, and says so.
    ASSERT_TRUE(Image::create(40, 20, 1.0, true)->writePng(path));
    wallpaper->releasePixels();
    EXPECT_TRUE(wallpaper->pixel(2, 5).near(Color(0, 0, 0), 0.05));
    std::filesystem::remove(path);
    wallpaper->releasePixels();
    platform::LogCapture log;
    EXPECT_EQ(wallpaper->pixel(2, 5), Color::clear());
    EXPECT_EQ(wallpaper->pixelWidth(), 20);
    EXPECT_TRUE(log.contains("no longer reads"));
    std::filesystem::remove_all(pattern);
}

TEST(Image, ResizeModes) {
    ImagePtr image = sampleImage(40, 20); // red | blue
    struct Case {
        gfx::ResizeMode mode;
        gfx::Size size;
        int pixelW, pixelH;
        int probeX, probeY;
        Color expected;
    } cases[] = {
        {gfx::ResizeMode::Stretch, {10, 10}, 10, 10, 2, 5, Color(1, 0, 0)},
        {gfx::ResizeMode::Stretch, {10, 10}, 10, 10, 8, 5, Color(0, 0, 1)},
        // Fill a square: the middle 20 x 20 of the source, split down the middle.
        {gfx::ResizeMode::AspectFill, {10, 10}, 10, 10, 1, 5, Color(1, 0, 0)},
        {gfx::ResizeMode::AspectFill, {10, 10}, 10, 10, 8, 5, Color(0, 0, 1)},
        // Fit into a square: a 10 x 5 band in the middle, transparent above and below.
        {gfx::ResizeMode::AspectFit, {10, 10}, 10, 10, 2, 1, Color::clear()},
        {gfx::ResizeMode::AspectFit, {10, 10}, 10, 10, 2, 5, Color(1, 0, 0)},
    };
    for (const auto& c : cases) {
        ImagePtr out = image->resized(c.size, c.mode, 1.0);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pixelWidth(), c.pixelW);
        EXPECT_EQ(out->pixelHeight(), c.pixelH);
        EXPECT_TRUE(out->pixel(c.probeX, c.probeY).near(c.expected, 0.05))
            << static_cast<int>(c.mode) << " " << out->pixel(c.probeX, c.probeY).description();
    }
    ImagePtr doubled = image->resized({10, 10}, gfx::ResizeMode::Stretch, 2.0);
    EXPECT_EQ(doubled->pixelWidth(), 20);
    EXPECT_EQ(doubled->size(), (gfx::Size{10, 10}));
}

// Box blurs along rows, then columns, each pixel the rounded mean of the span around it (edge
// pixels standing in for those beyond), written plainly: what the blur's running sums must give.
std::vector<std::uint8_t> plainBlur(std::vector<std::uint8_t> px, int w, int h, int r, int passes) {
    const int span = 2 * r + 1;
    auto at = [&](const std::vector<std::uint8_t>& v, int x, int y, int c) {
        return v[(static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)) * 4 + c];
    };
    for (int pass = 0; pass < passes; ++pass) {
        for (bool columns : {false, true}) {
            std::vector<std::uint8_t> out(px.size());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 4; ++c) {
                        int sum = 0;
                        for (int k = -r; k <= r; ++k)
                            sum += columns ? at(px, x, y + k, c) : at(px, x + k, y, c);
                        out[(static_cast<size_t>(y) * w + x) * 4 + c] =
                            static_cast<std::uint8_t>((sum + span / 2) / span);
                    }
            px = std::move(out);
        }
    }
    return px;
}

TEST(Image, BlurInPlaceIsTheBoxBlurAtEveryEdge) {
    // Radii past the image's height and width, one row, a tall strip, and the widest boxes whose
    // sums fit 16 bits (a span of 255) and one past them.
    struct Case {
        int width, height, radius, passes;
    } cases[] = {{1, 1, 2, 3},   {9, 3, 5, 3},     {3, 9, 5, 2},     {12, 1, 2, 1},   {7, 23, 3, 3},
                 {16, 16, 1, 3}, {261, 5, 100, 2}, {300, 3, 127, 1}, {5, 270, 128, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " r=" << c.radius);
        gfx::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.width, c.height));
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        std::vector<std::uint8_t> px(static_cast<size_t>(c.width) * c.height * 4);
        std::uint32_t seed = 7;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                seed = seed * 1103515245u + 12345u;
                // Premultiplied: no channel above alpha.
                const std::uint8_t alpha = static_cast<std::uint8_t>(seed >> 24);
                for (int ch = 0; ch < 4; ++ch) {
                    const std::uint8_t v =
                        ch == 3 ? alpha : static_cast<std::uint8_t>((seed >> (8 * ch)) % (alpha + 1u));
                    px[(static_cast<size_t>(y) * c.width + x) * 4 + ch] = v;
                    data[y * stride + x * 4 + ch] = v;
                }
            }
        cairo_surface_mark_dirty(surface);
        gfx::blurPixels(surface, c.radius, c.passes);
        const std::vector<std::uint8_t> want = plainBlur(px, c.width, c.height, c.radius, c.passes);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    ASSERT_EQ(int(data[y * stride + x * 4 + ch]),
                              int(want[(static_cast<size_t>(y) * c.width + x) * 4 + ch]))
                        << "at " << x << "," << y << " channel " << ch;
    }
}

TEST(Image, CroppedIsThatPart) {
    ImagePtr image = sampleImage(40, 20);
    ImagePtr right = image->cropped({20, 5, 20, 10});
    ASSERT_TRUE(right);
    EXPECT_EQ(right->pixelWidth(), 20);
    EXPECT_TRUE(right->pixel(0, 0).near(Color(0, 0, 1)));
    EXPECT_FALSE(image->cropped({50, 0, 10, 10}));
}

class NamedImage : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("skora-gfx-named-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        platform::Folders::setResources(folder_.string());
        Image::clearNamedCache();
    }
    void TearDown() override {
        Image::clearNamedCache();
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
};

TEST_F(NamedImage, PrefersDoubleScaleAndRefusesPaths) {
    ASSERT_TRUE(sampleImage(40, 20)->writePng((folder_ / "logo@2x.png").string()));
    ASSERT_TRUE(sampleImage(20, 10)->writePng((folder_ / "logo.png").string()));
    ASSERT_TRUE(sampleImage(8, 8)->writePng((folder_ / "plain.png").string()));
    ImagePtr logo = Image::named("logo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->scale(), 2.0);
    EXPECT_EQ(logo->size(), (gfx::Size{20, 10}));
    EXPECT_EQ(logo->name(), "logo");
    EXPECT_EQ(Image::named("logo"), logo); // kept
    ImagePtr plain = Image::named("plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->scale(), 1.0);
    EXPECT_TRUE(Image::named("plain.png"));
    EXPECT_FALSE(Image::named("missing"));
    EXPECT_FALSE(Image::named("../logo"));
    EXPECT_FALSE(Image::named("/etc/passwd"));
    EXPECT_FALSE(Image::named(""));
}

TEST(Color, DescriptionAndClamp) {
    EXPECT_EQ(Color::rgba8(144, 0, 90).description(), "#90005AFF");
    EXPECT_EQ(Color(2, -1, 0.5, 1).clamped(), Color(1, 0, 0.5, 1));
    EXPECT_EQ(Color::white(1, 0.5).argb32(), 0x80FFFFFFu);
}

} // namespace
