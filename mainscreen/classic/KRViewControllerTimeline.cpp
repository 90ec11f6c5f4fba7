// The classic screen's timeline cycle, its refresh and the filling of the band.

#include "mainscreen/classic/ClassicMetrics.hpp"
#include "mainscreen/classic/KRPageShadowView.hpp"
#include "mainscreen/classic/KRViewController.hpp"
#include "mainscreen/timeline/KRNowPlayingArtwork.hpp"
#include "platform/Log.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "radio/images/KRImageQ.hpp"
#include "radio/images/UIImageCached.hpp"
#include "radio/ui/UIViewRender.hpp"

#include <algorithm>

namespace {

// The thumbnails made from each loaded picture.
constexpr ui::Size ThumbnailSize{132, 132};
// Only the first cycle after a reset refreshes early: after the newest entry and the fifth newest.
constexpr long EarlyRefreshFromEnd = 5;
// The soft shadow each page casts on the band.
constexpr double PageShadowRadius = 7.5, PageShadowOpacity = 0.25;

void setPlaceholders(KRTimelineItem& item) {
    item.fullImage = ui::Image::named("placeholderCover");
    item.thumbImage = ui::Image::named("placeholderThumbnail");
}

} // namespace

void KRViewController::requestTimelineHistoryForChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    if (KRTimelineRequest::accepts(channel, channelPicker_ ? channelPicker_->selectedChannel() : nullptr))
        requestTimelineHistoryForChannelInBackground(channel);
}

void KRViewController::requestTimelineHistoryForChannelInBackground(
    const std::shared_ptr<KRChannelInfo>& channel) {
    timelineRequest_.send(channel, *provider_,
                          [weak = weakSelf(), channel](const std::shared_ptr<KRTimeline>& timeline) {
                              if (auto self = weak.lock(); self && timeline)
                                  self->timelineArrived(timeline, channel);
                          });
}

void KRViewController::queueRefresh(const std::shared_ptr<KRTimeline>& timeline,
                                    const std::shared_ptr<KRChannelInfo>& channel) {
    // The operation queue hands the refresh to the main loop without waiting for it, so it never
    // holds up the queue (or a teardown that waits for the queue).
    auto weak = weakSelf();
    const int generation = bandGeneration_;
    KRImageQ::sharedQ().opQ().add([weak, timeline, channel, generation] {
        platform::RunLoop::main().post([weak, timeline, channel, generation] {
            auto self = weak.lock();
            if (!self || self->bandGeneration_ != generation) return;
            self->updateTimelineView(timeline, channel->pastElements().value_or(KRTimelineItemList{}));
        });
    });
}

void KRViewController::timelineArrived(const std::shared_ptr<KRTimeline>& timeline,
                                       const std::shared_ptr<KRChannelInfo>& channel) {
    platform::logf("--Updating timeline after each image load: %d", 0);
    auto weak = weakSelf();
    const long count = long(timeline->items.size());
    const bool firstCycle = timelineUpdateCount_ == 0;
    // The queue's refreshes can run before the pictures queued ahead of them have arrived (loads
    // finish as soon as they are handed on), which would leave the strip empty until the next
    // cycle: the last picture of the cycle to arrive refreshes once more.
    auto outstanding = std::make_shared<int>(0);
    for (const auto& item : timeline->items)
        if (item->image && !item->image->fullSizeUrl.empty()) ++*outstanding;
    for (long i = count - 1; i >= 0; --i) {
        auto item = timeline->items[size_t(i)];
        if (item->image && !item->image->fullSizeUrl.empty()) {
            const std::string url = item->image->fullSizeUrl;
            imageLoads_.push_back(KRImageQ::queueImageFromUrl(
                url, KRImageBound::screenSquare(),
                [weak, item, url, channel, i, outstanding, timeline](const ui::ImagePtr& image) {
                    if (image) {
                        item->fullImage = image;
                        item->thumbImage = UIImageCached::thumbImageFromCachedUrl(url, image, ThumbnailSize);
                    } else {
                        setPlaceholders(*item);
                    }
                    // The two oldest entries of the answer are kept as past entries of the channel.
                    if (i <= 1) {
                        auto copy = item->duplicate();
                        copy->fullImage = item->fullImage;
                        copy->thumbImage = item->thumbImage;
                        channel->addPastElement(copy);
                    }
                    auto self = weak.lock();
                    if (self) {
                        auto& loads = self->imageLoads_;
                        auto done = std::find_if(loads.begin(), loads.end(),
                                                 [&](const auto& load) { return load->url() == url; });
                        if (done != loads.end()) loads.erase(done);
                    }
                    if (--*outstanding == 0 && self) self->queueRefresh(timeline, channel);
                }));
        } else {
            setPlaceholders(*item);
        }
        if (firstCycle && (i == count - 1 || i == count - EarlyRefreshFromEnd))
            queueRefresh(timeline, channel);
    }
    queueRefresh(timeline, channel);
    const int generation = bandGeneration_;
    KRImageQ::sharedQ().opQ().add([weak, timeline, channel, generation] {
        platform::RunLoop::main().post([weak, timeline, channel, generation] {
            auto self = weak.lock();
            if (!self) return;
            // Counted on the main thread, where the next cycle reads it.
            if (self->bandGeneration_ == generation) ++self->timelineUpdateCount_;
            self->createAdSpace();
            channel->timeLine = timeline;
        });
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

std::shared_ptr<KRContentImageView>
KRViewController::viewForTimelineItem(const std::shared_ptr<KRTimelineItem>& item, const ui::Rect& frame,
                                      const std::shared_ptr<KRChannelInfo>& channel) {
    auto page = ui::make<KRContentImageView>(frame);
    auto context = std::make_shared<KRInfoPanelContext>();
    context->configureFromTimelineItem(*item);
    page->setContext(context);
    page->configureWithTimelineItem(*item, channel.get());
    // The picture the image queue already loaded shows at once.
    if (item->fullImage && page->imageView() && !page->imageView()->image() &&
        item->elementType != "Weather" && item->elementType != "Traffic")
        page->imageView()->setImage(item->fullImage);
    return page;
}

void KRViewController::updateBandScrollerWithTimeline(const KRTimelineItemList& items,
                                                      const std::shared_ptr<KRChannelInfo>& channel) {
    auto& band = *bandImageScroller_;
    double D = band.contentSize().width - band.contentOffset().x;
    for (auto& page : contentViews_) {
        page->used = false;
        page->removeFromSuperview();
    }
    contentViews_.clear();
    for (auto& shadow : pageShadows_)
        shadow->removeFromSuperview();
    pageShadows_.clear();
    const double height = band.frame().height();
    for (size_t i = 0; i < items.size(); ++i) {
        auto page = viewForTimelineItem(
            items[i], {i * classic::bandPitch(), 0, bandImageScrollerWidth_, height}, channel);
        page->key = items[i]->key();
        page->used = true;
        contentViews_.push_back(page);
        auto shadow = ui::make<KRPageShadowView>(page->frame(), PageShadowRadius, PageShadowOpacity);
        pageShadows_.push_back(shadow);
        band.addSubview(shadow);
        band.addSubview(page);
    }
    // An empty band is one page wide: nothing to scroll, and never a negative width.
    const double W =
        std::max(items.size() * classic::bandPitch() - classic::BandTrailingGap, bandImageScrollerWidth_);
    D = std::max(D, classic::bandPageWidth());
    band.setContentSize({W, height});
    band.setContentOffset({std::clamp(W - D, 0.0, std::max(0.0, W - band.frame().width())), 0});
    updateContextForCurrentBandImage();
    setLockScreenArtwork();
}

void KRViewController::setLockScreenArtwork() {
    if (contentViews_.empty()) return;
    const auto& page = contentViews_.back();
    // A page whose picture has not arrived would give the lock screen an empty frame; the refresh
    // after its picture arrives sets it.
    if (!page->imageView() || !page->imageView()->shownImage()) return;
    const ui::Rect crop = page->cropRect();
    ui::ImagePtr image = crop.height() > 0 ? UIViewRender::imageByRenderingViewCroppedTo(*page, crop)
                                           : UIViewRender::imageByRenderingView(*page);
    if (!image) return;
    // Also as a file, for the desktop's media controls.
    KRNowPlayingArtwork::publish(image);
}

void KRViewController::resetBandScroller() {
    bandImageScroller_->setContentSize({bandImageScrollerWidth_, bandImageScroller_->contentSize().height});
    bandImageScroller_->setContentOffset({0, 0});
    timelineUpdateCount_ = 0;
    ++bandGeneration_;
}
