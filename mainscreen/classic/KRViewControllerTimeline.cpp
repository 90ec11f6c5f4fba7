// The classic screen's timeline cycle: the request on channel and track changes, the refresh of the
// strip and the band, and the past entries asked for when the strip reaches its oldest end.

#include "mainscreen/classic/KRViewController.hpp"

void KRViewController::requestTimelineHistoryForChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    if (KRTimelineRequest::accepts(channel, channelPicker_ ? channelPicker_->selectedChannel() : nullptr))
        requestTimelineHistoryForChannelInBackground(channel);
}

void KRViewController::requestTimelineHistoryForChannelInBackground(
    const std::shared_ptr<KRChannelInfo>& channel) {
    timelineRequest_.send(channel, *provider_,
                          [weak = weakSelf(), channel](const std::shared_ptr<KRTimeline>& timeline) {
                              if (auto self = weak.lock(); self && timeline)
                                  self->bandPager_->loadTimeline(timeline, channel);
                          });
}

void KRViewController::updateTimelineView(const std::shared_ptr<KRTimeline>& timeline,
                                          const KRTimelineItemList& past) {
    if (!timeline) return;
    const KRTimelineItemList merged = timeline->itemsMergedWithPastElements(past);
    outlets_.timelineContainer->updateTimeline(merged);
    updateBandScrollerWithTimeline(merged, channelPicker_ ? channelPicker_->selectedChannel() : nullptr);
    revealUI();
}

void KRViewController::requestMoreTimelineEntries() {
    if (auto channel = channelPicker_ ? channelPicker_->selectedChannel() : nullptr)
        bandPager_->requestPastEntries(channel, *provider_);
}
