#include "radio/images/UIImageViewCached.hpp"

#include "net/HttpClient.hpp"
#include "platform/Log.hpp"
#include "radio/images/UIImageCached.hpp"
#include "ui/ShownWatch.hpp"

#include <map>

namespace {

struct Load {
    std::weak_ptr<ui::ImageView> view;
    std::string url;
    ui::ShownWatch shown;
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
    it->second.shown.cancel();
    it->second.request.cancel();
    table.erase(it);
}

// The view is on screen: from the cache at once, else downloaded.
void start(const ui::ImageView* key) {
    auto& table = loads();
    auto it = table.find(key);
    if (it == table.end()) return;
    auto view = it->second.view.lock();
    if (!view || view.get() != key) {
        table.erase(it);
        return;
    }
    const std::string url = it->second.url;
    // Bounded by the size the view has now that it shows.
    const KRImageBound bound = KRImageBound::forView(*view);
    if (auto cached = UIImageCached::imageFromCacheFile(url, bound)) {
        table.erase(it);
        view->setImage(std::move(cached));
        return;
    }
    net::HttpRequest request;
    request.url = url;
    it->second.request = net::HttpClient::shared().get(
        std::move(request), [key, url, bound](const net::HttpResponse& response) {
            auto& now = loads();
            auto load = now.find(key);
            if (load == now.end() || load->second.url != url) return; // replaced meanwhile
            auto target = load->second.view.lock();
            now.erase(load);
            if (!target || target.get() != key) return; // the view is gone
            if (auto image = UIImageCached::imageFromDownload(url, response, bound))
                target->setImage(std::move(image));
            else
                platform::log("Image view: no image at " + url.substr(0, url.find('?')));
        });
}

} // namespace

void UIImageViewCached::setImageWithUrl(const std::shared_ptr<ui::ImageView>& view, const std::string& url) {
    if (!view) return;
    const ui::ImageView* key = view.get();
    forget(key);
    if (url.empty()) return;
    Load& load = loads()[key];
    load.view = view;
    load.url = url;
    // Nothing is read or fetched for a picture no one sees yet.
    load.shown = ui::whenShown(view, [key] { start(key); });
}

void UIImageViewCached::loadNow(const ui::ImageView& view) {
    auto it = loads().find(&view);
    if (it == loads().end() || !it->second.shown.waiting()) return;
    it->second.shown.cancel();
    start(&view);
}

std::string UIImageViewCached::pendingUrl(const ui::ImageView& view) {
    auto it = loads().find(&view);
    return it == loads().end() ? std::string() : it->second.url;
}
