/*
 * Queues each load sized to its view and keeps every item for the destructor to cancel.
 */
#include "toolbar/sections/KRImageLoads.hpp"

#include "platform/ThreadCheck.hpp"
#include "radio/images/KRImageQ.hpp"

KRImageLoads::~KRImageLoads() {
    for (const auto& item : items_)
        item->cancel();
}

void KRImageLoads::load(const std::shared_ptr<ui::ImageView>& view, const std::string& url) {
    platform::assertMainThread();
    if (!view || url.empty()) return;
    // The view is held weakly, so a picture arriving after its view is gone is dropped; a null
    // image leaves the view as it was.
    std::weak_ptr<ui::ImageView> weakView = view;
    auto item =
        KRImageQ::queueImageFromUrl(url, KRImageBound::forView(*view), [weakView](const ui::ImagePtr& image) {
            auto target = weakView.lock();
            if (target && image) target->setImage(image);
        });
    items_.push_back(std::move(item));
}
