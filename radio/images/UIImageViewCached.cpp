#include "radio/images/UIImageViewCached.hpp"

#include "net/HttpClient.hpp"
#include "platform/Log.hpp"
#include "radio/images/UIImageCached.hpp"

#include <map>

namespace {

struct Load {
    std::weak_ptr<ui::ImageView> view;
    std::string url;
    net::RequestHandle request;
};

// Keyed by the view's address; an entry whose view is gone is never applied (the weak reference
// is checked), and a new load for the same view replaces and cancels the one before.
std::map<const ui::ImageView*, Load>& loads() {
    static std::map<const ui::ImageView*, Load> table;
    return table;
}

void forget(const ui::ImageView* key) {
    auto& table = loads();
    auto it = table.find(key);
    if (it == table.end()) return;
    it->second.request.cancel();
    table.erase(it);
}

} // namespace

void UIImageViewCached::setImageWithUrl(const std::shared_ptr<ui::ImageView>& view, const std::string& url) {
    if (!view) return;
    const ui::ImageView* key = view.get();
    forget(key);
    if (url.empty()) return;
    const KRImageBound bound = KRImageBound::forView(*view);
    if (auto cached = UIImageCached::imageFromCacheFile(url, bound)) {
        view->setImage(std::move(cached));
        return;
    }
    net::HttpRequest request;
    request.url = url;
    Load& load = loads()[key];
    load.view = view;
    load.url = url;
    load.request = net::HttpClient::shared().get(
        std::move(request), [key, url, bound](const net::HttpResponse& response) {
            auto& table = loads();
            auto it = table.find(key);
            if (it == table.end() || it->second.url != url) return; // replaced meanwhile
            auto target = it->second.view.lock();
            table.erase(it);
            if (!target || target.get() != key) return; // the view is gone
            if (auto image = UIImageCached::imageFromDownload(url, response, bound))
                target->setImage(std::move(image));
            else
                platform::log("Image view: no image at " + url.substr(0, url.find('?')));
        });
}

std::string UIImageViewCached::pendingUrl(const ui::ImageView& view) {
    auto it = loads().find(&view);
    return it == loads().end() ? std::string() : it->second.url;
}
