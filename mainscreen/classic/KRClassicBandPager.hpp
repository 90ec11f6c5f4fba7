#pragma once
// The classic screen's band of large pages: its scroller, one page (with its soft shadow) per
// timeline entry, the tap that plays a podcast or raises the toolbar, the swipe over its lower half
// that drags the toolbar, and the info panel context of the page in view. It also loads the pictures
// of each timeline answer and of the past entries fetched when the strip reaches its oldest end, and
// asks the screen to refresh as they arrive. Every band reset starts a new generation: picture work of
// an earlier channel's cycle is dropped. Main thread only: the image queue's operations hand their
// work back to the main loop.

#include "mainscreen/classic/KRClassicToolbar.hpp"
#include "mainscreen/timeline/KRContentImageView.hpp"
#include "mainscreen/timeline/KRPastEntriesFetcher.hpp"
#include "platform/RunLoop.hpp"
#include "radio/catalogue/KRChannelProviderProtocol.hpp"
#include "radio/images/KRImageQItem.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/ScrollView.hpp"

#include <functional>
#include <memory>
#include <vector>

class KRInfoPanelContext;

class KRClassicBandPager : public ui::ScrollViewDelegate,
                           public ui::GestureRecognizerDelegate,
                           public std::enable_shared_from_this<KRClassicBandPager> {
public:
    struct Hooks {
        // The band came to rest with the strip at its oldest end.
        std::function<void()> oldestEndReached;
        // Show the timeline merged with these past entries in the strip and the band.
        std::function<void(const std::shared_ptr<KRTimeline>&, const KRTimelineItemList& past)> refresh;
        // All of a timeline answer's pictures are in.
        std::function<void()> cycleDone;
        // The strip's spinner for past entries.
        std::function<void(bool)> spin;
        // The channel the screen shows: past entries of another one join it without a redraw.
        std::function<std::shared_ptr<KRChannelInfo>()> shownChannel;
    };

    KRClassicBandPager(std::shared_ptr<KRClassicToolbar> toolbar, std::shared_ptr<ui::ScrollView> strip,
                       Hooks hooks);
    ~KRClassicBandPager() override;

    // Fills `bandView` (the view that fades and shrinks on channel and track changes, `size` large)
    // with the scroller, its tap and its swipe.
    void build(ui::View& bandView, const ui::Size& size);
    // Back to one empty page at the start, in a new generation.
    void reset();
    void updateWithTimeline(const KRTimelineItemList& items, const std::shared_ptr<KRChannelInfo>& channel);
    static std::shared_ptr<KRContentImageView>
    viewForTimelineItem(const std::shared_ptr<KRTimelineItem>& item, const ui::Rect& frame,
                        const std::shared_ptr<KRChannelInfo>& channel);
    void updateContextForCurrentBandImage();
    void tapped(ui::GestureRecognizer& recognizer);
    void metadataSwipe(ui::GestureRecognizer& recognizer);

    // Loads the pictures of a timeline answer for the channel, refreshing as they arrive.
    void loadTimeline(const std::shared_ptr<KRTimeline>& timeline,
                      const std::shared_ptr<KRChannelInfo>& channel);
    void requestPastEntries(const std::shared_ptr<KRChannelInfo>& channel,
                            KRChannelProviderProtocol& provider);
    // The older entries of the channel that an answer of `answered` entries brought and it did not hold.
    void mergePastEntries(const std::shared_ptr<KRChannelInfo>& channel, int answered,
                          const KRTimelineItemList& fresh);
    bool pastElementsInFlight() const { return pastEntries_ && pastEntries_->inFlight(); }

    // ScrollViewDelegate (through the coupling)
    void scrollViewDidEndDecelerating(ui::ScrollView& view) override;
    // GestureRecognizerDelegate (the swipe)
    bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;
    bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
        return true;
    }

    const std::shared_ptr<ui::ScrollView>& scroller() const { return scroller_; }
    const std::vector<std::shared_ptr<KRContentImageView>>& contentViews() const { return contentViews_; }
    std::shared_ptr<KRInfoPanelContext> currentContext() const { return currentContext_.lock(); }
    // Timeline answers whose pictures all arrived since the last reset.
    int timelineUpdateCount() const { return timelineUpdateCount_; }

private:
    // Whether the screen shows the channel (and it has a timeline to show).
    bool shows(const std::shared_ptr<KRChannelInfo>& channel) const;
    void queueRefresh(const std::shared_ptr<KRTimeline>& timeline,
                      const std::shared_ptr<KRChannelInfo>& channel);
    void setLockScreenArtwork();

    std::shared_ptr<KRClassicToolbar> toolbar_;
    std::weak_ptr<ui::ScrollView> strip_;
    Hooks hooks_;
    std::shared_ptr<ui::ScrollView> scroller_;
    double pageWidth_ = 0;
    std::vector<std::shared_ptr<KRContentImageView>> contentViews_;
    std::vector<ui::ViewPtr> pageShadows_;
    platform::TimerHandle artworkLook_;
    std::shared_ptr<ui::PanGestureRecognizer> swipe_;
    ui::Point swipeStartPoint_;
    std::weak_ptr<KRInfoPanelContext> currentContext_;
    std::shared_ptr<KRPastEntriesFetcher> pastEntries_;
    int timelineUpdateCount_ = 0;
    int generation_ = 0;
    // The loads this band asked for: cancelled when it goes, so that none of them keeps loading
    // (and starting the loads queued behind it) for a screen that is gone.
    std::vector<std::shared_ptr<KRImageQItem>> imageLoads_;
};
