// The window host on a real X server: size and scale, the pixels it shows, real pointer and key
// events reaching the view tree, and alerts drawn over it (in a headless host's screenshot too).

#include "MainContextWait.hpp"
#include "PrivateDisplay.hpp"
#include "TempFolder.hpp"
#include "XInput.hpp"
#include "host/GtkWindowHost.hpp"
#include "host/HeadlessHost.hpp"
#include "platform/NotificationCenter.hpp"
#include "render/Renderer.hpp"
#include "render/TestScreen.hpp"
#include "ui/AlertOverlay.hpp"
#include "ui/AlertView.hpp"
#include "ui/AppEvents.hpp"
#include "ui/Button.hpp"
#include "ui/ScrollView.hpp"
#include "ui/TextField.hpp"
#include "ui/WebView.hpp"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace {

using namespace ui;

testsupport::PrivateDisplay& display() {
    static testsupport::PrivateDisplay d;
    return d;
}

class WindowHost : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display().ok()) GTEST_SKIP() << "no X server could start: " << display().error();
        // Two pixels a point, as on the phones the screens are made for.
        setenv("GDK_SCALE", "2", 1);
        if (!host::GtkWindowHost::initialize())
            GTEST_SKIP() << "GTK could not open display " << display().name();
        host = std::make_unique<host::GtkWindowHost>(host::PhoneSize, "test");
        root = make<View>(Rect(0, 0, 320, 568));
        root->setBackgroundColor(Color::whiteColor());
        host->window()->addSubview(root);
        observer = platform::NotificationCenter::defaultCenter().addObserver(
            std::string(kWillTerminate), nullptr,
            [this](const platform::Notification& note) { notes.push_back(note.name); });
    }

    void TearDown() override {
        AlertView::dismissAll();
        if (observer) platform::NotificationCenter::defaultCenter().removeObserver(observer);
        host.reset();
        windowtest::settle(0.05);
    }

    void showAndWait() {
        host->show();
        ASSERT_TRUE(testsupport::runMainContextUntil([&] { return host->isShowing(); }, 10));
        windowtest::settle(0.3);
    }

    bool waitFor(const std::function<bool()>& condition) {
        return testsupport::runMainContextUntil(condition, 5);
    }

    std::unique_ptr<host::GtkWindowHost> host;
    ViewPtr root;
    std::vector<std::string> notes;
    platform::NotificationCenter::Token observer = 0;
};

// The colour a window shows at a point, from its retained pixels.
Color shownAt(const host::GtkWindowHost& host, Point point) {
    return host.backingStore().image()->pixel(int(point.x * host.scale()), int(point.y * host.scale()));
}

Point middleOf(const View& view) {
    return view.convertRectTo(view.bounds(), nullptr).center();
}

int differingPixels(const Image& a, const Image& b, int tolerance) {
    int count = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            Color p = a.pixel(x, y), q = b.pixel(x, y);
            if (!p.near(q, tolerance / 255.0)) ++count;
        }
    }
    return count;
}

// The window's pixels as the display shows them are the renderer's (a few may round differently
// on the way to the screen).
void expectShowsWhatTheRendererDraws(host::GtkWindowHost& host) {
    testsupport::TempFolder folder;
    const std::string path = folder.path() + "/window.png";
    ASSERT_TRUE(host.saveScreenshot(path));
    ImagePtr shown = Image::fromFile(path);
    ImagePtr expected = render::renderToImage(*host.window(), 2);
    ASSERT_TRUE(shown && expected);
    EXPECT_LT(differingPixels(*shown, *expected, 3), 640 * 1136 / 1000);
}

TEST_F(WindowHost, OpensAtItsScaleAndShowsWhatTheRendererDraws) {
    root->addSubview(render::buildSampleScreen());
    showAndWait();
    EXPECT_EQ(host->scale(), 2);
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(host->gtkWindow()));
    EXPECT_EQ(gdk_surface_get_width(surface) * gdk_surface_get_scale_factor(surface), 640);
    EXPECT_EQ(gdk_surface_get_height(surface) * gdk_surface_get_scale_factor(surface), 1136);

    testsupport::TempFolder folder;
    std::string path = folder.path() + "/window.png";
    ASSERT_TRUE(host->saveScreenshot(path));
    ImagePtr shown = Image::fromFile(path);
    ImagePtr expected = render::renderToImage(*host->window(), 2);
    ASSERT_TRUE(shown && expected);
    ASSERT_EQ(shown->pixelWidth(), 640);
    ASSERT_EQ(shown->pixelHeight(), 1136);
    // The window shows the renderer's pixels; a few may round differently on the way to the screen.
    EXPECT_LT(differingPixels(*shown, *expected, 3), 640 * 1136 / 1000);
}

// A change reaches GTK as its own pixels only (a patch over the tiles, or the tiles under it when
// it is large), and the window still shows exactly what the renderer draws, also after small and
// large changes overlapped; while the window is hidden nothing is drawn, and what changed meanwhile
// is drawn when it shows again.
TEST_F(WindowHost, AChangeCostsItsOwnPixelsAndNothingWhileHidden) {
    root->addSubview(render::buildSampleScreen());
    auto box = make<View>(Rect(20, 300, 100, 20));
    box->setBackgroundColor(Color::rgba(1, 0, 0));
    root->addSubview(box);
    auto band = make<View>(Rect(0, 310, 320, 100));
    band->setBackgroundColor(Color::rgba(0, 0.5, 0));
    root->addSubview(band);
    showAndWait();
    ASSERT_GT(host->tileCount(), 20u);

    // 200 x 40 pixels from (40, 600), as a title's text moving tick by tick.
    for (const Color& color : {Color::rgba(0, 0, 1), Color::rgba(1, 1, 0), Color::rgba(0, 1, 1)}) {
        const std::size_t frames = host->framesDrawn();
        box->setBackgroundColor(color);
        ASSERT_TRUE(waitFor([&] { return host->framesDrawn() > frames; }));
        EXPECT_EQ(host->tilesRefreshed(), 0u);
        EXPECT_LE(host->pixelsRefreshed(), 200u * 40u);
    }
    expectShowsWhatTheRendererDraws(*host);
    // The band covers the lower half of the box and is larger than its tiles' half: the tiles
    // under it are made again, and the box's next change lies over them.
    std::size_t frames = host->framesDrawn();
    band->setBackgroundColor(Color::rgba(0.5, 0, 0.5));
    ASSERT_TRUE(waitFor([&] { return host->framesDrawn() > frames; }));
    EXPECT_GT(host->tilesRefreshed(), 0u);
    frames = host->framesDrawn();
    box->setBackgroundColor(Color::rgba(0, 0, 1));
    box->setFrame(Rect(30, 290, 100, 20));
    ASSERT_TRUE(waitFor([&] { return host->framesDrawn() > frames; }));
    expectShowsWhatTheRendererDraws(*host);
    EXPECT_TRUE(shownAt(*host, middleOf(*box)).near(Color::rgba(0, 0, 1), 0.01));

    gtk_widget_set_visible(host->gtkWindow(), FALSE);
    ASSERT_TRUE(waitFor([&] { return !gtk_widget_get_mapped(host->gtkWindow()); }));
    box->setBackgroundColor(Color::rgba(0, 1, 0));
    host->window()->updateIfNeeded();
    windowtest::settle(0.1);
    EXPECT_TRUE(shownAt(*host, middleOf(*box)).near(Color::rgba(0, 0, 1), 0.01)) << "drawn while hidden";
    EXPECT_FALSE(host->window()->isOnScreen()) << "work waiting for its views to show would start";
    showAndWait();
    EXPECT_TRUE(shownAt(*host, middleOf(*box)).near(Color::rgba(0, 1, 0), 0.01));
    EXPECT_TRUE(host->window()->isOnScreen());
}

// A title moving tick by tick inside a strip that changed once before (the strip's change left a
// patch over the tiles) costs the title's own pixels from its second tick on, not the strip's on
// every tick; and the window still shows what the renderer draws.
TEST_F(WindowHost, AChangeInsideAnEarlierLargerOneCostsItsOwnPixels) {
    root->addSubview(render::buildSampleScreen());
    auto strip = make<View>(Rect(0, 300, 320, 40));
    strip->setBackgroundColor(Color::rgba(0, 0.5, 0));
    root->addSubview(strip);
    auto title = make<View>(Rect(40, 10, 100, 20));
    title->setBackgroundColor(Color::rgba(1, 0, 0));
    strip->addSubview(title);
    showAndWait();

    std::size_t frames = host->framesDrawn();
    strip->setBackgroundColor(Color::rgba(0.5, 0, 0.5));
    ASSERT_TRUE(waitFor([&] { return host->framesDrawn() > frames; }));
    ASSERT_EQ(host->tilesRefreshed(), 0u) << "the strip's change is a patch over the tiles";

    const Color colors[] = {Color::rgba(0, 0, 1), Color::rgba(1, 1, 0), Color::rgba(0, 1, 1),
                            Color::rgba(1, 0, 1)};
    for (std::size_t tick = 0; tick < std::size(colors); ++tick) {
        frames = host->framesDrawn();
        title->setBackgroundColor(colors[tick]);
        ASSERT_TRUE(waitFor([&] { return host->framesDrawn() > frames; }));
        if (tick == 0) continue; // the strip's patch goes into its tiles once
        EXPECT_EQ(host->tilesRefreshed(), 0u) << "tick " << tick;
        EXPECT_LE(host->pixelsRefreshed(), 200u * 40u) << "tick " << tick;
    }
    expectShowsWhatTheRendererDraws(*host);
    EXPECT_TRUE(shownAt(*host, middleOf(*strip)).near(Color::rgba(0.5, 0, 0.5), 0.01));
}

// A change over most of the window (as a fade) reaches GTK as one node of the whole window; the
// changes after it lie over that node, a small one as a patch, a larger one as tiles, and one that
// is not opaque has the whole window cut back into tiles, so that it shows nothing of the older
// pixels under it. At every step the window shows what the renderer draws.
TEST_F(WindowHost, ChangesAfterOneOverTheWholeWindowShowWhatTheRendererDraws) {
    // Opaque everywhere but under the band, which shows what the band draws alone.
    host->window()->setBackgroundColor(Color::rgba(0, 0, 0, 0));
    root->setBackgroundColor(Color::rgba(0, 0, 0, 0));
    auto top = make<View>(Rect(0, 0, 320, 100));
    auto bottom = make<View>(Rect(0, 200, 320, 368));
    for (const ViewPtr& cover : {top, bottom}) {
        cover->setBackgroundColor(Color::whiteColor());
        root->addSubview(cover);
    }
    auto box = make<View>(Rect(20, 100, 100, 20));
    box->setBackgroundColor(Color::rgba(1, 0, 0));
    bottom->addSubview(box);
    auto band = make<View>(Rect(0, 100, 320, 100));
    band->setBackgroundColor(Color::rgba(0, 0.5, 0));
    root->addSubview(band);
    showAndWait();
    auto change = [&](const std::function<void()>& step) {
        const std::size_t frames = host->framesDrawn();
        step();
        return waitFor([&] { return host->framesDrawn() > frames; });
    };

    ASSERT_TRUE(change([&] {
        top->setBackgroundColor(Color::rgba(1, 1, 0));
        bottom->setBackgroundColor(Color::rgba(1, 1, 0));
    }));
    EXPECT_EQ(host->tilesRefreshed(), host->tileCount());
    expectShowsWhatTheRendererDraws(*host);
    ASSERT_TRUE(change([&] { box->setBackgroundColor(Color::rgba(0, 0, 1)); }));
    EXPECT_EQ(host->tilesRefreshed(), 0u) << "a small change is a patch over the whole window";
    ASSERT_TRUE(change([&] { band->setBackgroundColor(Color::rgba(0.5, 0, 0.5)); }));
    EXPECT_GT(host->tilesRefreshed(), 0u);
    EXPECT_LT(host->tilesRefreshed(), host->tileCount());
    expectShowsWhatTheRendererDraws(*host);

    // Not opaque where it was, over pixels the whole window's node still holds.
    ASSERT_TRUE(change([&] { band->setBackgroundColor(Color::rgba(0, 0, 1, 0.5)); }));
    expectShowsWhatTheRendererDraws(*host);
    testsupport::TempFolder folder;
    ASSERT_TRUE(host->saveScreenshot(folder.file("window.png")));
    ImagePtr shown = Image::fromFile(folder.file("window.png"));
    ASSERT_TRUE(shown);
    const Point inBand = middleOf(*band);
    const Color expected = shownAt(*host, inBand), seen = shown->pixel(int(inBand.x * 2), int(inBand.y * 2));
    EXPECT_TRUE(seen.near(expected, 2 / 255.0))
        << "shown red " << seen.red << " green " << seen.green << ", drawn red " << expected.red << " green "
        << expected.green;
}

// Pixels that are not opaque are never laid over older ones: a box that turns from opaque red to
// half-transparent blue shows as the same blue box that was never red.
TEST_F(WindowHost, ATranslucentChangeDoesNotShowWhatWasUnderIt) {
    host->window()->setBackgroundColor(Color::rgba(0, 0, 0, 0));
    root->setBackgroundColor(Color::rgba(0, 0, 0, 0));
    auto box = make<View>(Rect(20, 300, 100, 20));
    box->setBackgroundColor(Color::rgba(1, 0, 0));
    root->addSubview(box);
    auto reference = make<View>(Rect(180, 300, 100, 20));
    reference->setBackgroundColor(Color::rgba(0, 0, 1, 0.5));
    root->addSubview(reference);
    showAndWait();
    const std::size_t frames = host->framesDrawn();
    box->setBackgroundColor(Color::rgba(0, 0, 1, 0.5));
    ASSERT_TRUE(waitFor([&] { return host->framesDrawn() > frames; }));

    testsupport::TempFolder folder;
    const std::string path = folder.path() + "/window.png";
    ASSERT_TRUE(host->saveScreenshot(path));
    ImagePtr shown = Image::fromFile(path);
    ASSERT_TRUE(shown);
    auto at = [&](Point p) { return shown->pixel(int(p.x * 2), int(p.y * 2)); };
    const Color changed = at(middleOf(*box)), expected = at(middleOf(*reference));
    EXPECT_TRUE(changed.near(expected, 2 / 255.0))
        << "shown red " << changed.red << " blue " << changed.blue << ", expected red " << expected.red
        << " blue " << expected.blue;
}

TEST_F(WindowHost, ClicksDragsAndTheWheelReachTheViewsUnderThePointer) {
    int taps = 0, otherTaps = 0;
    auto button = make<Button>(Rect(20, 20, 120, 40));
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++taps; });
    auto other = make<Button>(Rect(180, 20, 120, 40));
    other->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++otherTaps; });
    auto list = make<ScrollView>(Rect(0, 100, 320, 200));
    list->setContentSize({320, 2000});
    auto strip = make<ScrollView>(Rect(0, 350, 320, 100));
    strip->setContentSize({320, 1000});
    for (const ViewPtr& v : std::initializer_list<ViewPtr>{button, other, list, strip})
        root->addSubview(v);
    showAndWait();
    windowtest::XInput input(*host);

    input.click({80, 40});
    EXPECT_TRUE(waitFor([&] { return taps == 1; }));
    EXPECT_EQ(otherTaps, 0);

    input.drag({160, 280}, {160, 160});
    EXPECT_TRUE(waitFor([&] { return list->contentOffset().y >= 80; })) << list->contentOffset().y;
    EXPECT_EQ(strip->contentOffset().y, 0);

    list->setContentOffset({0, 0});
    input.moveTo({160, 400});
    input.wheel(2);
    EXPECT_TRUE(waitFor([&] { return strip->contentOffset().y == 2 * host::GtkWindowHost::WheelStep; }))
        << strip->contentOffset().y;
    EXPECT_EQ(list->contentOffset().y, 0);
}

TEST_F(WindowHost, KeysTypeIntoTheFocusedFieldElseSpaceIsPlayPause) {
    auto field = make<TextField>(Rect(20, 60, 280, 40));
    root->addSubview(field);
    std::vector<RemoteEvent> remote;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kRemoteControlEvent), nullptr, [&](const platform::Notification& note) {
            if (auto e = remoteEventOf(note)) remote.push_back(*e);
        });
    showAndWait();
    windowtest::XInput input(*host);

    input.key(XK_space);
    EXPECT_TRUE(waitFor([&] { return remote.size() == 1; }));
    input.click({100, 80});
    ASSERT_TRUE(waitFor([&] { return field->isEditing(); }));
    for (unsigned long key : {XK_a, XK_b, XK_BackSpace, XK_c, XK_space, XK_d})
        input.key(key);
    EXPECT_TRUE(waitFor([&] { return field->text() == "ac d"; })) << field->text();
    EXPECT_EQ(remote.size(), 1u) << "a space typed into the field is text";
    input.key(XK_Escape);
    EXPECT_FALSE(field->isEditing());
    input.key(XF86XK_AudioStop);
    EXPECT_TRUE(waitFor([&] { return remote.size() == 2; }));
    ASSERT_EQ(remote.size(), 2u);
    EXPECT_EQ(remote[0], RemoteEvent::TogglePlayPause);
    EXPECT_EQ(remote[1], RemoteEvent::Stop);
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(WindowHost, ClosingTellsTheAppItWillTerminate) {
    bool terminated = false;
    host->setTerminateHandler([&] { terminated = true; });
    showAndWait();
    gtk_window_close(GTK_WINDOW(host->gtkWindow()));
    EXPECT_TRUE(waitFor([&] { return terminated; }));
    EXPECT_NE(std::find(notes.begin(), notes.end(), kWillTerminate), notes.end());
    EXPECT_FALSE(gtk_widget_get_visible(host->gtkWindow()));
}

TEST_F(WindowHost, WebPagesSitOverTheirViewsAndHideUnderAnAlert) {
    auto web = make<WebView>(Rect(10, 300, 200, 100));
    root->addSubview(web);
    web->loadHtmlString("<p>page</p>"); // a view gets its page with its first load
    showAndWait();
    // The page is made once the engine's module has loaded, on a thread of its own.
    ASSERT_TRUE(waitFor([&] { return gtk_widget_get_first_child(host->nativeLayer()) != nullptr; }));
    GtkWidget* page = gtk_widget_get_first_child(host->nativeLayer());
    auto position = [&] {
        double x = 0, y = 0;
        gtk_fixed_get_child_position(GTK_FIXED(host->nativeLayer()), page, &x, &y);
        return Point{x, y};
    };
    EXPECT_TRUE(waitFor([&] { return position() == Point(10, 300); }));
    web->setFrame({40, 120, 200, 100});
    EXPECT_TRUE(waitFor([&] { return position() == Point(40, 120); }));
    auto alert = std::make_shared<AlertView>("Rezaz", "Takk for ditt bidrag");
    alert->setCancelButton("Ok");
    alert->show();
    EXPECT_TRUE(waitFor([&] { return !gtk_widget_get_visible(page); })) << "never drawn over the alert";
    alert->dismissWithButtonIndex(0);
    EXPECT_TRUE(waitFor([&] { return gtk_widget_get_visible(page); }));
    web->setHidden(true);
    EXPECT_TRUE(waitFor([&] { return !gtk_widget_get_visible(page); }));
}

TEST_F(WindowHost, AnAlertIsDrawnAndAClickOnItsButtonAnswersItAndNothingElse) {
    // A screen-wide button: any click that gets through the cover lands on it.
    int underTaps = 0;
    auto under = make<Button>(root->bounds());
    under->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++underTaps; });
    root->addSubview(under);
    showAndWait();
    windowtest::XInput input(*host);
    std::vector<std::string> chosen;
    auto alert = std::make_shared<AlertView>(
        "Leter etter nettverk", "En internett-tilkobling er nødvendig for å streame direktesendt radio");
    alert->setCancelButton("Ok", [&] { chosen.push_back("Ok"); });
    alert->addButton("Gå til podcasts", [&] { chosen.push_back("podcasts"); });
    alert->show();
    ASSERT_TRUE(waitFor([&] { return host->window()->dirtyRects().empty() && AlertOverlay::current(); }));
    windowtest::settle(0.1);
    auto overlay = AlertOverlay::current();
    const Point cover{20, 20};
    EXPECT_LT(shownAt(*host, cover).red, 0.8) << "the screen is dimmed";
    EXPECT_GT(shownAt(*host, middleOf(overlay->titleLabel()) + Point{0, -14}).red, 0.9) << "the box is light";

    input.click(cover);
    windowtest::settle(0.2);
    EXPECT_EQ(underTaps, 0) << "the cover takes the click";
    EXPECT_TRUE(chosen.empty());

    input.click(middleOf(*overlay->buttonForIndex(1)));
    ASSERT_TRUE(waitFor([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, std::vector<std::string>{"podcasts"});
    EXPECT_EQ(AlertOverlay::current(), nullptr);
    ASSERT_TRUE(waitFor([&] { return shownAt(*host, cover).red > 0.95; }))
        << "the cover is gone from the window";
    input.click(cover);
    EXPECT_TRUE(waitFor([&] { return underTaps == 1; }));
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(WindowHost, EscapeAndEnterAnswerQueuedAlerts) {
    showAndWait();
    windowtest::XInput input(*host);
    std::vector<std::string> chosen;
    for (const char* title : {"Første", "Andre"}) {
        auto alert = std::make_shared<AlertView>(title, "");
        alert->setCancelButton("Avbryt", [&chosen, title] { chosen.push_back(title); });
        alert->show();
    }
    input.key(XK_Escape);
    ASSERT_TRUE(waitFor([&] { return chosen.size() == 1; }));
    EXPECT_EQ(AlertOverlay::current()->titleLabel().text(), "Andre");
    input.key(XK_Return);
    ASSERT_TRUE(waitFor([&] { return chosen.size() == 2; }));
    EXPECT_EQ(chosen, (std::vector<std::string>{"Første", "Andre"}));
    EXPECT_EQ(AlertOverlay::current(), nullptr);
}

TEST(HeadlessAlert, ShowsInTheHeadlessWindowsScreenshot) {
    testsupport::TempFolder folder;
    host::HeadlessHost headless(host::PhoneSize, 1);
    headless.window()->setBackgroundColor(Color::whiteColor());
    auto alert = std::make_shared<AlertView>("Rezaz", "Takk for ditt bidrag");
    alert->setCancelButton("Ok");
    alert->show();
    ASSERT_TRUE(headless.saveScreenshot(folder.file("alert.png")));
    ASSERT_NE(AlertOverlay::current(), nullptr);
    const Rect box = AlertOverlay::current()->box().frame();
    AlertView::dismissAll();
    ImagePtr shot = Image::fromFile(folder.file("alert.png"));
    ASSERT_TRUE(shot);
    EXPECT_LT(shot->pixel(20, 20).red, 0.8) << "the screen is dimmed";
    EXPECT_GT(shot->pixel(int(box.midX()), int(box.minY()) + 6).red, 0.9) << "the box is light";
}

} // namespace
