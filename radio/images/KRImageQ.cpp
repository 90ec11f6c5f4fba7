#include "radio/images/KRImageQ.hpp"

#include "net/HttpClient.hpp"
#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/Url.hpp"
#include "radio/images/UIImageCached.hpp"

#include <mutex>

namespace {

// Not a SharedInstance: that one is main thread only, and workers queue here too.
std::mutex sharedMutex;
std::shared_ptr<KRImageQ> sharedInstance;

} // namespace

KRImageQ::KRImageQ()
    : opQ_(std::make_unique<platform::OperationQueue>())
    , slots_(KRLoadSlots::make(MaxConcurrentLoads)) {}

KRImageQ& KRImageQ::sharedQ() {
    std::lock_guard lock(sharedMutex);
    if (!sharedInstance) sharedInstance = std::make_shared<KRImageQ>();
    return *sharedInstance;
}

void KRImageQ::resetSharedQ() {
    platform::assertMainThread();
    std::shared_ptr<KRImageQ> dropped;
    {
        std::lock_guard lock(sharedMutex);
        dropped = std::move(sharedInstance);
    }
    // Dropped outside the lock: the queue waits for its running operation, which may queue again.
}

std::shared_ptr<KRImageQItem> KRImageQ::queueImageFromUrl(std::string_view url, const KRImageBound& bound,
                                                          KRImageQItem::ImageReadyBlock block) {
    return sharedQ().addItemToQ(url, bound, std::move(block));
}

std::shared_ptr<KRImageQItem> KRImageQ::addItemToQ(std::string_view url, const KRImageBound& bound,
                                                   KRImageQItem::ImageReadyBlock block) {
    platform::logf("Q:: Loading image: %s  QSize = %zu  Suspeneded = %d",
                   platform::loggableAddress(url).c_str(), opQ_->operationCount(), opQ_->suspended() ? 1 : 0);
    auto item = std::make_shared<KRImageQItem>(std::string(url), bound, std::move(block));
    opQ_->add([item, slots = slots_] {
        platform::log("---> Running opQ main");
        if (item->isCancelled()) return;
        // The operation ends here: the load itself waits for a slot and runs beside the others.
        slots->enqueue([item](KRLoadSlots::SlotPtr slot) {
            platform::dispatchBackground(
                [item, slot = std::move(slot)]() mutable { load(item, std::move(slot)); });
        });
    });
    return item;
}

void KRImageQ::load(const std::shared_ptr<KRImageQItem>& item, KRLoadSlots::SlotPtr slot) {
    if (item->isCancelled()) return;
    platform::logf("--OpQ: Loading %s", platform::loggableAddress(item->url()).c_str());
    if (auto image = UIImageCached::imageFromCacheFile(item->url(), item->bound()))
        return finish(item, std::move(slot), image);
    net::HttpRequest request;
    request.url = item->url();
    // The file cache is this queue's cache, so the response cache is not asked as well. A cancelled
    // request drops this block and with it the slot.
    item->setRequest(net::HttpClient::shared().get(
        std::move(request), [item, slot = std::move(slot)](const net::HttpResponse& response) mutable {
            // The connection is done with: the next download starts while this one decodes (milliseconds
            // a picture, never on the main thread).
            slot.reset();
            platform::dispatchBackground([item, response] {
                if (item->isCancelled()) return;
                finish(item, nullptr, UIImageCached::imageFromDownload(item->url(), response, item->bound()));
            });
        }));
}

void KRImageQ::finish(const std::shared_ptr<KRImageQItem>& item, KRLoadSlots::SlotPtr slot,
                      const ui::ImagePtr& image) {
    slot.reset(); // the next load starts while this image travels to the main thread
    platform::log("Image loaded.. Dispatching");
    platform::post([item, image] {
        auto block = item->imageReadyBlock();
        if (item->isCancelled() || !block) return;
        platform::logf("---> Entering ->> imagereadyblock for %s",
                       platform::loggableAddress(item->url()).c_str());
        block(image);
        platform::log("---< Returned from imagereadyblock");
    });
}
