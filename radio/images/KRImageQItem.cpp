/*
 * Guards the ready block, request handle and cancelled flag with one mutex, so queue workers and
 * the main thread may use an item at once.
 */
#include "radio/images/KRImageQItem.hpp"

KRImageQItem::ImageReadyBlock KRImageQItem::imageReadyBlock() const {
    std::lock_guard lock(mutex_);
    return imageReadyBlock_;
}

void KRImageQItem::setImageReadyBlock(ImageReadyBlock block) {
    std::lock_guard lock(mutex_);
    imageReadyBlock_ = std::move(block);
}

void KRImageQItem::cancel() {
    net::RequestHandle request;
    ImageReadyBlock dropped; // released outside the lock: it may own what cancels other loads
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        // The handle is copied under the lock and cancelled after it, so its cancel runs with the
        // mutex released.
        request = request_;
        dropped = std::move(imageReadyBlock_);
        imageReadyBlock_ = nullptr;
    }
    request.cancel();
}

bool KRImageQItem::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void KRImageQItem::setRequest(net::RequestHandle request) {
    {
        std::lock_guard lock(mutex_);
        // A request handed over after cancel() would otherwise keep running, so it is aborted
        // below instead.
        if (!cancelled_) {
            request_ = std::move(request);
            return;
        }
    }
    request.cancel();
}
