#pragma once
// The shared queue through which the classic main screen loads timeline images. Items pass through
// a one-at-a-time operation queue (where the screen also queues plain blocks of its own, run in the
// order added) and are then loaded in parallel, at most MaxConcurrentLoads at once, off the main
// thread: from the image file cache, else downloaded, decoded and kept there. Every ready block runs
// on the main thread; an image that cannot be loaded gives nullptr.
//
// Any thread may queue (a worker that has a picture ready queues the refresh that shows it); loads that
// wait for a slot keep their order. The shared queue is made on first use by whichever thread that
// is; tests reset it on the main thread while nothing queues.

#include "platform/Dispatch.hpp"
#include "radio/images/KRImageQItem.hpp"
#include "radio/images/KRLoadSlots.hpp"

#include <cstddef>
#include <memory>
#include <string_view>

class KRImageQ {
public:
    // Timeline artwork comes from one or two hosts. Six connections per host is what HTTP/1.1
    // clients settle on: enough to keep the link busy, while more would only queue on the server
    // and make every image of a long scroll later, each one holding a decoded bitmap meanwhile.
    static constexpr size_t MaxConcurrentLoads = 6;

    KRImageQ();

    // Made on first use, from any thread; tests may reset it (main thread, nothing queueing).
    static KRImageQ& sharedQ();
    static void resetSharedQ();

    // bound: the view that shows the picture (it is decoded no larger than that needs).
    static std::shared_ptr<KRImageQItem> queueImageFromUrl(std::string_view url, const KRImageBound& bound,
                                                           KRImageQItem::ImageReadyBlock block);
    std::shared_ptr<KRImageQItem> addItemToQ(std::string_view url, const KRImageBound& bound,
                                             KRImageQItem::ImageReadyBlock block);

    platform::OperationQueue& opQ() { return *opQ_; }
    // Loads holding a slot now / at most at once so far.
    size_t activeLoads() const { return slots_->running(); }
    size_t peakLoads() const { return slots_->peak(); }

private:
    static void load(const std::shared_ptr<KRImageQItem>& item, KRLoadSlots::SlotPtr slot);
    static void finish(const std::shared_ptr<KRImageQItem>& item, KRLoadSlots::SlotPtr slot,
                       const ui::ImagePtr& image);

    std::unique_ptr<platform::OperationQueue> opQ_;
    std::shared_ptr<KRLoadSlots> slots_;
};
