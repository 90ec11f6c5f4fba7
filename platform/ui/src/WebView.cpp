#include "ui/WebView.hpp"

namespace ui {

namespace {
std::function<std::shared_ptr<WebEngine>()>& engineFactory() {
    static std::function<std::shared_ptr<WebEngine>()> factory;
    return factory;
}
} // namespace

WebView::WebView(const Rect& frame)
    : View(frame) {
    if (engineFactory()) engine_ = engineFactory()();
    if (engine_) engine_->attach(*this);
}

void WebView::setEngineFactory(std::function<std::shared_ptr<WebEngine>()> factory) {
    engineFactory() = std::move(factory);
}

bool WebView::navigate(const std::string& url, NavigationType type) {
    auto keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->shouldStartLoad(*this, url, type)) return false;
    url_ = url;
    loading_ = true;
    if (auto d = delegate()) d->didStartLoad(*this);
    return true;
}

void WebView::loadUrl(const std::string& url) {
    if (!navigate(url, NavigationType::Other)) return;
    if (engine_) engine_->load(*this, url);
}

void WebView::loadHtmlString(const std::string& html, const std::string& baseUrl) {
    if (!navigate(baseUrl.empty() ? "about:blank" : baseUrl, NavigationType::Other)) return;
    if (engine_) engine_->loadHtml(*this, html, baseUrl);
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
