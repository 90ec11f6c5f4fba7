/*
 * Serves the drawer's timeline as a data source. configureWithTimelineItems stores the list, and
 * calls by index build each entry's large page, thumbnail tile, now-playing accessory and sizes,
 * and map entries to keys and back. Taps on info buttons, sponsor badges and thumbnails reach the
 * owner through onMetadataSelected, onSponsorTapped and onTimelineTapped, which are captured
 * weakly so views never keep the model alive. The model must be held by a shared_ptr: otherwise
 * weak_from_this is empty and those taps do nothing. Calls by index accept an out-of-range index
 * or a missing list, answering with an empty view, a default size, nullopt or -1.
 */
#include "mainscreen/drawer/KRChannelTimelineModel.hpp"

#include "mainscreen/drawer/KRAppMetrics.hpp"
#include "mainscreen/drawer/KRNowPlayingView.hpp"
#include "mainscreen/drawer/KRSponsorView.hpp"
#include "mainscreen/drawer/KRTimelimeItemContainerView.hpp"
#include "mainscreen/drawer/KRVaraibleTimelineItemView.hpp"
#include "mainscreen/timeline/KRContentImageView.hpp"
#include "platform/Log.hpp"
#include "radio/catalogue/KRChannelInfo.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "radio/images/UIImageViewCached.hpp"
#include "radio/ui/UIButtonWithBlock.hpp"
#include "ui/Screen.hpp"

#include <cmath>

namespace {

double tabletFactor() {
    return ui::isTablet() ? 2 : 1;
}

} // namespace

bool KRChannelTimelineModel::isShortPhone() {
    // This is an exact comparison: only a screen height of exactly ShortPhoneHeight counts as
    // short.
    return ui::Screen::main().bounds().height() == ShortPhoneHeight;
}

void KRChannelTimelineModel::configureWithTimelineItems(KRTimelineItemList items) {
    // The list is replaced as a whole. Before the first call, the model has no list and reports
    // zero elements.
    timelineItems_ = std::move(items);
    platform::logf("---> Updated timeline with %d items", int(timelineItems_->size()));
}

long KRChannelTimelineModel::numberOfTimelineElements() {
    return timelineItems_ ? long(timelineItems_->size()) : 0;
}

std::shared_ptr<KRTimelineItem> KRChannelTimelineModel::itemAt(size_t index) const {
    if (!timelineItems_ || index >= timelineItems_->size()) return nullptr;
    return (*timelineItems_)[index];
}

double KRChannelTimelineModel::contentHeight(double rectHeight) {
    // A tablet page is the rectangle's height less TabletContentMargin; a phone page is capped at
    // MaxPhoneContentHeight. A short phone then takes off ShortPhoneReduction as well.
    double height =
        ui::isTablet() ? rectHeight - TabletContentMargin : std::min(rectHeight, MaxPhoneContentHeight);
    if (isShortPhone()) height -= ShortPhoneReduction;
    // A rectangle too small for the margins gives an empty page, never a negative one.
    return std::max(height, 0.0);
}

std::shared_ptr<KRContentImageView>
KRChannelTimelineModel::viewForTimelineItem(const KRTimelineItem& item, const ui::Rect& frame,
                                            const KRChannelInfo* channel) {
    auto view = ui::make<KRContentImageView>(frame);
    auto context = std::make_shared<KRInfoPanelContext>();
    context->configureFromTimelineItem(item);
    view->setContext(context);
    view->configureWithTimelineItem(item, channel);
    return view;
}

ui::ViewPtr KRChannelTimelineModel::viewForTimelineMainContent(size_t index, const ui::Rect& rect) {
    auto item = itemAt(index);
    // An invalid index gets a blank view of the same page size, so the layout does not shift.
    if (!item) return ui::make<ui::View>(ui::Rect(0, 0, rect.width(), contentHeight(rect.height())));
    auto view = viewForTimelineItem(*item, {0, 0, rect.width(), contentHeight(rect.height())}, nullptr);
    if (!item->metadataUrl.empty()) addInfoButton(*view, item);
    if (const auto found = item->contentDictionary.find("sponsor");
        found != item->contentDictionary.end() && !found->second.isNull())
        addSponsorBadge(*view, found->second, rect.height());
    // The sponsor badge is placed from the full rectangle height, which can lie below the shorter
    // page. Turning clipping off keeps the badge and the info button visible.
    view->setClipsToBounds(false);
    return view;
}

void KRChannelTimelineModel::addInfoButton(KRContentImageView& view,
                                           const std::shared_ptr<KRTimelineItem>& item) {
    std::weak_ptr<KRChannelTimelineModel> weak = weak_from_this();
    // The same selection runs from the info button, from the page's onTap, and through the page's
    // own tap recogniser. That recogniser holds the page weakly.
    auto select = [weak, item] {
        auto self = weak.lock();
        if (self && self->onMetadataSelected) self->onMetadataSelected(item);
    };
    double factor = tabletFactor();
    auto button = ui::make<UIButtonWithBlock>(ui::Rect(InfoButtonX * factor,
                                                       ui::isTablet() ? TabletInfoButtonY : InfoButtonY,
                                                       InfoButtonSide * factor, InfoButtonSide * factor));
    button->setImage(ui::Image::named("infoButtonBlack"));
    button->setActionBlock(select);
    view.addSubview(button);
    view.onTap = select;
    std::weak_ptr<KRContentImageView> page = std::static_pointer_cast<KRContentImageView>(view.sharedPtr());
    view.addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([page](ui::GestureRecognizer& r) {
        if (auto target = page.lock()) target->tapped(r);
    }));
}

void KRChannelTimelineModel::addSponsorBadge(KRContentImageView& view, const platform::Value& sponsor,
                                             double rectHeight) {
    auto badge = ui::make<KRSponsorView>();
    badge->initFromDictionary(sponsor);
    double height = badge->bounds().height();
    bool tightBottom = ui::isTablet() || isShortPhone();
    // On tablets and short phones the badge sits flush with the rectangle's bottom; elsewhere it
    // sits SponsorBottomGap higher. The inset is doubled on tablets.
    double y = tightBottom ? rectHeight - height : rectHeight - height - SponsorBottomGap;
    badge->setFrame({SponsorInset * tabletFactor(), y, badge->bounds().width(), height});
    std::weak_ptr<KRChannelTimelineModel> weak = weak_from_this();
    std::weak_ptr<KRSponsorView> weakBadge = badge;
    // The sponsor URL is read from the badge at tap time, and only while both the model and the
    // badge still exist.
    badge->sponsorTapped = [weak, weakBadge] {
        auto self = weak.lock();
        auto tapped = weakBadge.lock();
        if (self && tapped && self->onSponsorTapped) self->onSponsorTapped(tapped->sponsorUrl());
    };
    view.addSubview(badge);
}

ui::ViewPtr KRChannelTimelineModel::viewForTimelineThumbContent(size_t index) {
    auto item = itemAt(index);
    if (!item) return ui::make<KRTimelimeItemContainerView>();
    auto thumb = std::static_pointer_cast<KRVaraibleTimelineItemView>(createViewForTimelineItem(*item));
    std::weak_ptr<KRChannelTimelineModel> weak = weak_from_this();
    // The tap reports the index the tile was built for. After the list is replaced, that index
    // refers to whatever entry now sits there.
    thumb->onTap = [weak, index] {
        auto self = weak.lock();
        if (self && self->onTimelineTapped) self->onTimelineTapped(long(index));
    };
    auto container = ui::make<KRTimelimeItemContainerView>(ui::Rect({0, 0}, thumb->bounds().size));
    container->addSubview(thumb);
    container->KR_highlightView(0);
    return container;
}

// The second argument is ignored. An invalid index still yields a now-playing view, left unfilled.
ui::ViewPtr KRChannelTimelineModel::viewForTimelineAccessory(size_t index, unsigned) {
    ui::Size size = ui::isTablet() ? TabletAccessorySize : AccessorySize;
    auto view = ui::make<KRNowPlayingView>(ui::Rect({0, 0}, size));
    if (auto item = itemAt(index)) view->updateWithTimelineItem(*item);
    return view;
}

ui::Size KRChannelTimelineModel::thumbSizeForIndex(size_t index) {
    if (auto item = itemAt(index)) return elementSizeForTimelineItem(*item);
    double factor = tabletFactor();
    // A missing item gets DefaultThumbSize, doubled on tablets.
    return {DefaultThumbSize.width * factor, DefaultThumbSize.height * factor};
}

ui::Size KRChannelTimelineModel::elementSizeForTimelineItem(const KRTimelineItem& item) {
    ui::Size size = thumbSizeForTimelineItem(item);
    // ThumbCellPadding widens the cell only; the height stays the thumbnail's.
    return {size.width + ThumbCellPadding * tabletFactor(), size.height};
}

ui::Size KRChannelTimelineModel::thumbSizeForTimelineItem(const KRTimelineItem& item) {
    KRImageSize full = item.image ? item.image->fullSizeSize : KRImageSize{};
    // A zero height would make the width infinite: such an image has no usable size either.
    if (full.width <= 0 || full.height <= 0) {
        platform::log("Error. Unidenified size");
        return {0, 0};
    }
    // The width follows the picture's aspect ratio at a fixed height. For example, a 600 by 400
    // picture on a phone, at height 77, gives floor(115.5) = 115; on a tablet, at height 154, it
    // gives 231.
    double h = KRAppMetrics::sizeOfTimelineImageSize().height * tabletFactor();
    return {std::floor(full.width * h / full.height), h};
}

ui::ViewPtr KRChannelTimelineModel::createViewForTimelineItem(const KRTimelineItem& item) {
    ui::Size thumb = thumbSizeForTimelineItem(item);
    auto view =
        ui::make<KRVaraibleTimelineItemView>(ui::Rect(0, 0, thumb.width, ThumbViewHeight * tabletFactor()));
    view->configureWithTimelineItem(item, thumb);
    // A bitmap of its own, like the classic strip's tiles: a scroll only moves it, and the growth
    // near the strip's edge resamples it instead of drawing picture, shadow and texts again.
    view->setShouldRasterize(true, ui::Screen::main().scale());
    return view;
}

std::optional<std::string> KRChannelTimelineModel::keyForIndex(size_t index) {
    auto item = itemAt(index);
    if (!item) return std::nullopt;
    return item->key();
}

long KRChannelTimelineModel::indexForKey(const std::string& key) {
    if (!timelineItems_) return -1;
    // This is a linear scan that returns the first match and skips null entries. It answers -1
    // when the key is absent or there is no list.
    for (size_t i = 0; i < timelineItems_->size(); ++i)
        if ((*timelineItems_)[i] && (*timelineItems_)[i]->key() == key) return long(i);
    return -1;
}

std::shared_ptr<KRContentImageView> KRChannelTimelineModel::finalTimelineViewInRect(const ui::Rect& rect) {
    // The page is built from the last entry; an empty or missing list gives null.
    if (!timelineItems_ || timelineItems_->empty()) return nullptr;
    auto view = viewForTimelineItem(*timelineItems_->back(),
                                    {0, 0, rect.width(), contentHeight(rect.height())}, nullptr);
    // Never on screen: its picture is for the desktop's media controls.
    if (view->imageView()) UIImageViewCached::loadNow(*view->imageView());
    return view;
}
