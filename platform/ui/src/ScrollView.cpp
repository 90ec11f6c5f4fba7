/*
 * Scrolls content by moving its bounds origin, which is the content offset, clamped between the
 * negative top-left inset and the content size plus bottom-right inset minus the view size. The
 * offset changes through the view's own pan gesture, `setContentOffset`, `scrollBy` and `fling`.
 * Animated scrolls and deceleration run as one `FrameClock` callback with a cubic ease-out;
 * starting any motion or drag cancels the previous one through `stopMotion`. The delegate hears
 * every offset change and the begin and end of dragging, decelerating and scrolling animations.
 */
#include "ui/ScrollView.hpp"

#include "platform/RunLoop.hpp"
#include "ui/Format.hpp"
#include "ui/FrameClock.hpp"
#include "ui/GestureRecognizer.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

// The scroll view's own pan begins only when there is something to scroll in the direction the
// finger first moves, so that a horizontal strip leaves vertical drags to the views around it.
struct ScrollView::PanDelegate : GestureRecognizerDelegate {
    ScrollView* owner = nullptr;
    // When the horizontal and vertical movement are equal, the gesture counts as horizontal. With
    // no owner (after destruction) the gesture never begins.
    bool gestureRecognizerShouldBegin(GestureRecognizer& r) override {
        if (!owner) return false;
        auto& pan = static_cast<PanGestureRecognizer&>(r);
        Point t = pan.translationIn(nullptr);
        bool horizontal = std::fabs(t.x) >= std::fabs(t.y);
        if (horizontal) return owner->canScrollHorizontally();
        return owner->canScrollVertically();
    }
};

ScrollView::ScrollView(const Rect& frame)
    : View(frame)
    , pan_(std::make_shared<PanGestureRecognizer>([](GestureRecognizer& r) {
        // Reaches the scroll view through the recognizer's view, so the handler does nothing
        // unless that view is a ScrollView.
        if (auto* self = dynamic_cast<ScrollView*>(r.view()))
            self->handlePan(static_cast<PanGestureRecognizer&>(r));
    }))
    , panDelegate_(std::make_shared<PanDelegate>()) {
    // The delegate holds a raw back pointer, which the destructor clears because the shared
    // delegate can outlive this view.
    panDelegate_->owner = this;
    pan_->setDelegate(panDelegate_);
    setClipsToBounds(true);
    addGestureRecognizer(pan_);
}

ScrollView::~ScrollView() {
    if (motionFrames_) FrameClock::shared().remove(motionFrames_);
    panDelegate_->owner = nullptr;
}

void ScrollView::setContentSize(Size size) {
    contentSize_ = size;
}

Point ScrollView::minimumContentOffset() const {
    return {-contentInset_.left, -contentInset_.top};
}

// For example, content 1000 high in a 400-high view with no insets allows offsets up to 600.
// Content smaller than the view makes the maximum equal the minimum, so that axis cannot scroll.
Point ScrollView::maximumContentOffset() const {
    Point min = minimumContentOffset();
    return {std::max(min.x, contentSize_.width + contentInset_.right - bounds().width()),
            std::max(min.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

Point ScrollView::clampedOffset(Point offset) const {
    Point min = minimumContentOffset(), max = maximumContentOffset();
    return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

bool ScrollView::canScrollHorizontally() const {
    return maximumContentOffset().x > minimumContentOffset().x;
}
bool ScrollView::canScrollVertically() const {
    return maximumContentOffset().y > minimumContentOffset().y;
}

void ScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

// The strong reference keeps the view alive while the delegate runs, in case the delegate releases
// it.
void ScrollView::setOffsetAndNotify(Point offset) {
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
    contentOffsetDidChange();
    auto keep = weak_from_this().lock();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    // A NaN offset is ignored and leaves any running motion untouched.
    if (std::isnan(offset.x) || std::isnan(offset.y)) return;
    stopMotion();
    if (!animated) {
        setOffsetAndNotify(offset);
        return;
    }
    startMotion(offset, AnimationDuration, false);
}

// Moves just far enough to show the rect. When the rect is larger than the view, the later
// min-edge checks win, so its top-left is shown.
void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Point o = contentOffset();
    Size s = bounds().size;
    if (rect.maxX() > o.x + s.width) o.x = rect.maxX() - s.width;
    if (rect.minX() < o.x) o.x = rect.minX();
    if (rect.maxY() > o.y + s.height) o.y = rect.maxY() - s.height;
    if (rect.minY() < o.y) o.y = rect.minY();
    o = clampedOffset(o);
    if (o != contentOffset()) setContentOffset(o, animated);
}

void ScrollView::stopMotion() {
    if (motionFrames_) FrameClock::shared().remove(motionFrames_);
    motionFrames_ = 0;
    decelerating_ = false;
    animating_ = false;
}

// Takes a weak pointer, so the frame clock never keeps the view alive. At p = 0.5 the eased value
// 1 - 0.5³ = 0.875 covers most of the distance. On the last frame the motion is stopped before the
// final offset is set and the delegate is told it ended.
void ScrollView::startMotion(Point target, double duration, bool deceleration) {
    stopMotion();
    Point from = contentOffset();
    double start = platform::RunLoop::main().monotonic();
    (deceleration ? decelerating_ : animating_) = true;
    std::weak_ptr<View> weak = weak_from_this();
    motionFrames_ = FrameClock::shared().add([weak, from, target, start, duration, deceleration](double now) {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) return;
        double p = std::min(1.0, (now - start) / duration);
        double eased = 1 - std::pow(1 - p, 3);
        Point at{from.x + (target.x - from.x) * eased, from.y + (target.y - from.y) * eased};
        if (p < 1) {
            self->setOffsetAndNotify(at);
            return;
        }
        self->stopMotion();
        self->setOffsetAndNotify(target);
        if (auto d = self->delegate()) {
            if (deceleration)
                d->scrollViewDidEndDecelerating(*self);
            else
                d->scrollViewDidEndScrollingAnimation(*self);
        }
    });
}

// On each scrollable axis the page is the view's extent. The target is the nearest page unless the
// speed passes `PagingFlickSpeed`, in which case it is one page beyond the page where the drag
// began. The last page may be partial: with pages of 320 and a maximum of 800, `lastPage` is
// ceil(2.5) = 3, but 960 is capped to 800.
Point ScrollView::pagedTarget(Point velocity) const {
    auto axis = [](double offset, double start, double v, double page, double max) {
        if (page <= 0) return offset;
        double startPage = std::round(start / page);
        double target = std::round(offset / page);
        if (v > PagingFlickSpeed)
            target = startPage + 1;
        else if (v < -PagingFlickSpeed)
            target = startPage - 1;
        double lastPage = std::ceil(max / page - 1e-9);
        return std::min(std::clamp(target, 0.0, lastPage) * page, max);
    };
    Point o = contentOffset(), max = maximumContentOffset();
    return {
        canScrollHorizontally() ? axis(o.x, dragStartOffset_.x, velocity.x, bounds().width(), max.x) : o.x,
        canScrollVertically() ? axis(o.y, dragStartOffset_.y, velocity.y, bounds().height(), max.y) : o.y};
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
    auto keep = weak_from_this().lock();
    switch (pan.state()) {
    // Falls through, so the first movement is applied in the same event that starts the drag.
    case GestureState::Began: {
        stopMotion();
        dragging_ = true;
        dragStartOffset_ = contentOffset();
        if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
        [[fallthrough]];
    }
    case GestureState::Changed: {
        Point t = pan.translationIn(this);
        // The offset is the drag-start offset minus the finger's total translation, so content
        // follows the finger, on scrollable axes only.
        Point offset = dragStartOffset_;
        if (canScrollHorizontally()) offset.x -= t.x;
        if (canScrollVertically()) offset.y -= t.y;
        offset = clampedOffset(offset);
        if (offset != contentOffset()) setOffsetAndNotify(offset);
        break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
        // A cancelled drag has no velocity, so paging settles on the nearest page and free
        // scrolling stays where it is. Finger velocity is divided by 1000 and negated, because
        // content moves against the finger.
        Point finger = pan.state() == GestureState::Ended ? pan.velocityIn(this) : Point{};
        Point velocity{canScrollHorizontally() ? -finger.x / 1000 : 0,
                       canScrollVertically() ? -finger.y / 1000 : 0};
        Point target = pagingEnabled_ ? pagedTarget(velocity) : decelerationTarget(velocity);
        if (auto d = delegate()) d->scrollViewWillEndDragging(*this, velocity, target);
        // The delegate sees the target before this clamp.
        target = clampedOffset(target);
        dragging_ = false;
        double distance = std::hypot(target.x - contentOffset().x, target.y - contentOffset().y);
        // Moves under half a point are dropped, so no deceleration starts and
        // `scrollViewDidEndDragging` receives false.
        bool decelerate = distance >= 0.5;
        if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
        if (decelerate) {
            if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
            double duration = pagingEnabled_ ? AnimationDuration : decelerationDuration(distance);
            startMotion(target, duration, true);
        }
        break;
    }
    default:
        break;
    }
}

// Projects the offset by velocity times `DecelerationFactor`, then clamps it into the content.
Point ScrollView::decelerationTarget(Point velocity) const {
    return clampedOffset({contentOffset().x + velocity.x * DecelerationFactor,
                          contentOffset().y + velocity.y * DecelerationFactor});
}

// One second per 1000 points, kept between the minimum and maximum durations; for example, 300
// points gives 0.3 s before clamping.
double ScrollView::decelerationDuration(double distance) {
    return std::clamp(distance / 1000, MinimumDecelerationDuration, MaximumDecelerationDuration);
}

// Respects `scrollEnabled_` and ignores deltas on axes that cannot scroll.
void ScrollView::scrollBy(Point delta) {
    if (!scrollEnabled_ || std::isnan(delta.x) || std::isnan(delta.y)) return;
    stopMotion();
    Point offset = clampedOffset({contentOffset().x + (canScrollHorizontally() ? delta.x : 0),
                                  contentOffset().y + (canScrollVertically() ? delta.y : 0)});
    if (offset != contentOffset()) setOffsetAndNotify(offset);
}

void ScrollView::fling(Point velocity) {
    if (!scrollEnabled_ || std::isnan(velocity.x) || std::isnan(velocity.y)) return;
    // Sets the drag start to the current offset, so paging flicks move one page from where the
    // view is now.
    dragStartOffset_ = contentOffset();
    Point perMs{canScrollHorizontally() ? velocity.x / 1000 : 0,
                canScrollVertically() ? velocity.y / 1000 : 0};
    Point target = pagingEnabled_ ? pagedTarget(perMs) : decelerationTarget(perMs);
    double distance = std::hypot(target.x - contentOffset().x, target.y - contentOffset().y);
    if (distance < 0.5) return;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    startMotion(target, pagingEnabled_ ? AnimationDuration : decelerationDuration(distance), true);
}

void ScrollView::describe(std::string& out) const {
    out +=
        " contentSize=(" + formatNumber(contentSize_.width) + "," + formatNumber(contentSize_.height) + ")";
    out += " offset=(" + formatNumber(contentOffset().x) + "," + formatNumber(contentOffset().y) + ")";
}

} // namespace ui
