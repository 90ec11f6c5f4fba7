#include "ui/WebBrowserViewController.hpp"

#include "ui/ActivityIndicator.hpp"

#include <gtest/gtest.h>

namespace {

using namespace ui;

// The close control lies whole below the status bar's strip, over the page; a page on its way,
// the first or one a link opens, shows the spinner until it has loaded or failed.
TEST(WebBrowserViewController, CloseLiesBelowTheStatusBarAndASpinnerShowsWhileAPageLoads) {
    auto browser = std::make_shared<WebBrowserViewController>("https://news.example/story");
    auto root = browser->view();
    const Rect close = browser->closeButton()->convertRectTo(browser->closeButton()->bounds(), root.get());
    EXPECT_GE(close.minY(), WebBrowserViewController::StatusBarHeight);
    EXPECT_GE(close.height(), WebBrowserViewController::BarHeight);
    EXPECT_LE(close.maxY(), browser->webView()->frame().minY());
    EXPECT_EQ(browser->webView()->frame().maxY(), root->bounds().maxY());

    auto spinner = browser->activityIndicator();
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    const Point middle{browser->webView()->frame().midX(), browser->webView()->frame().midY()};
    EXPECT_TRUE(spinner->frame().contains(middle));
    browser->webView()->finishLoad();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden());

    ASSERT_TRUE(browser->webView()->navigate("https://news.example/next", NavigationType::LinkClicked));
    EXPECT_TRUE(spinner->isAnimating());
    browser->webView()->failLoad("unreachable");
    EXPECT_FALSE(spinner->isAnimating());
}

} // namespace
