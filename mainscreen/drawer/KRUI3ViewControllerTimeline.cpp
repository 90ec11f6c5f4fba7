#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "mainscreen/drawer/TimelineOrder.hpp"
#include "mainscreen/timeline/KRContentImageView.hpp"
#include "mainscreen/timeline/KRNowPlayingArtwork.hpp"
#include "platform/Dates.hpp"
#include "platform/Log.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "radio/onair/KROnAirTimelineParser.hpp"

namespace {

std::string describe(const KRTimeline* timeline) {
    if (!timeline) return "(null)";
    return "<KRTimeline: " + std::to_string(timeline->items.size()) + " items>";
}

} // namespace

bool KRUI3ViewController::isVirtualChannel(const std::shared_ptr<KRChannelInfo>& channel) const {
    return channel && KROfflinePlayer::exists() &&
           KROfflinePlayer::sharedPlayer().virtualChannel() == channel;
}

void KRUI3ViewController::performTrackUpdateForChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    requestTimelineHistoryForChannel(channel);
}

void KRUI3ViewController::requestTimelineHistoryForChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    platform::logf("Timeline request for channel %s", channel ? channel->channelName.c_str() : "(null)");
    // Identity, not name: only the selected object (or the podcast channel) is shown.
    if (!channel || (channel != selectedChannel() && !isVirtualChannel(channel))) return;
    requestTimelineHistoryForChannelInBackground(channel);
}

void KRUI3ViewController::requestTimelineHistoryForChannelInBackground(
    const std::shared_ptr<KRChannelInfo>& channel) {
    if (processingTimeline_) platform::log("Err: Re-processing timeline");
    processingTimeline_ = true;
    std::weak_ptr<KRUI3ViewController> weak = weakSelf();
    auto completion = [weak, channel](const std::shared_ptr<KRTimeline>& timeline) {
        if (auto screen = weak.lock()) screen->prepareUIForNewTimeline(timeline, channel);
    };
    if (isVirtualChannel(channel))
        KROfflinePlayer::sharedPlayer().requestTimelineForChannel(channel, completion);
    else
        KRChannelProvider::sharedProvider()->requestTimelineForChannel(channel, completion);
    processingTimeline_ = false;
}

void KRUI3ViewController::prepareUIForNewTimeline(const std::shared_ptr<KRTimeline>& timeline,
                                                  const std::shared_ptr<KRChannelInfo>& channel) {
    platform::logf("--->prepareUIForNewTimeline: %s", describe(timeline.get()).c_str());
    if (!timeline || !channel) return;
    bool isVirtual = isVirtualChannel(channel);
    // The channel keeps its newest timeline, so a later channel change and the merge of older
    // entries start from it (a copy: the answering side may keep its own).
    if (!isVirtual) {
        auto stored = std::make_shared<KRTimeline>();
        stored->items = timeline->items;
        stored->noSortOrFilter = timeline->noSortOrFilter;
        channel->timeLine = stored;
    }
    // An answer for a channel that was left meanwhile only updates that channel.
    if (channel != selectedChannel() && !isVirtual) return;
    updateTimelineView(timeline, channel->pastElements());
    platform::log("--->Timeline update finished");
}

void KRUI3ViewController::updateTimelineView(const std::shared_ptr<KRTimeline>& timeline,
                                             const std::optional<KRTimelineItemList>& pastElements) {
    doUpdateTimelineView(timeline, pastElements);
}

void KRUI3ViewController::doUpdateTimelineView(const std::shared_ptr<KRTimeline>& timeline,
                                               const std::optional<KRTimelineItemList>& pastElements) {
    if (!timeline) return;
    KRTimelineItemList items =
        timeline->itemsMergedWithPastElements(pastElements.value_or(KRTimelineItemList{}));
    if (!timeline->noSortOrFilter) sortByStartTime(items);
    updateTimelineModel(items);
    revealUI();
    updateNowPlayingManager();
}

void KRUI3ViewController::updateTimelineModel(const KRTimelineItemList& items) {
    auto content = contentContainer.lock();
    auto thumbs = timelineContainer.lock();
    auto titles = channelTitleView.lock();
    if (content) content->modelWillUpdate();
    timelineModel_->configureWithTimelineItems(items);
    for (const std::shared_ptr<KRTimelineScroller>& scroller :
         std::initializer_list<std::shared_ptr<KRTimelineScroller>>{thumbs, content, titles})
        if (scroller && scroller->collectionView()) scroller->collectionView()->reloadData();
    if (content) {
        content->notifyScrollPosition();
        content->modelDidUpdate();
    }
    if (thumbs) thumbs->didUpdateContent();
}

void KRUI3ViewController::updateNowPlayingManager() {
    auto content = contentContainer.lock();
    // In podcast mode the lock screen shows the episode's picture, not the live timeline's.
    artworkView_ = podcastContentView()
                       ? podcastContentView()
                       : timelineModel_->finalTimelineViewInRect(content ? content->frame() : ui::Rect{});
    std::weak_ptr<KRUI3ViewController> weak = weakSelf();
    artworkTimer_.cancel();
    artworkTimer_ = platform::RunLoop::main().after(ArtworkDelay, [weak] {
        if (auto screen = weak.lock()) screen->applyNowPlayingArtwork();
    });
}

void KRUI3ViewController::applyNowPlayingArtwork() {
    std::shared_ptr<KRContentImageView> view = std::move(artworkView_);
    ui::ImagePtr image = view && view->imageView() ? view->imageView()->image() : nullptr;
    if (!image) platform::log("Error:ContentView has no image");
    KRNowPlayingArtwork::publish(image);
}

void KRUI3ViewController::requestMoreTimelineEntries() {
    auto channel = selectedChannel();
    if (!channel) {
        if (auto thumbs = timelineContainer.lock()) thumbs->didUpdateContent();
        return;
    }
    if (historyRequestInFlight_) {
        platform::log("Older entries already requested");
        return;
    }
    KRTimelineItemList stored = channel->timeLine ? channel->timeLine->items : KRTimelineItemList{};
    std::optional<platform::Moment> from =
        earliestStart(channel->pastElements().value_or(KRTimelineItemList{}), stored);
    // The service answers entries that end before the moment plus its look-ahead: asked from the
    // oldest entry shown, it would answer only entries already shown.
    if (from) from = platform::addMinutes(*from, -KROnAirTimelineParser::PastElementsLookAheadMinutes);

    historyRequestInFlight_ = true;
    std::weak_ptr<KRUI3ViewController> weak = weakSelf();
    KRChannelProvider::sharedProvider()->requestPastElementsForChannel(
        channel, from, [weak, channel](const std::shared_ptr<KRTimeline>& timeline) {
            if (auto screen = weak.lock()) screen->historyAnswered(channel, timeline);
        });
}

void KRUI3ViewController::historyAnswered(const std::shared_ptr<KRChannelInfo>& channel,
                                          const std::shared_ptr<KRTimeline>& timeline) {
    historyRequestInFlight_ = false;
    if (auto thumbs = timelineContainer.lock()) thumbs->didUpdateContent();
    // A failed request brings no timeline; an answer after a channel change still adds its
    // entries to the channel it was asked for.
    if (timeline) mergePastElementsForTimeline(timeline, channel);
}

void KRUI3ViewController::mergePastElementsForTimeline(const std::shared_ptr<KRTimeline>& timeline,
                                                       const std::shared_ptr<KRChannelInfo>& channel) {
    platform::logf("Got past elements timeline: %s", describe(timeline.get()).c_str());
    if (!channel->timeLine) channel->timeLine = std::make_shared<KRTimeline>();
    const auto& stored = channel->timeLine;
    bool added = false;
    for (const auto& item : timeline->items) {
        if (!item || stored->existsInCurrentElements(*item)) continue;
        added = channel->addPastElement(item) || added;
    }
    if (added && channel == selectedChannel()) updateTimelineView(stored, channel->pastElements());
}
