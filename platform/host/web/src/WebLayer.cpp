#include "host/WebLayer.hpp"

#include "host/WebKitEngine.hpp"

#include <algorithm>

namespace host {

WebLayer::WebLayer(GtkFixed* layer, const ui::View& root)
    : layer_(layer)
    , root_(root) {}

WebLayer::~WebLayer() {
    ui::WebView::setEngineFactory(nullptr);
}

void WebLayer::install() {
    ui::WebView::setEngineFactory([this]() -> std::shared_ptr<ui::WebEngine> {
        auto engine = std::make_shared<WebKitEngine>(layer_);
        engines_.push_back(engine);
        return engine;
    });
}

void WebLayer::update() {
    std::erase_if(engines_, [](const std::weak_ptr<WebKitEngine>& e) { return e.expired(); });
    for (const auto& weak : engines_)
        if (auto engine = weak.lock()) engine->follow(root_);
}

} // namespace host
