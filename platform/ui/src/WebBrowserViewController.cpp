#include "ui/WebBrowserViewController.hpp"

#include "ui/Screen.hpp"

namespace ui {

WebBrowserViewController::WebBrowserViewController(std::string url)
    : url_(std::move(url)) {}

void WebBrowserViewController::loadView() {
    Rect full = Screen::main().bounds();
    auto root = std::make_shared<View>(full);
    root->setBackgroundColor(Color::whiteColor());
    auto bar = std::make_shared<View>(Rect(0, 0, full.width(), BarHeight));
    bar->setBackgroundColor(Color::white(0.97));
    closeButton_ = std::make_shared<Button>(Rect(full.width() - 80, 0, 80, BarHeight));
    closeButton_->setTitle("Lukk");
    closeButton_->setTitleColor(Color::rgba8(0, 122, 255));
    bar->addSubview(closeButton_);
    webView_ = std::make_shared<WebView>(Rect(0, BarHeight, full.width(), full.height() - BarHeight));
    root->addSubview(webView_);
    root->addSubview(bar);
    setView(root);
}

void WebBrowserViewController::viewDidLoad() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    closeButton_->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto self = weak.lock()) self->dismissViewController(true);
    });
    if (!url_.empty()) webView_->loadUrl(url_);
}

} // namespace ui
