#include "mainscreen/classic/KRClassicBandPager.hpp"

#include "mainscreen/classic/ClassicMetrics.hpp"
#include "mainscreen/classic/KRPageShadowView.hpp"
#include "mainscreen/timeline/KRNowPlayingArtwork.hpp"
#include "platform/Dispatch.hpp"
#include "platform/Log.hpp"
#include "platform/Url.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "radio/images/KRImageQ.hpp"
#include "radio/images/UIImageCached.hpp"
#include "radio/images/UIImageViewCached.hpp"
#include "radio/ui/UIViewRender.hpp"

#include <algorithm>

namespace {

// The thumbnails made from each loaded picture.
constexpr ui::Size ThumbnailSize{132, 132};
// Only the first cycle after a reset refreshes early: after the newest entry and the fifth newest.
constexpr long EarlyRefreshFromEnd = 5;
// A past-entries answer this short refreshes the views after each of its pictures.
constexpr int PerImageRefreshLimit = 2;
// The soft shadow each page casts on the band.
constexpr double PageShadowRadius = 7.5, PageShadowOpacity = 0.25;
// How often the newest page is looked at while its picture is on the way.
constexpr platform::Seconds ArtworkLookAgain = 0.5;

double swipeLockDistance() {
    return classic::pick(30, 60);
}

void setPlaceholders(KRTimelineItem& item) {
    item.fullImage = ui::Image::named("placeholderCover");
    item.thumbImage = ui::Image::named("placeholderThumbnail");
}

void setLoadedImage(KRTimelineItem& item, const std::string& url, const ui::ImagePtr& image) {
    if (!image) return setPlaceholders(item);
    item.fullImage = image;
    item.thumbImage = UIImageCached::thumbImageFromCachedUrl(url, image, ThumbnailSize);
}

} // namespace

KRClassicBandPager::KRClassicBandPager(std::shared_ptr<KRClassicToolbar> toolbar,
                                       std::shared_ptr<ui::ScrollView> strip, Hooks hooks)
    : toolbar_(std::move(toolbar))
    , strip_(strip)
    , hooks_(std::move(hooks)) {}

KRClassicBandPager::~KRClassicBandPager() {
    for (const auto& load : imageLoads_)
        load->cancel();
}

void KRClassicBandPager::build(ui::View& bandView, const ui::Size& size) {
    // The band view fills the content panel and follows its height (the podcast bar takes some).
    bandView.setFrame({0, 0, size.width, size.height});
    bandView.setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    scroller_ = ui::make<ui::ScrollView>(ui::Rect(0, 0, size.width, size.height));
    scroller_->setPagingEnabled(true);
    scroller_->setShowsHorizontalScrollIndicator(false);
    scroller_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
    pageWidth_ = classic::bandPageWidth();
    contentViews_.reserve(32);
    auto weak = weak_from_this();
    scroller_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
            if (auto self = weak.lock()) self->tapped(tap);
        }));
    swipe_ = std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& pan) {
        if (auto self = weak.lock()) self->metadataSwipe(pan);
    });
    swipe_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(shared_from_this()));
    scroller_->addGestureRecognizer(swipe_);
    bandView.addSubview(scroller_);
}

void KRClassicBandPager::reset() {
    scroller_->setContentSize({pageWidth_, scroller_->contentSize().height});
    scroller_->setContentOffset({0, 0});
    timelineUpdateCount_ = 0;
    ++generation_;
}

void KRClassicBandPager::updateContextForCurrentBandImage() {
    const ui::Point offset = scroller_->contentOffset();
    for (const auto& view : scroller_->subviews()) {
        auto page = std::dynamic_pointer_cast<KRContentImageView>(view);
        if (!page || !page->frame().contains(offset)) continue;
        toolbar_->updateInfoPanelContext(page->context());
        currentContext_ = page->context();
    }
}

void KRClassicBandPager::scrollViewDidEndDecelerating(ui::ScrollView& view) {
    if (&view != scroller_.get()) return;
    toolbar_->unlock();
    updateContextForCurrentBandImage();
    toolbar_->lock();
    auto strip = strip_.lock();
    if (strip && strip->contentOffset().x < strip->frame().width() && hooks_.oldestEndReached)
        hooks_.oldestEndReached();
}

void KRClassicBandPager::tapped(ui::GestureRecognizer& recognizer) {
    KRAdManager::actionCompleted();
    if (recognizer.state() != ui::GestureState::Ended) return;
    auto context = currentContext();
    if (context && context->elementType == "Podcast") {
        const std::string stream =
            context->contentDict.count("stream") ? context->contentDict["stream"].stringOr() : "";
        platform::logf("Playing podcast stream: %s", platform::loggableAddress(stream).c_str());
        auto& offline = KROfflinePlayer::sharedPlayer();
        if (offline.isPlayingStream(stream))
            toolbar_->forceToolbarToTop();
        else
            offline.playContentInContextWithUrl(stream, true);
        return;
    }
    toolbar_->forceToolbarToTop();
}

bool KRClassicBandPager::shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) {
    if (&recognizer != swipe_.get()) return true;
    // The offered touch decides: the recognizer has no location of its own before it begins.
    const ui::Point at = touch.locationIn(scroller_.get());
    // Only the lower half of the band drags the toolbar (band coordinates include the offset).
    return at.y - scroller_->bounds().y() > scroller_->frame().height() / 2;
}

void KRClassicBandPager::metadataSwipe(ui::GestureRecognizer& recognizer) {
    const ui::Point at = recognizer.locationIn(scroller_.get());
    switch (recognizer.state()) {
    case ui::GestureState::Began:
        swipeStartPoint_ = at;
        toolbar_->dragContainerMoved(recognizer);
        break;
    case ui::GestureState::Changed:
        if (swipeStartPoint_.y - at.y > swipeLockDistance()) scroller_->setScrollEnabled(false);
        toolbar_->dragContainerMoved(recognizer);
        break;
    case ui::GestureState::Ended:
        scroller_->setScrollEnabled(true);
        toolbar_->dragContainerMoved(recognizer);
        break;
    default:
        // A cancelled or failed swipe must not leave the band unable to scroll.
        scroller_->setScrollEnabled(true);
        break;
    }
}

std::shared_ptr<KRContentImageView>
KRClassicBandPager::viewForTimelineItem(const std::shared_ptr<KRTimelineItem>& item, const ui::Rect& frame,
                                        const std::shared_ptr<KRChannelInfo>& channel) {
    auto page = ui::make<KRContentImageView>(frame);
    auto context = std::make_shared<KRInfoPanelContext>();
    context->configureFromTimelineItem(*item);
    page->setContext(context);
    page->configureWithTimelineItem(*item, channel.get());
    // The picture the image queue already loaded shows at once. Weather and traffic show their
    // built-in picture and a commercial its channel's picture, never the entry's own (or its stand-in).
    if (item->fullImage && page->imageView() && !page->imageView()->image() &&
        item->elementType != "Weather" && item->elementType != "Traffic" && item->elementType != "Commercial")
        page->imageView()->setImage(item->fullImage);
    return page;
}

void KRClassicBandPager::updateWithTimeline(const KRTimelineItemList& items,
                                            const std::shared_ptr<KRChannelInfo>& channel) {
    auto& band = *scroller_;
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
        auto page = viewForTimelineItem(items[i], {i * classic::bandPitch(), 0, pageWidth_, height}, channel);
        page->key = items[i]->key();
        page->used = true;
        contentViews_.push_back(page);
        auto shadow = ui::make<KRPageShadowView>(page->frame(), PageShadowRadius, PageShadowOpacity);
        pageShadows_.push_back(shadow);
        band.addSubview(shadow);
        band.addSubview(page);
    }
    // An empty band is one page wide: nothing to scroll, and never a negative width.
    const double W = std::max(items.size() * classic::bandPitch() - classic::BandTrailingGap, pageWidth_);
    D = std::max(D, classic::bandPageWidth());
    band.setContentSize({W, height});
    band.setContentOffset({std::clamp(W - D, 0.0, std::max(0.0, W - band.frame().width())), 0});
    updateContextForCurrentBandImage();
    setLockScreenArtwork();
}

void KRClassicBandPager::setLockScreenArtwork() {
    artworkLook_.cancel();
    if (contentViews_.empty()) return;
    const auto& page = contentViews_.back();
    // A page whose picture has not arrived would give the lock screen an empty frame. The band is
    // often built before the newest picture comes, and nothing builds it again until the next
    // timeline, so the page is looked at again while its picture is on the way.
    if (!page->imageView() || !page->imageView()->shownImage()) {
        if (page->imageView() && !UIImageViewCached::pendingUrl(*page->imageView()).empty()) {
            auto weak = weak_from_this();
            artworkLook_ = platform::RunLoop::main().after(ArtworkLookAgain, [weak] {
                if (auto self = weak.lock()) self->setLockScreenArtwork();
            });
        }
        return;
    }
    const ui::Rect crop = page->cropRect();
    ui::ImagePtr image = crop.height() > 0 ? UIViewRender::imageByRenderingViewCroppedTo(*page, crop)
                                           : UIViewRender::imageByRenderingView(*page);
    if (!image) return;
    // Also as a file, for the desktop's media controls.
    KRNowPlayingArtwork::publish(image);
}

void KRClassicBandPager::queueRefresh(const std::shared_ptr<KRTimeline>& timeline,
                                      const std::shared_ptr<KRChannelInfo>& channel) {
    // The operation queue hands the refresh to the main loop without waiting for it, so it never
    // holds up the queue (or a teardown that waits for the queue).
    auto weak = weak_from_this();
    const int generation = generation_;
    KRImageQ::sharedQ().opQ().add([weak, timeline, channel, generation] {
        platform::RunLoop::main().post([weak, timeline, channel, generation] {
            auto self = weak.lock();
            if (!self || self->generation_ != generation) return;
            self->hooks_.refresh(timeline, channel->pastElements().value_or(KRTimelineItemList{}));
        });
    });
}

void KRClassicBandPager::loadTimeline(const std::shared_ptr<KRTimeline>& timeline,
                                      const std::shared_ptr<KRChannelInfo>& channel) {
    platform::logf("--Updating timeline after each image load: %d", 0);
    auto weak = weak_from_this();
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
                    setLoadedImage(*item, url, image);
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
    const int generation = generation_;
    KRImageQ::sharedQ().opQ().add([weak, timeline, channel, generation] {
        platform::RunLoop::main().post([weak, timeline, channel, generation] {
            auto self = weak.lock();
            if (!self) return;
            // Counted on the main thread, where the next cycle reads it.
            if (self->generation_ == generation) ++self->timelineUpdateCount_;
            self->hooks_.cycleDone();
            channel->timeLine = timeline;
        });
    });
}

void KRClassicBandPager::requestPastEntries(const std::shared_ptr<KRChannelInfo>& channel,
                                            KRChannelProviderProtocol& provider) {
    if (!pastEntries_) {
        auto weak = weak_from_this();
        // A failed request answers with no timeline, which stops the spinner; the next scroll to the
        // oldest end asks again.
        auto spin = [weak](bool on) {
            if (auto self = weak.lock()) self->hooks_.spin(on);
        };
        pastEntries_ = KRPastEntriesFetcher::make(
            {.asked = [spin](const std::shared_ptr<KRChannelInfo>&) { spin(true); },
             .failed = [spin](const std::shared_ptr<KRChannelInfo>&) { spin(false); },
             .answered =
                 [weak](const std::shared_ptr<KRChannelInfo>& asked, const KRTimeline& answer,
                        const KRTimelineItemList& fresh) {
                     if (auto self = weak.lock())
                         self->mergePastEntries(asked, int(answer.items.size()), fresh);
                 }});
    }
    pastEntries_->request(channel, provider);
}

bool KRClassicBandPager::shows(const std::shared_ptr<KRChannelInfo>& channel) const {
    // An answer that comes after a channel change would redraw the strip and the band with the
    // channel left; its entries still join that channel for when it is picked again.
    return channel->timeLine && (!hooks_.shownChannel || hooks_.shownChannel() == channel);
}

void KRClassicBandPager::mergePastEntries(const std::shared_ptr<KRChannelInfo>& channel, int answered,
                                          const KRTimelineItemList& fresh) {
    auto weak = weak_from_this();
    auto refresh = [weak, channel] {
        platform::RunLoop::main().post([weak, channel] {
            auto self = weak.lock();
            if (self && self->shows(channel))
                self->hooks_.refresh(channel->timeLine,
                                     channel->pastElements().value_or(KRTimelineItemList{}));
        });
    };
    // The strip shows only entries with both pictures: an entry joins the channel once its
    // picture has loaded (or failed to); one without a picture address never joins.
    for (const auto& item : fresh) {
        if (!item->image || item->image->fullSizeUrl.empty()) {
            setPlaceholders(*item);
            continue;
        }
        const std::string url = item->image->fullSizeUrl;
        KRImageQ::queueImageFromUrl(
            url, KRImageBound::screenSquare(),
            [item, url, channel, answered, refresh](const ui::ImagePtr& image) {
                platform::dispatchBackground([item, url, channel, answered, refresh, image] {
                    setLoadedImage(*item, url, image);
                    if (KRPastEntriesFetcher::merge(*channel, {item}) && answered <= PerImageRefreshLimit)
                        KRImageQ::sharedQ().opQ().add(refresh);
                });
            });
    }
    KRImageQ::sharedQ().opQ().add([weak, channel] {
        platform::RunLoop::main().post([weak, channel] {
            auto self = weak.lock();
            if (!self) return;
            if (self->shows(channel))
                self->hooks_.refresh(channel->timeLine,
                                     channel->pastElements().value_or(KRTimelineItemList{}));
            self->hooks_.spin(false);
        });
    });
}
