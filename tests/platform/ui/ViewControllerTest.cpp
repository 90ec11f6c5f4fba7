/*
 * Tests modal presentation from a window's root controller, with the appearance callbacks in
 * order, and the Application gate that passes only allowed URL schemes to a replaceable opener.
 * The manual run loop is advanced by TransitionDuration to finish each animated transition, and
 * completion handlers run only then. A LogCapture checks the messages logged for a refused
 * presentation and refused schemes.
 */
#include "ui/ViewController.hpp"

#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "ui/Animation.hpp"
#include "ui/Application.hpp"
#include "ui/Window.hpp"

#include <gtest/gtest.h>

namespace {

using namespace ui;

// Records appearance callbacks by name so the whole lifecycle order is compared in one assertion.
struct Tracking : ViewController {
    std::vector<std::string> events;
    void viewDidLoad() override { events.push_back("load"); }
    void viewWillAppear(bool) override { events.push_back("willAppear"); }
    void viewDidAppear(bool) override { events.push_back("didAppear"); }
    void viewWillDisappear(bool) override { events.push_back("willDisappear"); }
    void viewDidDisappear(bool) override { events.push_back("didDisappear"); }
};

TEST(ViewController, PresentAndDismissModally) {
    platform::ScopedManualRunLoop loop;
    auto window = make<Window>(Rect(0, 0, 320, 568));
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    auto modal = std::make_shared<Tracking>();
    bool presented = false;
    root->presentViewController(modal, true, [&] { presented = true; });
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root.get());
    // The presented view is added straight to the window, not under the root controller's view.
    EXPECT_EQ(modal->view()->superview(), window.get());
    EXPECT_EQ(modal->view()->frame(), window->bounds()); // model value at once
    // The completion waits for the transition to end.
    EXPECT_FALSE(presented);
    loop->advance(ViewController::TransitionDuration);
    EXPECT_TRUE(presented);

    // A second presentation while one is shown is refused.
    platform::LogCapture log;
    // Refused because modal is still shown: the presented controller stays and a message is
    // logged.
    root->presentViewController(std::make_shared<ViewController>(), false);
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_TRUE(log.contains("already presents"));

    bool dismissed = false;
    modal->dismissViewController(true, [&] { dismissed = true; }); // the presented one asks
    // The presenting link clears at once, before the animation runs.
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_NE(modal->view()->superview(), nullptr); // leaves when the animation ends
    loop->advance(ViewController::TransitionDuration);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(modal->view()->superview(), nullptr);
    EXPECT_EQ(modal->events,
              (std::vector<std::string>{"load", "willAppear", "didAppear", "willDisappear", "didDisappear"}));
    // Ends any animation still queued so none outlives the test.
    cancelAllAnimations();
}

struct FakeOpener : UrlOpener {
    std::vector<std::string> opened;
    bool open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    // Reports every scheme but one as handled, so canOpenURL can be seen refusing for want of a
    // handler.
    bool canOpenScheme(const std::string& scheme) override { return scheme != "spotify"; }
};

TEST(Application, OnlyAllowedSchemesReachTheSystem) {
    auto opener = std::make_shared<FakeOpener>();
    // Application::shared() is process-wide, so the fake opener is removed again at the end.
    Application::shared().setOpener(opener);
    platform::LogCapture log;
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"mailto:post@example.org", true},
        {"tel:+4712345678", true},
        {"twitter://user?screen_name=kanal", true},
        {"TEL:123", true},
        {"https://radio.example/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://host/share", false},
        {"-x", false},
        {"", false},
    };
    // Five cases pass, including uppercase TEL, since the scheme is compared in lower case; the
    // refused ones never reach the opener.
    for (const auto& c : cases)
        EXPECT_EQ(Application::shared().openURL(c.url), c.opens) << c.url;
    EXPECT_EQ(opener->opened.size(), 5u);
    EXPECT_TRUE(log.contains("not opening an address with scheme \"file\""));
    EXPECT_TRUE(Application::shared().canOpenURL("twitter://x"));
    // canOpenURL also asks the opener, and the fake reports no handler for this scheme.
    EXPECT_FALSE(Application::shared().canOpenURL("spotify:track:1")); // no handler
    // The fake opener would handle file, so this refusal comes from the scheme rule alone.
    EXPECT_FALSE(Application::shared().canOpenURL("file:///"));
    Application::shared().setOpener(nullptr);
}

TEST(Application, UrlScheme) {
    // The scheme is lowercased; it is empty when no colon follows, when nothing precedes the
    // colon, or when it starts with a digit.
    EXPECT_EQ(urlScheme("HTTPS://x"), "https");
    EXPECT_EQ(urlScheme("spotify:track"), "spotify");
    EXPECT_EQ(urlScheme("no scheme"), "");
    EXPECT_EQ(urlScheme(":x"), "");
    EXPECT_EQ(urlScheme("1a:x"), "");
}

} // namespace
