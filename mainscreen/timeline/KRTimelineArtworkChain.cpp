#include "mainscreen/timeline/KRTimelineArtworkChain.hpp"

#include "platform/Log.hpp"
#include "radio/images/KRImageBound.hpp"
#include "radio/images/KRImageCache.hpp"

void KRTimelineArtworkChain::update(const KRChannelList& changed,
                                    const std::function<void(const KRChannelInfo&)>& refreshRow) {
    auto selection = selection_.lock();
    auto selected = selection ? selection->selectedChannel() : nullptr;
    if (!selected) {
        platform::log("Error. no channel selected");
        return;
    }
    KRArtworkRequests first, second;
    auto asked = std::make_shared<AskedMap>();
    for (const auto& channel : changed) {
        if (!channel) continue;
        KRArtworkRequest request = artworkRequestForChannel(*channel);
        (*asked)[request.get()] = {channel, channel->currentProgram, channel->currentProgram != nullptr};
        (channel == selected ? first : second).push_back(request);
        if (refreshRow) refreshRow(*channel);
    }
    auto completion = [weak = selection_, asked](const KRArtworkRequests& answered) {
        if (auto owner = weak.lock()) arrived(*owner, *asked, answered);
    };
    std::vector<KRImageCacheItem> links;
    if (!first.empty()) links.push_back({first, completion});
    if (!second.empty()) links.push_back({second, completion});
    if (!links.empty()) chain_ = KRImageCache::sharedCache().requestImageChain(std::move(links));

    const auto& program = selected->currentProgram;
    if (!first.empty() || (program ? program->artistImage != nullptr : !reportWithoutProgramme_)) return;
    if (program && selected->cachedImage) program->artistImage = selected->cachedImage->image;
    selection->reportTrackChange(selected);
}

void KRTimelineArtworkChain::arrived(KRChannelSelection& selection, const AskedMap& asked,
                                     const KRArtworkRequests& answered) {
    for (const auto& request : answered) {
        auto it = asked.find(request.get());
        if (it == asked.end()) continue;
        auto channel = it->second.channel.lock();
        auto program = it->second.program.lock();
        if (!channel || (it->second.withProgram && !program) || channel->currentProgram != program) continue;
        if (const platform::Bytes* bytes = (*request)["image"].bytes(); bytes && program)
            if (auto image = KRImageBound::screenSquare().decode(std::span<const std::uint8_t>(*bytes)))
                program->artistImage = image;
        if (selection.isSelected(channel)) selection.reportTrackChange(channel);
    }
}
