#pragma once
// The drawer screen's one timeline provider: it holds the screen's current list of timeline items
// and makes, per element, the content page (with its info button and sponsor badge), the
// thumbnail, the title block, the thumbnail sizes and the identity keys. Every view it returns is
// new. Taps on its views reach the screen through the three blocks, which must hold the screen
// weakly. Main thread only.

#include "mainscreen/timeline/KRTimelineDataProvider.hpp"
#include "radio/onair/KRTimeline.hpp"
#include "ui/Label.hpp"

#include <functional>
#include <memory>
#include <optional>

class KRChannelInfo;
class KRContentImageView;

class KRChannelTimelineModel : public KRTimelineDataProvider,
                               public std::enable_shared_from_this<KRChannelTimelineModel> {
public:
    // Content pages on phones are at most this high; tablets keep TabletContentMargin free.
    static constexpr double MaxPhoneContentHeight = 221;
    static constexpr double TabletContentMargin = 94;
    // What 480-point-high phones give up further.
    static constexpr double ShortPhoneReduction = 47;
    static constexpr double ShortPhoneHeight = 480;
    static bool isShortPhone();
    static constexpr ui::Size DefaultThumbSize{100, 100};
    static constexpr double ThumbViewHeight = 120;
    static constexpr double ThumbCellPadding = 16;
    static constexpr ui::Size AccessorySize{320, 77}, TabletAccessorySize{768, 154};
    // The info button's place on a page (x, y, side); tablets double it but for y.
    static constexpr double InfoButtonX = 4, InfoButtonY = 25, TabletInfoButtonY = 42, InfoButtonSide = 34;
    static constexpr double SponsorInset = 4, SponsorBottomGap = 20;

    void configureWithTimelineItems(KRTimelineItemList items);
    const std::optional<KRTimelineItemList>& timelineItems() const { return timelineItems_; }

    long numberOfTimelineElements() override;
    ui::ViewPtr viewForTimelineMainContent(size_t index, const ui::Rect& rect) override;
    ui::ViewPtr viewForTimelineThumbContent(size_t index) override;
    ui::ViewPtr viewForTimelineAccessory(size_t index, unsigned type) override;
    ui::Size thumbSizeForIndex(size_t index) override;
    std::optional<std::string> keyForIndex(size_t index) override;
    long indexForKey(const std::string& key) override;

    // The content view of the last item, for the lock-screen artwork; nullptr for an empty list.
    std::shared_ptr<KRContentImageView> finalTimelineViewInRect(const ui::Rect& rect);
    // The content page's height for a rectangle of that height, on the main screen.
    static double contentHeight(double rectHeight);

    ui::Size elementSizeForTimelineItem(const KRTimelineItem& item);
    // 0 by 0 for an image without a usable full size (either side 0).
    ui::Size thumbSizeForTimelineItem(const KRTimelineItem& item);
    ui::ViewPtr createViewForTimelineItem(const KRTimelineItem& item);
    std::shared_ptr<KRContentImageView> viewForTimelineItem(const KRTimelineItem& item, const ui::Rect& frame,
                                                            const KRChannelInfo* channel);

    std::function<void(const std::shared_ptr<KRTimelineItem>&)> onMetadataSelected;
    std::function<void(const std::string&)> onSponsorTapped;
    std::function<void(long)> onTimelineTapped;

private:
    std::shared_ptr<KRTimelineItem> itemAt(size_t index) const;
    void addInfoButton(KRContentImageView& view, const std::shared_ptr<KRTimelineItem>& item);
    void addSponsorBadge(KRContentImageView& view, const platform::Value& sponsor, double rectHeight);

    std::optional<KRTimelineItemList> timelineItems_;
};
