/*
 * Artwork is asked from the image cache at once for the selected channel, while every other
 * changed channel is kept weakly in a waiting list shared with the pick observer set up here,
 * which takes a picked channel off the list and starts its load. Both paths record, per request
 * dictionary, the channel and programme asked for. arrived matches each answer to that record
 * before it sets the programme's picture and, for update's loads, reports the track change.
 */
#include "mainscreen/timeline/KRTimelineArtworkChain.hpp"

#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"
#include "radio/images/KRImageBound.hpp"
#include "radio/images/KRImageCache.hpp"

#include <algorithm>

KRTimelineArtworkChain::KRTimelineArtworkChain(std::weak_ptr<KRChannelSelection> selection)
    : selection_(std::move(selection)) {
    // With no selection at construction no pick observer is set, so waiting channels are never
    // loaded by a pick.
    auto owner = selection_.lock();
    if (!owner) return;
    // The observer keeps only weak pointers, as the selection may outlive this chain: once the
    // waiting list or the picked chain is gone it does nothing. Assigning to the picked chain
    // replaces the previous pick's load.
    owner->setPickObserver(
        [selection = selection_, weakWaiting = std::weak_ptr<Waiting>(waiting_),
         weakPicked = std::weak_ptr<KRImageChain>(picked_)](const std::shared_ptr<KRChannelInfo>& channel) {
            auto waiting = weakWaiting.lock();
            auto picked = weakPicked.lock();
            if (!waiting || !picked || !channel) return;
            bool wasWaiting = false;
            // The walk also drops waiting channels that no longer exist.
            std::erase_if(*waiting, [&](const std::weak_ptr<KRChannelInfo>& w) {
                auto one = w.lock();
                if (one == channel) wasWaiting = true;
                return !one || one == channel;
            });
            if (!wasWaiting) return;
            *picked = request(selection, channel);
        });
}

void KRTimelineArtworkChain::update(const KRChannelList& changed,
                                    const std::function<void(const KRChannelInfo&)>& refreshRow) {
    platform::assertMainThread();
    auto selection = selection_.lock();
    auto selected = selection ? selection->selectedChannel() : nullptr;
    if (!selected) {
        platform::log("Error. no channel selected");
        return;
    }
    KRArtworkRequests first;
    auto asked = std::make_shared<AskedMap>();
    for (const auto& channel : changed) {
        if (!channel) continue;
        if (channel == selected) {
            KRArtworkRequest request = artworkRequestForChannel(*channel);
            (*asked)[request.get()] = {channel, channel->currentProgram, channel->currentProgram != nullptr};
            first.push_back(request);
        } else if (std::none_of(waiting_->begin(), waiting_->end(),
                                [&](const std::weak_ptr<KRChannelInfo>& w) { return w.lock() == channel; })) {
            waiting_->push_back(channel);
        }
        if (refreshRow) refreshRow(*channel);
    }
    if (!first.empty()) {
        auto completion = [weak = selection_, asked](const KRArtworkRequests& answered) {
            if (auto owner = weak.lock()) arrived(*owner, *asked, answered, true);
        };
        // chain_ keeps only the newest update's chain.
        chain_ = KRImageCache::sharedCache().requestImageChain({{first, completion}});
    }

    const auto& program = selected->currentProgram;
    // When artwork was asked for, its answer reports the track change. Otherwise the channel is
    // reported now only when its programme has no artwork, or, with no programme, when
    // reportWithoutProgramme_ is on.
    if (!first.empty() || (program ? program->artistImage != nullptr : !reportWithoutProgramme_)) return;
    if (program && selected->cachedImage) program->artistImage = selected->cachedImage->image;
    selection->reportTrackChange(selected);
}

KRImageChain KRTimelineArtworkChain::request(const std::weak_ptr<KRChannelSelection>& selection,
                                             const std::shared_ptr<KRChannelInfo>& channel) {
    KRArtworkRequest request = artworkRequestForChannel(*channel);
    auto asked = std::make_shared<AskedMap>();
    (*asked)[request.get()] = {channel, channel->currentProgram, channel->currentProgram != nullptr};
    auto completion = [selection, asked](const KRArtworkRequests& answered) {
        if (auto owner = selection.lock()) arrived(*owner, *asked, answered, false);
    };
    return KRImageCache::sharedCache().requestImageChain({{{request}, completion}});
}

void KRTimelineArtworkChain::arrived(KRChannelSelection& selection, const AskedMap& asked,
                                     const KRArtworkRequests& answered, bool reportTrackChange) {
    platform::assertMainThread();
    for (const auto& request : answered) {
        auto it = asked.find(request.get());
        if (it == asked.end()) continue;
        auto channel = it->second.channel.lock();
        auto program = it->second.program.lock();
        // An answer counts only while the channel exists and still carries the programme asked
        // for; asked with no programme, the channel must still have none.
        if (!channel || (it->second.withProgram && !program) || channel->currentProgram != program) continue;
        // Missing bytes or a failed decode leave the programme's picture as it was, yet the track
        // change below is still reported.
        if (const platform::Bytes* bytes = (*request)["image"].bytes(); bytes && program)
            if (auto image = KRImageBound::screenSquare().decode(std::span<const std::uint8_t>(*bytes)))
                program->artistImage = image;
        if (reportTrackChange && selection.isSelected(channel)) selection.reportTrackChange(channel);
    }
}
