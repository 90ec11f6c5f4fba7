/*
 * Builds and refreshes the strip's scroll content. updateTimeline clears every subview of the
 * strip, then lays out one reused or newly made tile per entry at a fixed pitch, adds each tile's
 * text lines and badge straight into the strip, re-adds the loading indicator and resizes the
 * content. The offset is measured as a distance from the content's right end before the rebuild
 * and restored after it, with the delegate detached meanwhile. Tile taps scroll the strip and,
 * after a delay, ask the strip's delegate to treat it as a finished scroll.
 */
#include "mainscreen/classic/KRTimelineContainer.hpp"

#include "mainscreen/classic/ClassicMetrics.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "ui/Screen.hpp"

#include <algorithm>

namespace {

// Tiles hold 16 entries before their list grows: a cycle's timeline and a page of past entries.
constexpr size_t InitialTiles = 16;
// Opacity of the black shadow under both text lines of every tile.
constexpr double ShadowOpacity = 0.4;

} // namespace

KRTimelineContainer::KRTimelineContainer(const ui::Rect& frame)
    : ui::View(frame) {}

KRTimelineContainer::~KRTimelineContainer() {
    // Cancelling drops a tap's pending context update; that callback also holds the container only
    // weakly.
    contextTimer_.cancel();
}

// Returns a fresh object on each call when no skin is set, so changes made to it are not kept.
std::shared_ptr<KRChannelStyle> KRTimelineContainer::currentStyle() const {
    if (auto style = KRBackgroundSkinManager::sharedManager().currentStyle()) return style;
    // No skin chosen yet: the light preset.
    auto style = std::make_shared<KRChannelStyle>();
    style->configureDefaultLightStyle();
    return style;
}

std::shared_ptr<KRTimelineItemView>
KRTimelineContainer::createViewForTimelineItem(const KRTimelineItem& item) {
    auto tile =
        ui::make<KRTimelineItemView>(ui::Rect(0, 0, classic::stripTileWidth(), classic::stripTileHeight()));
    tile->configureWithTimelineItem(item);
    // Drawn once as a bitmap at the screen's scale.
    tile->setShouldRasterize(true, ui::Screen::main().scale());
    std::weak_ptr<KRTimelineItemView> weakTile = tile;
    // Both captures are weak: the tile keeps the tap closure, so a strong capture of the tile or
    // the container would keep them alive together.
    std::weak_ptr<View> weakSelf = weak_from_this();
    tile->setOnTap([weakTile, weakSelf] {
        auto self = std::static_pointer_cast<KRTimelineContainer>(weakSelf.lock());
        auto tileView = weakTile.lock();
        auto strip = self ? self->timelineScrollView() : nullptr;
        if (!tileView || !strip) return;
        const ui::Rect f = tileView->frame();
        // Animates the strip so the tile's right edge sits stripTapRightEnd points from the
        // strip's visible left edge.
        strip->setContentOffset({f.x() + f.width() - classic::stripTapRightEnd(), 0}, true);
        // A new tap restarts the timer, so rapid taps lead to one context update, after the last
        // one.
        self->contextTimer_.cancel();
        self->contextTimer_ = platform::RunLoop::main().after(TapContextDelay, [weakSelf] {
            if (auto container = std::static_pointer_cast<KRTimelineContainer>(weakSelf.lock()))
                container->forceContextUpdate();
        });
    });
    return tile;
}

void KRTimelineContainer::addLines(const KRTimelineItem& item, double x, const KRChannelStyle& style,
                                   ui::ScrollView& strip) {
    // An on-air entry uses the playing colour even when it is not marked as playing.
    const ui::Color color =
        item.onAir || item.playing ? style.colorForTimelinePlayingNowItem : style.colorForTimelineItem;
    const bool tablet = ui::isTablet();
    const ui::Rect first = tablet ? ui::Rect(x - 10, 134, 151, 26) : ui::Rect(x - 5, 67, 75, 14);
    const ui::Rect second = tablet ? ui::Rect(x - 10, 154, 152, 26) : ui::Rect(x - 5, 77, 76, 14);
    // Each pair is a line's frame and font element; the font element also chooses which formatted
    // line the label shows.
    const std::pair<ui::Rect, int> lines[] = {{first, 46}, {second, 47}};
    for (const auto& [frame, font] : lines) {
        auto label = ui::make<ui::Label>(frame);
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(UIFontKovra::fontForElement(font));
        label->setText(font == 46 ? item.formattedLine1() : item.formattedLine2());
        label->setTextColor(color);
        // The skin decides how soft the shadow under the text is.
        label->setShadow(ui::Color::black(), {0, 1}, ShadowOpacity, style.timelineShadowRadius);
        // Kept as a bitmap like the tiles: the band's paging leaves the strip at fractions of a
        // pixel, where a shadowed text would be drawn again every frame.
        label->setShouldRasterize(true, ui::Screen::main().scale());
        // Labels go into the strip, not the tile, so updateTimeline's clearing of the strip
        // removes them along with the tiles.
        strip.addSubview(label);
    }
    // On air takes precedence over playing, so at most one badge is added.
    if (item.onAir) {
        auto badge = ui::make<ui::ImageView>(tablet ? ui::Rect(x, -4, 132, 40) : ui::Rect(x, -1, 66, 19));
        badge->setImage(ui::Image::named("direkteBanner2"));
        strip.addSubview(badge);
    } else if (item.playing) {
        auto badge = ui::make<ui::ImageView>(tablet ? ui::Rect(x + 6, 8, 13, 15) : ui::Rect(x + 3, 5, 6, 7));
        badge->setImage(ui::Image::named("smallPlay"));
        strip.addSubview(badge);
    }
}

void KRTimelineContainer::updateTimeline(const KRTimelineItemList& items) {
    auto strip = timelineScrollView();
    if (!strip) return;
    style_ = currentStyle();
    KRTimelineItemList kept;
    for (const auto& item : items)
        if (item && item->fullImage && item->thumbImage) kept.push_back(item);
    const size_t n = kept.size();
    // Distance from the content's right end to the visible left edge, taken before anything
    // changes: width 1000 and offset 600 give 400, so with scrollWidth_ 320 and a new width of
    // 1240 the offset becomes 840 and the same entries stay in view.
    double D = strip->contentSize().width - strip->contentOffset().x;

    // Iterates over a copy, because removing a view changes the subview list.
    for (auto view : std::vector<ui::ViewPtr>(strip->subviews()))
        view->removeFromSuperview();
    // Clipping is off on both, so content at a negative y, such as the on-air badge, is not cut
    // off.
    setClipsToBounds(false);
    strip->setClipsToBounds(false);
    timelineViews_.clear();
    timelineViews_.reserve(std::max(InitialTiles, n));

    double x = classic::stripFirstTileX();
    for (const auto& item : kept) {
        // A tile is reused from the entry when it is a KRTimelineItemView; anything else stored
        // there is replaced with a new tile.
        auto tile = std::dynamic_pointer_cast<KRTimelineItemView>(item->associatedView);
        if (!tile) {
            tile = createViewForTimelineItem(*item);
            item->associatedView = tile;
        }
        const ui::Rect f = tile->frame();
        // Only x changes; a reused tile keeps its y and size.
        tile->setFrame({x, f.y(), f.width(), f.height()});
        strip->addSubview(tile);
        timelineViews_.push_back(tile);
        addLines(*item, x, *style_, *strip);
        x += classic::stripPitch();
    }

    const auto indicatorStyle = static_cast<ui::ActivityIndicatorStyle>(style_->timelineActivityStyle);
    if (!activityIndicator_)
        activityIndicator_ = ui::make<ui::ActivityIndicator>(indicatorStyle);
    else
        activityIndicator_->setStyle(indicatorStyle);
    // Re-added on every update because the clearing above removed it; the same indicator object is
    // kept across updates.
    strip->addSubview(activityIndicator_);
    activityIndicator_->setCenter(ui::isTablet() ? ui::Point{662, 64} : ui::Point{267, 32});

    // Ten entries give ten pitches plus the trailing space; no entries give only the trailing
    // space.
    const double W = n * classic::stripPitch() + classic::stripTrailing();
    // At least one visible width, so the offset never passes W − scrollWidth_.
    D = std::max(D, scrollWidth_);
    auto delegate = strip->delegate();
    // Detached so that any scroll callbacks raised by the size and offset changes below find no
    // delegate.
    strip->setDelegate({});
    strip->setContentSize({W, strip->frame().height()});
    // A distance kept from a wider strip would put the offset before the content's start.
    strip->setContentOffset({std::clamp(W - D, 0.0, std::max(0.0, W - scrollWidth_)), 0});
    strip->setDelegate(delegate);
}

// Empties the strip, indicator included, and leaves content one visible width wide at offset 0, so
// the next updateTimeline measures a distance of exactly scrollWidth_ and opens at the newest end.
void KRTimelineContainer::resetTimeline() {
    auto strip = timelineScrollView();
    if (!strip) return;
    for (auto view : std::vector<ui::ViewPtr>(strip->subviews()))
        view->removeFromSuperview();
    timelineViews_.clear();
    strip->setContentOffset({0, 0});
    strip->setContentSize({scrollWidth_, strip->frame().height()});
}

// Animates to the newest end, floored at 0 when the content is narrower than the view.
void KRTimelineContainer::resetToMostRecentItem() {
    if (auto strip = timelineScrollView())
        strip->setContentOffset({std::max(0.0, strip->contentSize().width - scrollWidth_), 0}, true);
}

void KRTimelineContainer::scrollToPlayingItem() {
    auto strip = timelineScrollView();
    if (!strip) return;
    // Every playing tile sets the offset, so with several the last one wins; nothing moves when
    // none is playing.
    for (const auto& tile : timelineViews_)
        if (tile->isPlaying())
            strip->setContentOffset(
                {tile->frame().x() + tile->frame().width() - classic::stripTapRightEnd(), 0});
    // Clearing highlights leaves playing tiles red, since highlightHeader gives the playing colour
    // precedence.
    for (const auto& tile : timelineViews_)
        tile->highlightHeader(false);
}

void KRTimelineContainer::highlightElementAtPosition(double x) {
    for (const auto& tile : timelineViews_) {
        const ui::Rect f = tile->frame();
        // Both edges are inclusive, so an x exactly where two touching tiles meet lights both.
        tile->highlightHeader(f.x() <= x && x <= f.x() + f.width());
    }
}

void KRTimelineContainer::animateLoading(bool loading) {
    // Before the first updateTimeline there is no indicator, and the call does nothing.
    if (!activityIndicator_) return;
    if (loading)
        activityIndicator_->startAnimating();
    else
        activityIndicator_->stopAnimating();
}

void KRTimelineContainer::forceContextUpdate() {
    auto strip = timelineScrollView();
    if (!strip) return;
    // With KRScrollerSync as the strip's delegate, this reaches the screen as a band scroll end.
    if (auto delegate = strip->delegate()) delegate->scrollViewDidEndDecelerating(*strip);
}
