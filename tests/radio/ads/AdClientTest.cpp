/*
 * Tests the ad banner and the interstitial against the in-process demo server, or against small
 * stub servers, on a manual run loop. The fixture's banner helper builds a view, sets its unit and
 * delegate, starts a load and pumps the loop until an Outcome holds either an ad or an error. For
 * the fixture's lifetime a recording Opener sits on the shared application, so a click's address
 * is kept in Opener::opened; the destructor clears it. Impressions and requests are read from the
 * demo server's counter summary, which changes asynchronously, so the tests wait on it.
 */
#include "../../demo/DemoServerFixture.hpp"
#include "TestServer.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/ads/AdBannerView.hpp"
#include "radio/ads/AdInterstitial.hpp"
#include "ui/Application.hpp"
#include "ui/Window.hpp"

#include <optional>
#include <png.h>

namespace {

// Bounds every runUntil here; reaching it does not fail a test by itself, so the assertions after
// each wait report what never arrived.
constexpr std::chrono::seconds WaitLimit{15};
constexpr const char* DemoUnit = "/6499/skora-demo/app";

// Records each address it is asked to open and answers yes for every scheme, so a click always
// goes through and can be inspected.
struct Opener : ui::UrlOpener {
    std::vector<std::string> opened;
    bool open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    bool canOpenScheme(const std::string&) override { return true; }
};

// One object serves as delegate for both ad kinds. Its flags are never cleared, so each load needs
// a fresh one; done() is the wait condition: an ad arrived or a failure reason is set.
struct Outcome : ads::AdBannerViewDelegate, ads::AdInterstitialDelegate {
    std::optional<std::string> error;
    bool received = false;
    bool dismissed = false;
    void adViewDidReceiveAd(ads::AdBannerView&) override { received = true; }
    void adViewDidFailToReceiveAd(ads::AdBannerView&, const std::string& e) override { error = e; }
    void interstitialDidReceiveAd(ads::AdInterstitial&) override { received = true; }
    void interstitialDidFailToReceiveAd(ads::AdInterstitial&, const std::string& e) override { error = e; }
    void interstitialDidDismissScreen(ads::AdInterstitial&) override { dismissed = true; }
    bool done() const { return received || error; }
};

// A PNG of one colour in one bit a pixel: a picture as large as decoding accepts, in a few kilobytes.
std::string plainPng(int width, int height) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here; the structures are freed and an empty string is
    // returned, which the huge-picture test rejects with ASSERT_FALSE.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // The write callback appends each chunk libpng emits to bytes through the io pointer; no flush
    // function is given.
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t size) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), size);
        },
        nullptr);
    // Bit depth 1, grayscale, no interlace: one bit a pixel.
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Eight pixels pack into a byte, rounded up: width 10 needs 2 bytes. 0xFF sets every bit, so
    // every pixel is white, which the huge test reads back as red 1.0; the same row is written
    // height times.
    std::vector<png_byte> row((width + 7) / 8, 0xFF);
    for (int y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

class AdClient : public DemoServerFixture {
protected:
    platform::ScopedManualRunLoop loop;
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();

    AdClient() { ui::Application::shared().setOpener(opener); }
    ~AdClient() override { ui::Application::shared().setOpener(nullptr); }

    // Always 320 x 320 points with a loader for host; the request is empty. The returned view may
    // hold no ad, so callers check outcome before using it.
    std::shared_ptr<ads::AdBannerView> banner(const std::string& host, const std::string& unit) {
        auto view = ui::make<ads::AdBannerView>(ui::Size(320, 320), std::make_shared<ads::AdLoader>(host));
        view->setAdUnitID(unit);
        view->setDelegate(outcome);
        view->loadRequest({});
        loop->runUntil([&] { return outcome->done(); }, WaitLimit);
        return view;
    }
};

TEST_F(AdClient, ABannerShowsTheDemoAdCountsItsImpressionOnceAndOpensItsClick) {
    auto view = banner(server->baseUrl(), DemoUnit);
    ASSERT_TRUE(outcome->received) << outcome->error.value_or("");
    ASSERT_TRUE(view->hasAd());
    EXPECT_EQ(view->ad().image->size(), ui::Size(320, 320)); // 640 px at scale 2
    EXPECT_FALSE(view->impressionRecorded()) << "not on screen yet";

    auto window = ui::make<ui::Window>(ui::Rect(0, 0, 320, 568));
    window->addSubview(view);
    // Adding the view to a window is what records the impression.
    EXPECT_TRUE(view->impressionRecorded());
    view->removeFromSuperview();
    window->addSubview(view); // shown again: the same ad counts once
    view->openClick();
    // The click opens exactly one address, the demo server's click path with an id.
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_NE(opener->opened[0].find("/ads/click?id="), std::string::npos);
    // The summary changes only once the server has seen the impression, so it is waited for before
    // the whole line is checked.
    loop->runUntil([&] { return server->countersSummary().find("1 shown") != std::string::npos; }, WaitLimit);
    EXPECT_NE(server->countersSummary().find("ads: 1 requested, 1 shown"), std::string::npos);
}

// Each case expects its own reason string from the delegate and no ad on the view.
TEST_F(AdClient, UnfilledBrokenAndRefusedAnswersFailWithTheirReason) {
    testsupport::TestServer odd;
    // A body cut off mid-JSON, which must fail as a malformed answer.
    odd.route("/ads/request", {.body = "{\"image\": 12"});
    struct Case {
        std::string host;
        std::string unit;
        const char* error;
    } cases[] = {
        {server->baseUrl(), "/other/unit", "no fill"},
        {server->baseUrl(), "", "no ad unit"},
        {odd.url("/"), DemoUnit, "malformed ad answer"},
    };
    // A fresh Outcome for each case, so an earlier error cannot satisfy the next wait.
    for (const Case& c : cases) {
        outcome = std::make_shared<Outcome>();
        auto view = banner(c.host, c.unit);
        EXPECT_EQ(outcome->error.value_or("(none)"), c.error) << c.unit;
        EXPECT_FALSE(view->hasAd());
    }
    // An image address with the file scheme, which the loader must refuse before fetching.
    odd.route("/ads/request", {.body = "{\"image\": \"file:///etc/passwd\", \"click\": \"x\"}"});
    outcome = std::make_shared<Outcome>();
    banner(odd.url("/"), DemoUnit);
    EXPECT_EQ(outcome->error.value_or(""), "ad image address refused");
    // The failure names the picture's address, without its query.
    odd.route("/ads/request", {.body = "{\"image\": \"" + odd.url("/picture.png?key=SECRET") + "\"}"});
    odd.route("/picture.png", {.body = "not a picture", .contentType = "image/png"});
    outcome = std::make_shared<Outcome>();
    banner(odd.url("/"), DemoUnit);
    // The expected address is the one requested, without its query part.
    EXPECT_EQ(outcome->error.value_or(""), "ad image " + odd.url("/picture.png") + " does not decode");
}

TEST_F(AdClient, AHugePictureIsDecodedAtTheSizeItsViewShowsIt) {
    testsupport::TestServer odd;
    // Width at the largest dimension decoding accepts, height half of it: an aspect of 2 to 1.
    const std::string huge = plainPng(ui::Image::MaxPixelDimension, ui::Image::MaxPixelDimension / 2);
    ASSERT_FALSE(huge.empty());
    odd.route("/ads/request", {.body = "{\"image\": \"" + odd.url("/huge.png") + "\"}"});
    odd.route("/huge.png", {.body = huge, .contentType = "image/png"});
    auto view = banner(odd.url("/"), DemoUnit); // 320 x 320 points
    ASSERT_TRUE(outcome->received) << outcome->error.value_or("");
    // 640 x 640 pixels of a 2x screen at most, the aspect kept: a megabyte, not 128.
    const auto& image = view->ad().image;
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 320);
    EXPECT_EQ(image->scale(), ads::AdLoader::AdImageScale);
    // The bottom-right pixel is white as plainPng wrote it, so the scaled image still covers the
    // far corner.
    EXPECT_EQ(image->pixel(639, 319).red, 1.0);
}

TEST_F(AdClient, AnInterstitialIsPresentedCountedAndClosedByItsOwnControl) {
    auto ad =
        std::make_shared<ads::AdInterstitial>(DemoUnit, std::make_shared<ads::AdLoader>(server->baseUrl()));
    ad->setDelegate(outcome);
    ad->loadRequest({});
    loop->runUntil([&] { return outcome->done(); }, WaitLimit);
    // The interstitial is ready only after its load succeeded.
    ASSERT_TRUE(ad->isReady());

    auto window = ui::make<ui::Window>(ui::Rect(0, 0, 320, 568));
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    // Presenting needs a root controller that sits in a window.
    ASSERT_TRUE(ad->presentFromRootViewController(*root));
    EXPECT_FALSE(ad->isReady()) << "an ad is shown once";
    EXPECT_EQ(root->presentedViewController(), ad->screen());
    ad->close();
    // The dismissal reaches the delegate only after the transition, so the loop is moved on by its
    // full duration.
    loop->advance(ui::ViewController::TransitionDuration);
    EXPECT_TRUE(outcome->dismissed);
    EXPECT_FALSE(root->presentedViewController());
    loop->runUntil([&] { return server->countersSummary().find("1 shown") != std::string::npos; }, WaitLimit);
}

} // namespace
