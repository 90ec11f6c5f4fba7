#include "ui/WebView.hpp"

#include "ui/Application.hpp"

#include <algorithm>

namespace ui {

namespace {
std::function<std::shared_ptr<WebEngine>()>& engineFactory() {
    static std::function<std::shared_ptr<WebEngine>()> factory;
    return factory;
}

std::vector<std::string>& bridgeSchemeList() {
    static std::vector<std::string> schemes;
    return schemes;
}
} // namespace

WebView::WebView(const Rect& frame)
    : View(frame) {}

// An engine costs processes and tens of megabytes; a view that never shows a page (a popup kept
// ready, a screen the listener never opens) never makes one.
WebEngine* WebView::startEngine() {
    if (!engine_ && engineFactory()) {
        engine_ = engineFactory()();
        if (engine_) engine_->attach(*this);
        // The host places pages when the tree redraws: the new page is placed with the next one.
        setNeedsDisplay();
    }
    return engine_.get();
}

void WebView::setStandInPicture(ImagePtr picture) {
    if (!picture) {
        if (standIn_) standIn_->removeFromSuperview();
        standIn_.reset();
        return;
    }
    if (!standIn_) {
        standIn_ = make<ImageView>(bounds());
        // Only a picture: what is presented over it takes the touches.
        standIn_->setUserInteractionEnabled(false);
        // At the page's own size, as the page lays itself out anew when its view changes size
        // (a panel's bar sliding in as it fades) rather than stretch.
        standIn_->setContentMode(ContentMode::TopLeft);
        standIn_->setClipsToBounds(true);
        addSubview(standIn_);
    }
    standIn_->setImage(std::move(picture));
}

void WebView::layoutSubviews() {
    if (standIn_) standIn_->setFrame(bounds());
}

void WebView::setEngineFactory(std::function<std::shared_ptr<WebEngine>()> factory) {
    engineFactory() = std::move(factory);
}

void WebView::registerBridgeScheme(const std::string& scheme) {
    auto& schemes = bridgeSchemeList();
    if (std::find(schemes.begin(), schemes.end(), scheme) == schemes.end()) schemes.push_back(scheme);
}

bool WebView::isBridgeAddress(std::string_view url) {
    const std::string scheme = urlScheme(url);
    const auto& schemes = bridgeSchemeList();
    return !scheme.empty() && std::find(schemes.begin(), schemes.end(), scheme) != schemes.end();
}

std::vector<std::string> WebView::bridgeSchemes() {
    return bridgeSchemeList();
}

bool WebView::navigate(const std::string& url, NavigationType type) {
    return navigate(NavigationRequest{url, type, NavigationFrame::Main, url_, {}});
}

bool WebView::navigate(const NavigationRequest& request) {
    auto keep = weak_from_this().lock();
    const bool accepted = [&] {
        auto d = delegate();
        return !d || d->shouldStartNavigation(*this, request);
    }();
    if (!accepted || isBridgeAddress(request.url)) return false;
    const std::string& url = request.url;
    url_ = url;
    loading_ = true;
    if (auto d = delegate()) d->didStartLoad(*this);
    return true;
}

void WebView::loadUrl(const std::string& url) {
    if (!navigate(url, NavigationType::Other)) return;
    if (auto* engine = startEngine()) engine->load(*this, url);
}

void WebView::loadHtmlString(const std::string& html, const std::string& baseUrl) {
    if (!navigate(baseUrl.empty() ? "about:blank" : baseUrl, NavigationType::Other)) return;
    if (auto* engine = startEngine()) engine->loadHtml(*this, html, baseUrl);
}

void WebView::stopLoading() {
    loading_ = false;
    if (engine_) engine_->stop(*this);
}

void WebView::reload() {
    if (!url_.empty()) loadUrl(url_);
}

std::string WebView::evaluateScript(const std::string& script) {
    return engine_ ? engine_->evaluateScript(*this, script) : std::string();
}

void WebView::evaluateScript(const std::string& script, ScriptCompletion done) {
    if (!done) done = [](std::optional<std::string>) {};
    if (!engine_) {
        done(std::nullopt);
        return;
    }
    engine_->evaluateScript(*this, script, std::move(done));
}

void WebView::setFullScreen(bool fullScreen) {
    if (fullScreen == fullScreen_) return;
    fullScreen_ = fullScreen;
    auto keep = weak_from_this().lock();
    auto d = delegate();
    if (!d) return;
    if (fullScreen)
        d->didEnterFullScreen(*this);
    else
        d->didExitFullScreen(*this);
}

void WebView::finishLoad() {
    loading_ = false;
    auto keep = weak_from_this().lock();
    if (auto d = delegate()) d->didFinishLoad(*this);
}

void WebView::failLoad(const std::string& error) {
    loading_ = false;
    auto keep = weak_from_this().lock();
    if (auto d = delegate()) d->didFailLoad(*this, error);
}

void WebView::describe(std::string& out) const {
    if (!url_.empty()) out += " url=\"" + url_ + "\"";
}

} // namespace ui
