#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "mainscreen/timeline/KRContentImageView.hpp"
#include "mainscreen/timeline/KRNowPlayingArtwork.hpp"
#include "mainscreen/timeline/KRTimelineRequest.hpp"
#include "mainscreen/timeline/TimelineOrder.hpp"
#include "platform/Log.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "radio/images/UIImageViewCached.hpp"

namespace {

std::string describe(const KRTimeline* timeline) {
    if (!timeline) return "(null)";
    return "<KRTimeline: " + std::to_string(timeline->items.size()) + " items>";
}

} // namespace

bool KRUI3ViewController::isVirtualChannel(const std::shared_ptr<KRChannelInfo>& channel) const {
    return KRTimelineRequest::isVirtualChannel(channel);
}

void KRUI3ViewController::performTrackUpdateForChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    requestTimelineHistoryForChannel(channel);
}

void KRUI3ViewController::requestTimelineHistoryForChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    if (KRTimelineRequest::accepts(channel, selectedChannel()))
        requestTimelineHistoryForChannelInBackground(channel);
}

void KRUI3ViewController::requestTimelineHistoryForChannelInBackground(
    const std::shared_ptr<KRChannelInfo>& channel) {
    std::weak_ptr<KRUI3ViewController> weak = weakSelf();
    timelineRequest_.send(channel, *KRChannelProvider::sharedProvider(),
                          [weak, channel](const std::shared_ptr<KRTimeline>& timeline) {
                              if (auto screen = weak.lock())
                                  screen->prepareUIForNewTimeline(timeline, channel);
                          });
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
    if (!timeline->noSortOrFilter) {
        // The timeline keeps its own order: the on-air programme stands just before the newest entry,
        // not at its start far back. The older entries before it come in whatever order the service
        // sent them, so they are put in order among themselves.
        const size_t live = timeline->items.size();
        KRTimelineItemList older(items.begin(), items.end() - std::ptrdiff_t(live));
        sortByStartTime(older);
        older.insert(older.end(), items.end() - std::ptrdiff_t(live), items.end());
        items = std::move(older);
        std::erase(items, nullptr);
    }
    updateTimelineModel(items);
    stage_->revealUI();
    updateNowPlayingManager();
}

void KRUI3ViewController::updateTimelineModel(const KRTimelineItemList& items) {
    auto content = contentContainer.lock();
    auto thumbs = timelineContainer.lock();
    auto titles = channelTitleView.lock();
    if (content) content->modelWillUpdate();
    // The very entries the pages already show (the screen lays itself out again as a popup closes)
    // would only build the same cells again: decoding their pictures and drawing them afresh took a
    // tablet's main thread some 30 ms, in the middle of the popup's closing motion.
    const std::optional<KRTimelineItemList>& shownItems = stage_->timelineModel()->timelineItems();
    const bool sameEntries = !items.empty() && shownItems && *shownItems == items;
    stage_->timelineModel()->configureWithTimelineItems(items);
    for (const std::shared_ptr<KRTimelineScroller>& scroller :
         std::initializer_list<std::shared_ptr<KRTimelineScroller>>{thumbs, content, titles})
        if (scroller && scroller->collectionView() && !sameEntries) scroller->collectionView()->reloadData();
    if (content) {
        content->notifyScrollPosition();
        content->modelDidUpdate();
    }
    if (thumbs) thumbs->didUpdateContent();
}

void KRUI3ViewController::updateNowPlayingManager() {
    auto content = contentContainer.lock();
    // In podcast mode the lock screen shows the episode's picture, not the live timeline's.
    artworkView_ =
        podcast_->podcastContentView()
            ? podcast_->podcastContentView()
            : stage_->timelineModel()->finalTimelineViewInRect(content ? content->frame() : ui::Rect{});
    scheduleNowPlayingArtwork();
}

void KRUI3ViewController::scheduleNowPlayingArtwork() {
    std::weak_ptr<KRUI3ViewController> weak = weakSelf();
    artworkTimer_.cancel();
    artworkTimer_ = platform::RunLoop::main().after(ArtworkDelay, [weak] {
        if (auto screen = weak.lock()) screen->applyNowPlayingArtwork();
    });
}

void KRUI3ViewController::applyNowPlayingArtwork() {
    std::shared_ptr<KRContentImageView> view = std::move(artworkView_);
    ui::ImagePtr image = view && view->imageView() ? view->imageView()->image() : nullptr;
    // A picture still on the way is waited for: nothing else asks again until the next timeline.
    if (!image && view && view->imageView() && !UIImageViewCached::pendingUrl(*view->imageView()).empty()) {
        artworkView_ = std::move(view);
        scheduleNowPlayingArtwork();
        return;
    }
    if (!image) platform::log("Error:ContentView has no image");
    KRNowPlayingArtwork::publish(image);
}

const std::shared_ptr<KRPastEntriesFetcher>& KRUI3ViewController::pastEntries() {
    if (pastEntries_) return pastEntries_;
    std::weak_ptr<KRUI3ViewController> weak = weakSelf();
    // Every answer stops the thumbnail strip's history spinner.
    auto stopSpinner = [weak](const std::shared_ptr<KRChannelInfo>&) {
        auto screen = weak.lock();
        if (auto thumbs = screen ? screen->timelineContainer.lock() : nullptr) thumbs->didUpdateContent();
    };
    pastEntries_ = KRPastEntriesFetcher::make(
        {.asked = nullptr,
         .failed = stopSpinner,
         .answered = [weak, stopSpinner](const std::shared_ptr<KRChannelInfo>& channel, const KRTimeline&,
                                         const KRTimelineItemList& fresh) {
             stopSpinner(channel);
             if (auto screen = weak.lock()) screen->mergePastEntries(channel, fresh);
         }});
    return pastEntries_;
}

bool KRUI3ViewController::historyRequestInFlight() const {
    return pastEntries_ && pastEntries_->inFlight();
}

void KRUI3ViewController::requestMoreTimelineEntries() {
    auto channel = selectedChannel();
    if (!channel) {
        if (auto thumbs = timelineContainer.lock()) thumbs->didUpdateContent();
        return;
    }
    pastEntries()->request(channel, *KRChannelProvider::sharedProvider());
}

void KRUI3ViewController::mergePastEntries(const std::shared_ptr<KRChannelInfo>& channel,
                                           const KRTimelineItemList& fresh) {
    // An answer after a channel change still adds its entries to the channel it was asked for.
    if (!channel->timeLine) channel->timeLine = std::make_shared<KRTimeline>();
    if (KRPastEntriesFetcher::merge(*channel, fresh) && channel == selectedChannel())
        updateTimelineView(channel->timeLine, channel->pastElements());
}
