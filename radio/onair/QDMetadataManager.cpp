/*
 * Keeps one shared manager and one QDMetadataRequest per channel. Each request reports its answers
 * through deliver. deliver passes them to the weakly held listener, and after a start it also
 * starts every channel other than 14. needRequestOthers_ is set by requestFirstChannel and cleared
 * by requestOtherChannels and clearMetadata. It makes sure only the first delivery after a start
 * fans out to the other channels.
 */
#include "radio/onair/QDMetadataManager.hpp"

#include "platform/ThreadCheck.hpp"
#include "platform/WeakCall.hpp"

#include <mutex>

namespace {

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<QDMetadataManager>& sharedSlot() {
    static std::shared_ptr<QDMetadataManager> shared;
    return shared;
}

} // namespace

std::shared_ptr<QDMetadataManager> QDMetadataManager::sharedManager() {
    // The mutex guards only the shared slot; the manager's own methods expect the main thread.
    std::lock_guard lock(sharedMutex());
    auto& shared = sharedSlot();
    if (!shared) shared = std::make_shared<QDMetadataManager>();
    return shared;
}

void QDMetadataManager::setSharedManager(std::shared_ptr<QDMetadataManager> manager) {
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(manager);
}

QDMetadataManager::QDMetadataManager() {
    requests_.reserve(16);
}

void QDMetadataManager::beginMetadataSubsciptionWithChannelList(const std::vector<std::int32_t>& channelIds) {
    platform::assertMainThread();
    clearMetadata();
    // A later call with another list reuses the existing requests and ignores the new ids.
    if (requests_.empty()) {
        for (const auto channelId : channelIds)
            addReqestForChannel(channelId);
    }
    requestFirstChannel();
}

void QDMetadataManager::addReqestForChannel(std::int32_t channelId) {
    platform::assertMainThread();
    auto request = std::make_shared<QDMetadataRequest>(channelId);
    // The request holds a callback to deliver, not an owning reference to the manager.
    request->setMetadataAvailable(platform::weakCall(this, &QDMetadataManager::deliver));
    requests_.push_back(std::move(request));
}

void QDMetadataManager::deliver(const KRProgramInfoList& infos) {
    // An empty list neither reaches the listener nor starts the other channels.
    if (infos.empty()) return;
    if (auto listener = delegate_.lock()) listener->metadataUpdate(infos);
    // Runs after the listener has been told, so channel 14's summary reaches it before the others
    // are requested.
    if (needRequestOthers_) requestOtherChannels();
}

void QDMetadataManager::requestFirstChannel() {
    for (const auto& request : requests_) {
        if (request->channelId() == FirstChannelId) request->beginRequests();
    }
    needRequestOthers_ = true;
}

void QDMetadataManager::requestOtherChannels() {
    // Cleared before starting, so answers from the other channels do not start them again.
    needRequestOthers_ = false;
    for (const auto& request : requests_) {
        if (request->channelId() != FirstChannelId) request->beginRequests();
    }
}

void QDMetadataManager::updateMetadataNow() {
    platform::assertMainThread();
    // Every request, channel 14 included, loads now. Each answer reschedules its own timer.
    for (const auto& request : requests_)
        request->beginRequests();
}

void QDMetadataManager::clearMetadata() {
    platform::assertMainThread();
    // An answer still in flight must not start the other channels once polling has stopped.
    needRequestOthers_ = false;
    for (const auto& request : requests_)
        request->endRequests();
    // The listener is told after the timers stop. The listener can be gone, because it is held
    // weakly.
    if (auto listener = delegate_.lock()) listener->clearMetadata();
}

std::shared_ptr<KRProgramElements> QDMetadataManager::elementsForChannel(std::int32_t channelId) const {
    for (const auto& request : requests_) {
        // The first request with this id answers; the list is the one the request's last readable
        // answer produced.
        if (request->channelId() == channelId) return request->elements();
    }
    return nullptr;
}
