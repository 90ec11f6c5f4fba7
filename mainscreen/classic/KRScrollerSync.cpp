/*
 * Keeps the band and the strip at matching distances from their newest (right) ends, converting
 * through the ratio of the two pitches, and lights the strip tile under a fixed point after each
 * move. Each direction clears the other direction's follow flag around its own setContentOffset,
 * so the echoed scroll callback returns at once instead of moving the first view back. Released
 * drags are snapped here, since band paging is turned off. Scroll callbacks reach the screen's own
 * delegate, which must already be set on the band when addBandImageScroller takes its place.
 */
#include "mainscreen/classic/KRScrollerSync.hpp"

#include "mainscreen/classic/ClassicMetrics.hpp"
#include "radio/app/KRAnalytics.hpp"

#include <algorithm>
#include <cmath>

namespace {

// The strip snaps so that a tile's left edge stands `margin` from the strip's left edge, less the
// lead that shows a little of the tile before it.
double stripMargin() {
    return classic::pick(30, 60);
}
double stripLead() {
    return classic::pick(20, 40);
}

} // namespace

double KRScrollerSync::stripHighlightInset() {
    return classic::pick(73, 146);
}

double KRScrollerSync::bandHighlightOffset() {
    return classic::pick(258, 688);
}

void KRScrollerSync::addTimelineContainer(const std::shared_ptr<KRTimelineContainer>& container) {
    timelineContainer_ = container;
    auto scroller = container->timelineScrollView();
    timelineScroller_ = scroller;
    // Both follow flags start false and are set here, so syncing in both directions begins only
    // once the strip is registered.
    if (scroller) scroller->setDelegate(weak_from_this());
    timelineFollowEnabled_ = true;
    bandImageFollowEnabled_ = true;
}

void KRScrollerSync::addBandImageScroller(const std::shared_ptr<ui::ScrollView>& band) {
    bandImageScroller_ = band;
    // The band's previous delegate is kept weakly, so scroll and deceleration events can still be
    // passed on to it after this object takes over.
    bandImageDelegate_ = band->delegate();
    band->setDelegate(weak_from_this());
    // Paging is off because scrollViewWillEndDragging snaps the band's target itself.
    band->setPagingEnabled(false);
}

void KRScrollerSync::scrollViewDidScroll(ui::ScrollView& view) {
    auto stripView = strip();
    auto bandView = band();
    if (!stripView || !bandView) return;
    auto container = timelineContainer_.lock();
    const double bandRatio = classic::bandPitch() / classic::stripPitch();
    if (&view == stripView.get()) {
        if (!bandImageFollowEnabled_) return;
        const double Ws = stripView->contentSize().width, Os = stripView->contentOffset().x;
        const double Fs = stripView->frame().width();
        // Distance from the strip's right content end to its visible right edge: width 1000,
        // offset 600 and frame 300 give 100, and the band is then placed 100 × bandRatio from its
        // own right end.
        const double Ds = Ws - (Os + Fs);
        // Without clearing this flag, the band's own scroll callback would move the strip in turn
        // and the two views would keep pushing each other.
        timelineFollowEnabled_ = false;
        bandView->setContentOffset(
            {bandView->contentSize().width - (Ds * bandRatio + bandView->frame().width()), 0});
        timelineFollowEnabled_ = true;
        if (container) container->highlightElementAtPosition(Os + Fs - stripHighlightInset());
    } else if (&view == bandView.get()) {
        if (!timelineFollowEnabled_) return;
        const double Wb = bandView->contentSize().width, Ob = bandView->contentOffset().x;
        const double Fb = bandView->frame().width();
        const double Db = Wb - (Ob + Fb);
        bandImageFollowEnabled_ = false;
        const double Os = stripView->contentSize().width - (Db / bandRatio + stripView->frame().width());
        stripView->setContentOffset({Os, 0});
        bandImageFollowEnabled_ = true;
        if (container) container->highlightElementAtPosition(Os + bandHighlightOffset());
    } else {
        return;
    }
    // The echoed call returned early above, so the screen sees one call per move, carrying
    // whichever view actually moved.
    if (auto screen = bandImageDelegate_.lock()) screen->scrollViewDidScroll(view);
}

void KRScrollerSync::scrollViewWillBeginDragging(ui::ScrollView& view) {
    if (&view == strip().get())
        KRAnalytics::eventWithName("scrollTimeline");
    else if (&view == band().get())
        KRAnalytics::eventWithName("scrollMainImage");
}

// Rounds to the nearest band page, with an exact half rounding down, then clamps to [0, maximum]:
// with pitch 320, a target of 500 gives k 1 and remainder 180 > 160, so 640. A negative maximum,
// from content narrower than the frame, clamps to 0.
double KRScrollerSync::snapBandTarget(double t, double maximum) {
    const double p = classic::bandPitch();
    const double k = std::trunc(t / p);
    const double r = std::trunc(t - p * k);
    const double snapped = r > p / 2 ? p * (k + 1) : p * k;
    return std::clamp(snapped, 0.0, std::max(0.0, maximum));
}

// Shifts the target by lead minus margin, rounds to the nearest pitch and maps back, so results
// are margin + k·pitch − lead with k at least 1; only the upper end is clamped. With the phone
// values 30 and 20 and a pitch of 80, a target of 100 gives u 90, k 1 and offset 90.
double KRScrollerSync::snapStripTarget(double t, double maximum) {
    const double q = classic::stripPitch(), a = stripMargin(), b = stripLead();
    const double u = t + b - a;
    double k = std::trunc(u / q);
    const double r = std::trunc(u - q * k);
    if (r > q / 2) k += 1;
    k = std::max(k, 1.0);
    return std::min(a + q * k - b, std::max(0.0, maximum));
}

void KRScrollerSync::scrollViewWillEndDragging(ui::ScrollView& view, ui::Point, ui::Point& target) {
    // Negative when the content is narrower than the frame; both snap rules floor it at 0.
    const double maximum = view.contentSize().width - view.frame().width();
    if (&view == band().get())
        target.x = snapBandTarget(target.x, maximum);
    else if (&view == strip().get())
        target.x = snapStripTarget(target.x, maximum);
}

// Whichever view stopped, the screen is handed the band view.
void KRScrollerSync::scrollViewDidEndDecelerating(ui::ScrollView&) {
    auto bandView = band();
    auto screen = bandImageDelegate_.lock();
    if (bandView && screen) screen->scrollViewDidEndDecelerating(*bandView);
}
