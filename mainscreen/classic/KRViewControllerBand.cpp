// The classic screen's band: the page in view, taps, the swipe that drags the toolbar, and the past
// entries fetched when the strip reaches its oldest end.

#include "mainscreen/classic/ClassicMetrics.hpp"
#include "mainscreen/classic/KRViewController.hpp"
#include "platform/Dispatch.hpp"
#include "platform/Log.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "radio/images/KRImageQ.hpp"
#include "radio/images/UIImageCached.hpp"

namespace {

constexpr ui::Size ThumbnailSize{132, 132};
// An answer this short refreshes the views after each of its pictures.
constexpr int PerImageRefreshLimit = 2;

double swipeLockDistance() {
    return classic::pick(30, 60);
}

} // namespace

void KRViewController::updateContextForCurrentBandImage() {
    const ui::Point offset = bandImageScroller_->contentOffset();
    for (const auto& view : bandImageScroller_->subviews()) {
        auto page = std::dynamic_pointer_cast<KRContentImageView>(view);
        if (!page || !page->frame().contains(offset)) continue;
        toolbar_->updateInfoPanelContext(page->context());
        currentContext_ = page->context();
    }
}

void KRViewController::scrollViewDidEndDecelerating(ui::ScrollView& view) {
    if (&view != bandImageScroller_.get()) return;
    toolbar_->unlock();
    updateContextForCurrentBandImage();
    toolbar_->lock();
    auto strip = outlets_.timelineScrollView;
    if (strip->contentOffset().x < strip->frame().width()) requestMoreTimelineEntries();
}

void KRViewController::bandScrollerTapped(ui::GestureRecognizer& recognizer) {
    KRAdManager::actionCompleted();
    if (recognizer.state() != ui::GestureState::Ended) return;
    auto context = currentContext();
    if (context && context->elementType == "Podcast") {
        const std::string stream =
            context->contentDict.count("stream") ? context->contentDict["stream"].stringOr() : "";
        platform::logf("Playing podcast stream: %s", stream.c_str());
        auto& offline = KROfflinePlayer::sharedPlayer();
        if (offline.isPlayingStream(stream))
            toolbar_->forceToolbarToTop();
        else
            offline.playContentInContextWithUrl(stream, true);
        return;
    }
    toolbar_->forceToolbarToTop();
}

bool KRViewController::shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) {
    if (&recognizer != swipe_.get()) return true;
    // The offered touch decides: the recognizer has no location of its own before it begins.
    const ui::Point at = touch.locationIn(bandImageScroller_.get());
    // Only the lower half of the band drags the toolbar (band coordinates include the offset).
    return at.y - bandImageScroller_->bounds().y() > bandImageScroller_->frame().height() / 2;
}

void KRViewController::metadataSwipe(ui::GestureRecognizer& recognizer) {
    const ui::Point at = recognizer.locationIn(bandImageScroller_.get());
    switch (recognizer.state()) {
    case ui::GestureState::Began:
        swipeStartPoint_ = at;
        toolbar_->dragContainerMoved(recognizer);
        break;
    case ui::GestureState::Changed:
        if (swipeStartPoint_.y - at.y > swipeLockDistance()) bandImageScroller_->setScrollEnabled(false);
        toolbar_->dragContainerMoved(recognizer);
        break;
    case ui::GestureState::Ended:
        bandImageScroller_->setScrollEnabled(true);
        toolbar_->dragContainerMoved(recognizer);
        break;
    default:
        // A cancelled or failed swipe must not leave the band unable to scroll.
        bandImageScroller_->setScrollEnabled(true);
        break;
    }
}

const std::shared_ptr<KRPastEntriesFetcher>& KRViewController::pastEntries() {
    if (pastEntries_) return pastEntries_;
    auto weak = weakSelf();
    // A failed request answers with no timeline, which stops the spinner; the next scroll to the
    // oldest end asks again.
    auto spin = [weak](bool on) {
        if (auto self = weak.lock()) self->outlets_.timelineContainer->animateLoading(on);
    };
    pastEntries_ = KRPastEntriesFetcher::make(
        {.asked = [spin](const std::shared_ptr<KRChannelInfo>&) { spin(true); },
         .failed = [spin](const std::shared_ptr<KRChannelInfo>&) { spin(false); },
         .answered =
             [weak](const std::shared_ptr<KRChannelInfo>& channel, const KRTimeline& answer,
                    const KRTimelineItemList& fresh) {
                 if (auto self = weak.lock())
                     self->mergePastEntries(channel, int(answer.items.size()), fresh);
             }});
    return pastEntries_;
}

bool KRViewController::pastElementsInFlight() const {
    return pastEntries_ && pastEntries_->inFlight();
}

void KRViewController::requestMoreTimelineEntries() {
    if (auto channel = channelPicker_ ? channelPicker_->selectedChannel() : nullptr)
        pastEntries()->request(channel, *provider_);
}

void KRViewController::mergePastEntries(const std::shared_ptr<KRChannelInfo>& channel, int answered,
                                        const KRTimelineItemList& fresh) {
    auto weak = weakSelf();
    auto refresh = [weak, channel] {
        platform::RunLoop::main().post([weak, channel] {
            auto self = weak.lock();
            if (!self || !channel->timeLine) return;
            self->updateTimelineView(channel->timeLine,
                                     channel->pastElements().value_or(KRTimelineItemList{}));
        });
    };
    // The strip shows only entries with both pictures: an entry joins the channel once its
    // picture has loaded (or failed to); one without a picture address never joins.
    for (const auto& item : fresh) {
        if (!item->image || item->image->fullSizeUrl.empty()) {
            item->fullImage = ui::Image::named("placeholderCover");
            item->thumbImage = ui::Image::named("placeholderThumbnail");
            continue;
        }
        const std::string url = item->image->fullSizeUrl;
        KRImageQ::queueImageFromUrl(
            url, KRImageBound::screenSquare(),
            [item, url, channel, answered, refresh](const ui::ImagePtr& image) {
                platform::dispatchBackground([item, url, channel, answered, refresh, image] {
                    if (image) {
                        item->fullImage = image;
                        item->thumbImage = UIImageCached::thumbImageFromCachedUrl(url, image, ThumbnailSize);
                    } else {
                        item->fullImage = ui::Image::named("placeholderCover");
                        item->thumbImage = ui::Image::named("placeholderThumbnail");
                    }
                    if (KRPastEntriesFetcher::merge(*channel, {item}) && answered <= PerImageRefreshLimit)
                        KRImageQ::sharedQ().opQ().add(refresh);
                });
            });
    }
    KRImageQ::sharedQ().opQ().add([weak, channel] {
        platform::RunLoop::main().post([weak, channel] {
            auto self = weak.lock();
            if (!self) return;
            if (channel->timeLine)
                self->updateTimelineView(channel->timeLine,
                                         channel->pastElements().value_or(KRTimelineItemList{}));
            self->outlets_.timelineContainer->animateLoading(false);
        });
    });
}
