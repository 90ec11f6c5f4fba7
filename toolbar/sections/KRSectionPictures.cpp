/*
 * Keeps one entry per address. The first state() call queues the load, and on completion the entry
 * records the picture or the failure and changed_ runs so the owner can rebuild. The destructor
 * cancels loads still running.
 */
#include "toolbar/sections/KRSectionPictures.hpp"

#include "platform/ThreadCheck.hpp"
#include "radio/images/KRImageQ.hpp"

KRSectionPictures::KRSectionPictures(std::function<void()> changed)
    : changed_(std::move(changed)) {}

KRSectionPictures::~KRSectionPictures() {
    *alive_ = false;
    for (auto& [url, entry] : entries_)
        if (entry.load) entry.load->cancel();
}

KRSectionPictures::State KRSectionPictures::state(const std::string& url) {
    platform::assertMainThread();
    // An empty address is Failed at once, with no entry and no load.
    if (url.empty()) return State::Failed;
    auto found = entries_.find(url);
    if (found != entries_.end()) return found->second.state;
    // The entry is created in Loading before queuing, so repeated calls while loading return
    // Loading and queue nothing more.
    Entry& entry = entries_[url];
    std::weak_ptr<bool> alive = alive_;
    // Shown as wide as the panel, with the height their shape gives.
    entry.load = KRImageQ::queueImageFromUrl(url, KRImageBound::screenWide(),
                                             [this, alive, url](const ui::ImagePtr& picture) {
                                                 if (alive.expired()) return;
                                                 Entry& arrived = entries_[url];
                                                 // A null picture means the load failed.
                                                 arrived.state = picture ? State::Loaded : State::Failed;
                                                 arrived.image = picture;
                                                 // Dropping the finished load leaves the destructor
                                                 // nothing to cancel for this entry.
                                                 arrived.load.reset();
                                                 if (changed_) changed_();
                                             });
    return entry.state;
}

ui::ImagePtr KRSectionPictures::image(const std::string& url) const {
    auto found = entries_.find(url);
    // An unknown, loading or failed address gives nullptr.
    return found == entries_.end() ? nullptr : found->second.image;
}
