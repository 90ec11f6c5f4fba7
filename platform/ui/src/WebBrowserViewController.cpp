/*
 * Shows a page in a full-screen view with a top bar that holds a close button, plus a spinner
 * centred over the web view while the page loads. loadView builds the view tree. viewDidLoad wires
 * the close action and installs the controller as the web view's delegate before starting the
 * load, so the start callback reaches the spinner.
 */
#include "ui/WebBrowserViewController.hpp"

#include "ui/Screen.hpp"

namespace ui {

WebBrowserViewController::WebBrowserViewController(std::string url)
    : url_(std::move(url)) {}

void WebBrowserViewController::loadView() {
    Rect full = Screen::main().bounds();
    // The bar spans the status bar area plus the bar itself, and the web view fills everything
    // below it.
    const double barHeight = StatusBarHeight + BarHeight;
    auto root = std::make_shared<View>(full);
    root->setBackgroundColor(Color::whiteColor());
    auto bar = std::make_shared<View>(Rect(0, 0, full.width(), barHeight));
    bar->setBackgroundColor(Color::white(0.97));
    closeButton_ = std::make_shared<Button>(Rect(full.width() - 80, StatusBarHeight, 80, BarHeight));
    closeButton_->setTitle("Lukk");
    closeButton_->setTitleColor(Color::rgba8(0, 122, 255));
    bar->addSubview(closeButton_);
    webView_ = std::make_shared<WebView>(Rect(0, barHeight, full.width(), full.height() - barHeight));
    // A page shows over everything drawn once it has loaded; until then the spinner in its place
    // shows through.
    spinner_ = std::make_shared<ActivityIndicator>(ActivityIndicatorStyle::Gray);
    const Size spinner = spinner_->sizeThatFits({});
    spinner_->setFrame({webView_->frame().midX() - spinner.width / 2,
                        webView_->frame().midY() - spinner.height / 2, spinner.width, spinner.height});
    // The order sets the stacking: web view at the back, spinner over it, bar on top.
    root->addSubview(webView_);
    root->addSubview(spinner_);
    root->addSubview(bar);
    setView(root);
}

void WebBrowserViewController::viewDidLoad() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The weak capture keeps the button's action from owning the controller that owns the button.
    closeButton_->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto self = weak.lock()) self->dismissViewController(true);
    });
    // The aliasing constructor shares ownership with the controller itself, so the controller must
    // already be held by a shared_ptr.
    webView_->setDelegate(std::shared_ptr<WebViewDelegate>(shared_from_this(), this));
    // An empty address loads nothing.
    if (!url_.empty()) webView_->loadUrl(url_);
}

void WebBrowserViewController::didStartLoad(WebView&) {
    spinner_->startAnimating();
}

void WebBrowserViewController::didFinishLoad(WebView&) {
    spinner_->stopAnimating();
}

void WebBrowserViewController::didFailLoad(WebView&, const std::string&) {
    spinner_->stopAnimating();
}

} // namespace ui
