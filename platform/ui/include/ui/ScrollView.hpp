#pragma once
// A view whose bounds origin (contentOffset) moves over a larger content. Dragging runs through its
// own pan recogniser; every change of the offset, programmatic ones included, tells the delegate
// scrollViewDidScroll synchronously. Drag positions and the targets of released drags stay within
// the content (no rubber band); programmatic offsets are taken as given. Deceleration and animated
// offsets step on the frames of the FrameClock (the window's display, or 60 a second of the main
// run loop's clock) and end with
// scrollViewDidEndDecelerating / scrollViewDidEndScrollingAnimation.

#include "platform/RunLoop.hpp"
#include "ui/View.hpp"

#include <memory>

namespace ui {

class ScrollView;
class PanGestureRecognizer;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // velocity in points per millisecond (the platform's unit: paging rules compare it with 1), in
    // the direction the offset moves; the target may be changed.
    virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/, Point& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*decelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

class ScrollView : public View {
public:
    // How far a released drag carries per point-per-millisecond of speed (a decay of 0.998 a frame).
    static constexpr double DecelerationFactor = 499;
    static constexpr double AnimationDuration = 0.3;
    static constexpr double MinimumDecelerationDuration = 0.25;
    static constexpr double MaximumDecelerationDuration = 1.0;
    // Speed (points per millisecond) above which a paging drag moves on a page in its direction.
    static constexpr double PagingFlickSpeed = 0.3;

    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;
    std::string className() const override { return "ScrollView"; }

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset, bool animated = false);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset) { contentInset_ = inset; }
    // The range a drag may reach.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    Point clampedOffset(Point offset) const;
    void scrollRectToVisible(const Rect& rect, bool animated);

    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalIndicator_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalIndicator_ = shows; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    bool isScrollAnimating() const { return animating_; }
    PanGestureRecognizer& panGestureRecognizer() { return *pan_; }

    // A wheel or touchpad: moves the offset by delta within the content at once (stopping any
    // motion), telling the delegate as a drag would.
    void scrollBy(Point delta);
    // A touchpad lifted while moving: carries on with a released drag's deceleration. velocity in
    // points per second, in the direction the offset moves.
    void fling(Point velocity);

    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    void describe(std::string& out) const override;

private:
    struct PanDelegate;
    void handlePan(PanGestureRecognizer& pan);
    void setOffsetAndNotify(Point offset);

protected:
    // The offset has just changed, before the delegate hears of it (subclasses place content).
    virtual void contentOffsetDidChange() {}

private:
    Point pagedTarget(Point velocity) const;
    // Where a released motion of velocity (points per millisecond) comes to rest, and how long it takes.
    Point decelerationTarget(Point velocity) const;
    static double decelerationDuration(double distance);
    void startMotion(Point target, double duration, bool deceleration);
    void stopMotion();

    Size contentSize_;
    EdgeInsets contentInset_;
    bool pagingEnabled_ = false;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    bool scrollsToTop_ = true;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool animating_ = false;
    Point dragStartOffset_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PanDelegate> panDelegate_;
    unsigned long motionFrames_ = 0; // the glide's FrameClock callback
};

} // namespace ui
