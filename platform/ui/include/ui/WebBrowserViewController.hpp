#pragma once
// The modal in-app web browser: a page filling the screen under a bar with a close button that
// dismisses the browser. The bar reaches up under the status bar's strip, its button below it; a
// spinner over the page's place runs while a page is on its way.

#include "ui/ActivityIndicator.hpp"
#include "ui/Button.hpp"
#include "ui/ViewController.hpp"
#include "ui/WebView.hpp"

namespace ui {

class WebBrowserViewController : public ViewController, public WebViewDelegate {
public:
    static constexpr double StatusBarHeight = 20;
    static constexpr double BarHeight = 44;

    explicit WebBrowserViewController(std::string url);
    std::string className() const override { return "WebBrowserViewController"; }

    const std::string& url() const { return url_; }
    std::shared_ptr<WebView> webView() { return webView_; }
    std::shared_ptr<Button> closeButton() { return closeButton_; }
    std::shared_ptr<ActivityIndicator> activityIndicator() { return spinner_; }

    void loadView() override;
    void viewDidLoad() override;

    void didStartLoad(WebView&) override;
    void didFinishLoad(WebView&) override;
    void didFailLoad(WebView&, const std::string& error) override;

private:
    std::string url_;
    std::shared_ptr<WebView> webView_;
    std::shared_ptr<Button> closeButton_;
    std::shared_ptr<ActivityIndicator> spinner_;
};

} // namespace ui
