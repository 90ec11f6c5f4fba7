// Alerts in a real window: drawn over the screen, answered by a real click or a key, never letting a
// click through to the screen under them, and hiding a web page while they show.

#include "MainContextWait.hpp"
#include "PrivateDisplay.hpp"
#include "XInput.hpp"
#include "host/GtkWindowHost.hpp"
#include "ui/AlertOverlay.hpp"
#include "ui/AlertView.hpp"
#include "ui/Button.hpp"
#include "ui/WebView.hpp"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace {

using namespace ui;

// One private X server for the whole test program, started on first use by a function-local
// static, so every test shares it and SetUp can skip with its error if it could not start.
testsupport::PrivateDisplay& display() {
    static testsupport::PrivateDisplay d;
    return d;
}

// The view's bounds converted to window coordinates (nullptr as the target view), so the point can
// be handed straight to XInput clicks and to shownAt.
Point middleOf(const View& view) {
    return view.convertRectTo(view.bounds(), nullptr).center();
}

class AlertWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display().ok()) GTEST_SKIP() << "no X server could start: " << display().error();
        // Set before GtkWindowHost::initialize so the window has two pixels a point; shownAt
        // multiplies by host->scale(), so point (20, 20) reads pixel (40, 40).
        setenv("GDK_SCALE", "2", 1);
        if (!host::GtkWindowHost::initialize())
            GTEST_SKIP() << "GTK could not open display " << display().name();
        host = std::make_unique<host::GtkWindowHost>(host::PhoneSize, "test");
        root = make<View>(Rect(0, 0, 320, 568));
        root->setBackgroundColor(Color::whiteColor());
        host->window()->addSubview(root);
        // A screen-wide button: any click that gets through the cover lands on it.
        under = make<Button>(root->bounds());
        // Counts every click that reaches the screen under the alert; the tests expect 0 while the
        // cover shows and 1 after it is gone.
        under->addAction(ControlEvent::TouchUpInside, [this](Control&) { ++underTaps; });
        root->addSubview(under);
    }

    void TearDown() override {
        // Dismisses any alert a test left showing or queued, before the host is destroyed, so the
        // next test starts with AlertOverlay::current() empty.
        AlertView::dismissAll();
        host.reset();
        windowtest::settle(0.05);
    }

    void showAndWait() {
        host->show();
        // Waits up to 10 s for the window to show, then settles 0.3 s before any pixels are read
        // or input is sent.
        ASSERT_TRUE(testsupport::runMainContextUntil([&] { return host->isShowing(); }, 10));
        windowtest::settle(0.3);
    }

    // Every condition polled on the main context gets five seconds; false on timeout, which the
    // tests assert on.
    bool waitFor(const std::function<bool()>& condition) {
        return testsupport::runMainContextUntil(condition, 5);
    }

    // The colour the window shows at a point, from its retained pixels.
    Color shownAt(Point point) {
        const auto& pixels = host->backingStore().image();
        return pixels->pixel(int(point.x * host->scale()), int(point.y * host->scale()));
    }

    std::unique_ptr<host::GtkWindowHost> host;
    ViewPtr root;
    std::shared_ptr<Button> under;
    int underTaps = 0;
};

TEST_F(AlertWindow, AClickOnTheDrawnButtonAnswersTheAlertAndNothingElse) {
    showAndWait();
    windowtest::XInput input(*host);
    std::vector<std::string> chosen;
    auto alert = std::make_shared<AlertView>("Leter etter nettverk", "Ingen nettverk");
    alert->setCancelButton("Ok", [&] { chosen.push_back("Ok"); });
    alert->addButton("Gå til podcasts", [&] { chosen.push_back("podcasts"); });
    alert->show();
    // Waits until no dirty rect is pending and an overlay exists, so the retained pixels already
    // hold the drawn alert before colours are checked.
    ASSERT_TRUE(waitFor([&] { return host->window()->dirtyRects().empty() && AlertOverlay::current(); }));
    windowtest::settle(0.1);
    auto overlay = AlertOverlay::current();
    const Point cover{20, 20};
    EXPECT_LT(shownAt(cover).red, 0.8) << "the screen is dimmed";
    // A point 14 above the title's middle lies inside the alert's box, expected light (red above
    // 0.9) against the dimmed cover (red below 0.8).
    EXPECT_GT(shownAt(middleOf(overlay->titleLabel()) + Point{0, -14}).red, 0.9) << "the box is light";

    input.click(cover);
    windowtest::settle(0.2);
    EXPECT_EQ(underTaps, 0) << "the cover takes the click";
    EXPECT_TRUE(chosen.empty());

    // Index 1 is the button added with addButton, "Gå til podcasts", not the cancel button set
    // first.
    input.click(middleOf(*overlay->buttonForIndex(1)));
    ASSERT_TRUE(waitFor([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, std::vector<std::string>{"podcasts"});
    EXPECT_EQ(AlertOverlay::current(), nullptr);
    // The cover leaves the pixels only once the window is redrawn, so the test polls for the white
    // background before clicking the button under it.
    ASSERT_TRUE(waitFor([&] { return shownAt(cover).red > 0.95; })) << "the cover is gone from the window";
    input.click(cover);
    EXPECT_TRUE(waitFor([&] { return underTaps == 1; }));
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(AlertWindow, EscapeAnswersAQueuedAlertWithItsCancelButton) {
    showAndWait();
    windowtest::XInput input(*host);
    std::vector<std::string> chosen;
    for (const char* title : {"Første", "Andre"}) {
        auto alert = std::make_shared<AlertView>(title, "");
        alert->setCancelButton("Avbryt", [&chosen, title] { chosen.push_back(title); });
        alert->show();
    }
    // Two alerts are queued; Escape answers the one showing, "Første", with its cancel button,
    // then "Andre" shows and Return answers it.
    input.key(XK_Escape);
    ASSERT_TRUE(waitFor([&] { return chosen.size() == 1; }));
    EXPECT_EQ(AlertOverlay::current()->titleLabel().text(), "Andre");
    input.key(XK_Return);
    ASSERT_TRUE(waitFor([&] { return chosen.size() == 2; }));
    EXPECT_EQ(chosen, (std::vector<std::string>{"Første", "Andre"}));
    EXPECT_EQ(AlertOverlay::current(), nullptr);
}

TEST_F(AlertWindow, AWebPageHidesWhileAnAlertShows) {
    auto web = make<WebView>(Rect(10, 300, 200, 100));
    root->addSubview(web);
    showAndWait();
    // The page's native widget is the first child of the host's native layer; it must be visible
    // before the alert shows, so its hiding afterwards is the alert's doing.
    GtkWidget* page = gtk_widget_get_first_child(host->nativeLayer());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return gtk_widget_get_visible(page); }));
    auto alert = std::make_shared<AlertView>("Rezaz", "Takk for ditt bidrag");
    alert->setCancelButton("Ok");
    alert->show();
    EXPECT_TRUE(waitFor([&] { return !gtk_widget_get_visible(page); })) << "never drawn under the page";
    // Dismissing with index 0, the cancel button, must make the page visible again.
    alert->dismissWithButtonIndex(0);
    EXPECT_TRUE(waitFor([&] { return gtk_widget_get_visible(page); }));
}

} // namespace
