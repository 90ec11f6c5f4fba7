#include "radio/images/UIImageViewCached.hpp"

#include "net/HttpClient.hpp"
#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/Url.hpp"
#include "radio/images/UIImageCached.hpp"
#include "ui/ShownWatch.hpp"

#include <algorithm>
#include <map>

namespace {

struct Load {
    std::weak_ptr<ui::ImageView> view;
    std::string url;
    ui::ShownWatch shown;
    KRImageBound bound;
    bool fetching = false; // waits for the address's download
};

// One download an address, whatever the number of views that wait for it (a timeline entry's
// picture shows in its page, its thumbnail and the desktop's media controls at once).
struct Fetch {
    net::RequestHandle request;
    std::vector<const ui::ImageView*> views;
};

// Keyed by the view's address; an entry whose view is gone is never applied (the weak reference
// is checked), and a new load for the same view replaces and cancels the one before.
// Both tables are never destroyed: loads left waiting at exit would otherwise cancel their watches
// and downloads into state the exit has already taken down.
std::map<const ui::ImageView*, Load>& loads() {
    static auto* table = new std::map<const ui::ImageView*, Load>;
    return *table;
}

std::map<std::string, Fetch>& fetches() {
    static auto* table = new std::map<std::string, Fetch>;
    return *table;
}

void leaveFetch(const ui::ImageView* key, const std::string& url) {
    auto& table = fetches();
    auto fetch = table.find(url);
    if (fetch == table.end()) return;
    std::erase(fetch->second.views, key);
    if (!fetch->second.views.empty()) return;
    fetch->second.request.cancel();
    table.erase(fetch);
}

void forget(const ui::ImageView* key) {
    auto& table = loads();
    auto it = table.find(key);
    if (it == table.end()) return;
    it->second.shown.cancel();
    if (it->second.fetching) leaveFetch(key, it->second.url);
    table.erase(it);
}

// The download of url is in: every view still waiting for it gets its picture, decoded within its
// own bound; the file is cached once.
void downloaded(const std::string& url, const net::HttpResponse& response) {
    auto fetch = fetches().find(url);
    if (fetch == fetches().end()) return;
    const std::vector<const ui::ImageView*> views = std::move(fetch->second.views);
    fetches().erase(fetch);
    bool cached = false, failed = false;
    for (const ui::ImageView* key : views) {
        auto load = loads().find(key);
        if (load == loads().end() || load->second.url != url || !load->second.fetching) continue;
        auto target = load->second.view.lock();
        const KRImageBound bound = load->second.bound;
        loads().erase(load);
        if (!target || target.get() != key || failed) continue; // the view is gone
        ui::ImagePtr image;
        if (!cached)
            image = UIImageCached::imageFromDownload(url, response, bound);
        else
            image = bound.decode(std::span<const std::uint8_t>(
                reinterpret_cast<const std::uint8_t*>(response.body.data()), response.body.size()));
        if (!image) {
            failed = true;
            platform::log("Image view: no image at " + platform::loggableAddress(url));
            continue;
        }
        cached = true;
        target->setImage(std::move(image));
    }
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
    it->second.bound = KRImageBound::forView(*view);
    if (auto cached = UIImageCached::imageFromCacheFile(url, it->second.bound)) {
        table.erase(it);
        view->setImage(std::move(cached));
        return;
    }
    it->second.fetching = true;
    Fetch& fetch = fetches()[url];
    fetch.views.push_back(key);
    if (fetch.views.size() > 1) return;
    net::HttpRequest request;
    request.url = url;
    fetch.request = net::HttpClient::shared().get(
        std::move(request), [url](const net::HttpResponse& response) { downloaded(url, response); });
}

} // namespace

void UIImageViewCached::setImageWithUrl(const std::shared_ptr<ui::ImageView>& view, const std::string& url) {
    platform::assertMainThread();
    if (!view) return;
    const ui::ImageView* key = view.get();
    forget(key);
    // Views that went before they ever showed leave their waiting loads behind: a timeline that
    // is replaced every minute would pile them up.
    std::erase_if(loads(), [](auto& entry) { return entry.second.view.expired() && !entry.second.fetching; });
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
