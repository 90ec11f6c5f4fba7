#pragma once
// The modal in-app web browser: a page filling the screen under a bar with a close button that
// dismisses the browser.

#include "ui/Button.hpp"
#include "ui/ViewController.hpp"
#include "ui/WebView.hpp"

namespace ui {

class WebBrowserViewController : public ViewController {
public:
    static constexpr double BarHeight = 44;

    explicit WebBrowserViewController(std::string url);
    std::string className() const override { return "WebBrowserViewController"; }

    const std::string& url() const { return url_; }
    std::shared_ptr<WebView> webView() { return webView_; }
    std::shared_ptr<Button> closeButton() { return closeButton_; }

    void loadView() override;
    void viewDidLoad() override;

private:
    std::string url_;
    std::shared_ptr<WebView> webView_;
    std::shared_ptr<Button> closeButton_;
};

} // namespace ui
