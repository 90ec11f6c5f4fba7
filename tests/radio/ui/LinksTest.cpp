/*
 * Drives the link and block-control helpers through a manual run loop and a touch driver, checking
 * where each URL ends up. A URL either reaches the shared in-app browser presented on a root view
 * controller, or it reaches the application's URL opener. The fixture installs a FakeOpener that
 * records URLs instead of leaving the app. It resets the shared browser before and after each
 * test, so a root controller set in one test never reaches the next.
 */
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Url.hpp"
#include "radio/ui/KRInAppBrowser.hpp"
#include "radio/ui/UIButtonWithBlock.hpp"
#include "radio/ui/UILabelWithLink.hpp"
#include "radio/ui/UISwitchWithBlock.hpp"
#include "radio/ui/UITextFieldWithBlock.hpp"
#include "radio/ui/UITextViewWithBlock.hpp"
#include "ui/Animation.hpp"
#include "ui/Application.hpp"
#include "ui/LinkLabel.hpp"
#include "ui/TouchDriver.hpp"
#include "ui/WebBrowserViewController.hpp"

#include <gtest/gtest.h>

namespace {

// Records each URL sent down the system path and reports success. canOpenScheme accepts every
// scheme, so only the browser's own rules decide which URLs arrive here.
struct FakeOpener : ui::UrlOpener {
    std::vector<std::string> opened;
    bool open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    bool canOpenScheme(const std::string&) override { return true; }
};

// A main screen stand-in that records what it is asked to present.
struct FakePresenter : ui::ViewController {};

class Links : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared().setOpener(opener);
        KRInAppBrowser::resetSharedBrowser();
    }
    // Undoes the shared state SetUp changed and drops any animation still pending, so nothing
    // started here runs during a later test.
    void TearDown() override {
        ui::cancelAllAnimations();
        ui::Application::shared().setOpener(nullptr);
        KRInAppBrowser::resetSharedBrowser();
    }
    // dynamic_pointer_cast yields null when nothing, or something other than a browser, is
    // presented. An empty string therefore means no browser is showing.
    std::string presentedUrl() {
        auto shown =
            std::dynamic_pointer_cast<ui::WebBrowserViewController>(presenter->presentedViewController());
        return shown ? shown->url() : "";
    }
    platform::ScopedManualRunLoop loop;
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
    std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
};

// Only lower-case http and https go in-app. Mailto, tel, other app schemes and upper-case HTTP go
// to the opener, while a custom scheme that merely contains http: and file URLs go nowhere. Each
// case also checks that the log uses the loggableAddress form and holds neither the password nor
// the query token.
TEST_F(Links, LinkRuleTable) {
    KRInAppBrowser::sharedBrowser()->setRootViewController(presenter);
    struct Case {
        std::string url;
        bool inApp;
        bool toSystem;
    } cases[] = {
        {"https://radio.example/program", true, false},
        {"http://radio.example/", true, false},
        {"HTTP://radio.example/", false, true}, // upper case is not the in-app rule
        {"mailto:post@example.org", false, true},
        {"tel:12345678", false, true},
        {"twitter://user?screen_name=kanal", false, true},
        {"spotify:artist:1", false, true},
        {"custom://open?u=http://x", false, false}, // "http:" later than the start
        {"file:///etc/passwd", false, false},
        {"https://user:pw@radio.example/p?token=t0k", true, false},
    };
    for (const auto& c : cases) {
        opener->opened.clear();
        platform::LogCapture log;
        KRInAppBrowser::openURL(c.url);
        EXPECT_TRUE(log.contains("--> Opening URL: " + platform::loggableAddress(c.url))) << c.url;
        EXPECT_FALSE(log.contains("pw@") || log.contains("t0k")) << c.url;
        EXPECT_EQ(presentedUrl(), c.inApp ? c.url : "") << c.url;
        EXPECT_EQ(opener->opened, c.toSystem ? std::vector<std::string>{c.url} : std::vector<std::string>{})
            << c.url;
        // Dismissing without animation leaves the presenter empty before the next case reads
        // presentedUrl.
        if (presenter->presentedViewController()) presenter->dismissViewController(false);
    }
}

// With no root controller, nothing is shown, the log says why, and the opener is not used either.
// After that, the presenter's view is placed in a window so touches can reach the browser.
TEST_F(Links, NoPresenterShowsNothingAndTheBrowserClosesItself) {
    platform::LogCapture log;
    KRInAppBrowser::openURL("https://radio.example/");
    EXPECT_TRUE(log.contains("no view controller"));
    EXPECT_TRUE(opener->opened.empty());

    auto window = ui::make<ui::View>(ui::Rect(0, 0, 320, 568));
    window->addSubview(presenter->view());
    KRInAppBrowser::sharedBrowser()->setRootViewController(presenter);
    KRInAppBrowser::openURL("https://radio.example/");
    // One second of loop time lets the presentation finish before the browser is looked up.
    loop->advance(1);
    auto browser =
        std::dynamic_pointer_cast<ui::WebBrowserViewController>(presenter->presentedViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->webView()->url(), "https://radio.example/");
    ui::TouchDriver driver(window, &*loop);
    // Turns a point inside the close button into the coordinates the touch driver taps in.
    ui::Point close = browser->closeButton()->convertPointTo({10, 10}, nullptr);
    driver.tap(close);
    loop->advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    // Closing must both clear the presented controller and remove the browser's view from the
    // hierarchy.
    EXPECT_EQ(browser->view()->superview(), nullptr);
}

// With no link set, a tap only logs "(null)" and opens nothing. A drag that starts on the label
// and ends outside still opens its link. A mailto link goes to the opener, and an https link shows
// in the browser.
TEST_F(Links, LinkLabelOpensOnTouchEndAndLogsWithoutALink) {
    KRInAppBrowser::sharedBrowser()->setRootViewController(presenter);
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, 100));
    auto label = ui::make<UILabelWithLink>(ui::Rect(0, 0, 200, 30));
    root->addSubview(label);
    ui::TouchDriver driver(root, &*loop);
    {
        platform::LogCapture log;
        driver.tap({10, 10});
        EXPECT_TRUE(log.contains("Link: (null)"));
        EXPECT_FALSE(presenter->presentedViewController());
    }
    label->setLink("mailto:lytter@example.org");
    driver.drag({10, 10}, {300, 90}); // ends outside the label: still its touch
    EXPECT_EQ(opener->opened, std::vector<std::string>{"mailto:lytter@example.org"});
    label->setLink("https://radio.example/om");
    driver.tap({10, 10});
    EXPECT_EQ(presentedUrl(), "https://radio.example/om");
}

// The LinkLabel detects a digits-only text as a phone number, so a tap sends a tel: URL to the
// opener. URL text is opened in the browser.
TEST_F(Links, DetectedLinksInLabelsFollowTheSameRule) {
    KRInAppBrowser::sharedBrowser()->setRootViewController(presenter);
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, 100));
    auto label = ui::make<ui::LinkLabel>(ui::Rect(0, 0, 320, 40));
    label->setText("22334455");
    root->addSubview(label);
    ui::TouchDriver driver(root, &*loop);
    driver.tap({10, 20});
    EXPECT_EQ(opener->opened, std::vector<std::string>{"tel:22334455"});
    label->setText("https://radio.example/");
    driver.tap({10, 20});
    EXPECT_EQ(presentedUrl(), "https://radio.example/");
}

// sendTap with no block does nothing. A block that clears itself while running fires once: two
// taps give one more press, not two.
TEST_F(Links, BlockControls) {
    auto button = ui::make<UIButtonWithBlock>(ui::Rect(0, 0, 50, 50));
    button->sendTap(); // no block: nothing
    int presses = 0;
    button->setActionBlock([&] { ++presses; });
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 100, 100));
    root->addSubview(button);
    ui::TouchDriver driver(root, &*loop);
    driver.tap({25, 25});
    EXPECT_EQ(presses, 1);
    // A block that replaces itself while running.
    button->setActionBlock([&] {
        ++presses;
        button->setActionBlock({});
    });
    driver.tap({25, 25});
    driver.tap({25, 25});
    EXPECT_EQ(presses, 2);

    auto toggle = ui::make<UISwitchWithBlock>(ui::Rect(0, 60, 0, 0));
    std::vector<bool> states;
    toggle->setValueChangedBlock([&](bool on) { states.push_back(on); });
    root->addSubview(toggle);
    // The switch starts off, so two taps report true and then false.
    driver.tap({10, 70});
    driver.tap({10, 70});
    EXPECT_EQ(states, (std::vector<bool>{true, false}));

    platform::LogCapture log;
    UITextFieldWithBlock field;
    field.becomeFirstResponder();
    field.insertText("Ola");
    field.resignFirstResponder();
    // The text field logs its text when editing ends.
    EXPECT_TRUE(log.contains("textFieldDidEndEditing: Ola"));

    UITextViewWithBlock text;
    std::vector<std::string> edits;
    text.setOnTextEditBegin([&] { edits.push_back("begin"); });
    text.setOnTextEditEnd([&] { edits.push_back("end"); });
    text.becomeFirstResponder();
    text.resignFirstResponder();
    // The text view's callbacks must fire in order: begin on becoming first responder, end on
    // resigning.
    EXPECT_EQ(edits, (std::vector<std::string>{"begin", "end"}));
}

} // namespace
