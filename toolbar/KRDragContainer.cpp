/*
 * Moves a strip between a closed rest just below the content panel and an open rest at the panel's
 * top, by pan, tap and the calls forceToolbarToTop and closeDragArea. During a pan, each Changed
 * step sets the frame to initialFramePosition_ plus the vertical translation, clamped, and the
 * release either snaps back or glides to the other rest. A glide's completion calls
 * setDragModeDown or setDragModeUp, which recompute height, margin, grip and rest frame and tell
 * the toolbar. Each move takes a new number from beginMove, and a completion whose number is no
 * longer current does nothing. updateFollowFrame keeps the follow view's top level with the
 * strip's top margin.
 */
#include "toolbar/KRDragContainer.hpp"

#include "platform/Log.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "toolbar/KRFollowView.hpp"
#include "toolbar/KRToolbarView.hpp"
#include "toolbar/RecognizeTogether.hpp"
#include "ui/Animation.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/Image.hpp"
#include "ui/Screen.hpp"

#include <algorithm>

namespace {

// The closed strip's band behind its grip, across the whole strip on any width.
const ui::Color kGripBand = ui::Color::rgba8(0x22, 0x22, 0x22, 0x99);

// Every finger that goes down on the strip or on the open toolbar's panel is the listener at work,
// whatever it touches there (a list row, a segment, a button): the ads keep away for a while after
// it. It never recognises anything, so it takes nothing from the gestures and controls under it.
class ListenerTouch : public ui::GestureRecognizer {
public:
    std::string className() const override { return "ListenerTouch"; }
    void touchBegan(const ui::Touch& touch) override {
        GestureRecognizer::touchBegan(touch);
        // Reported on each touch-down before failing, so every touch on the strip or panel counts
        // even when another recogniser takes it.
        KRAdManager::actionCompleted();
        setState(ui::GestureState::Failed);
    }
};

} // namespace

// Gestures are installed here rather than in the constructor because installGestures needs
// sharedPtr() to make its weak pointer; the bottom grip needs the frame the constructor sets.
std::shared_ptr<KRDragContainer> KRDragContainer::initWithHeight(double height, const ui::ViewPtr& holder,
                                                                 const ui::ViewPtr& contentPanel) {
    auto container = ui::make<KRDragContainer>(height, holder, contentPanel);
    contentPanel->addSubview(container->followView_);
    holder->addSubview(container);
    container->addBottomHandle();
    container->installGestures();
    return container;
}

// Starts closed: with a phone height of 132 the strip is 16.5 high, lies at the panel's maxY and
// is as wide as the holder.
KRDragContainer::KRDragContainer(double height, const ui::ViewPtr& holder, const ui::ViewPtr& contentPanel)
    : View()
    , dragHeightOrig_(height)
    , dragHeight_(height * ClosedShare)
    , parentViewFrame_(holder->frame())
    , contentViewFrame_(contentPanel->frame())
    , contentView_(contentPanel) {
    const ui::Rect& c = contentViewFrame_;
    setFrame({0, c.maxY(), holder->bounds().width(), dragHeight_});
    // The follow view begins at y equal to the panel's height, just past the panel's bottom in the
    // panel's own coordinates, as updateFollowFrame also places it when closed.
    followView_ = ui::make<KRFollowView>(ui::Rect(0, c.height(), c.width(), c.height()));
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    // initialFramePosition_ is the rest that drags are measured from and that a snap-back returns
    // to.
    initialFramePosition_ = frame();
    setUserInteractionEnabled(true);
}

void KRDragContainer::installGestures() {
    gestureDelegate_ = std::make_shared<RecognizeTogether>();
    // The recognisers hold only a weak pointer, so they never keep the container alive.
    std::weak_ptr<KRDragContainer> weak = std::static_pointer_cast<KRDragContainer>(sharedPtr());
    auto pan = std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& r) {
        if (auto self = weak.lock()) self->dragContainerMoved(r);
    });
    pan->setDelegate(gestureDelegate_);
    pan->setCancelsTouchesInView(true);
    addGestureRecognizer(pan);
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
        auto self = weak.lock();
        // The tap acts only once it has ended, with its location in the container's coordinates.
        if (self && r.state() == ui::GestureState::Ended) self->dragContainerTapped(r.locationIn(self.get()));
    });
    tap->setDelegate(gestureDelegate_);
    addGestureRecognizer(tap);
    addGestureRecognizer(std::make_shared<ListenerTouch>());
    // The follow view gets its own instance, so touches on the open panel count as well.
    followView_->addGestureRecognizer(std::make_shared<ListenerTouch>());
}

double KRDragContainer::threshold() const {
    return ui::isTablet() ? TabletThreshold : Threshold;
}

// Each move bumps generation_; completions compare with it by equality only, so the number only
// has to differ from the earlier ones.
unsigned KRDragContainer::beginMove(Move move) {
    move_ = move;
    return ++generation_;
}

void KRDragContainer::dragContainerMoved(ui::GestureRecognizer& recognizer) {
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan) return;
    switch (pan->state()) {
    case ui::GestureState::Began:
        // The finger takes the strip from wherever a glide had it.
        beginMove(Move::Drag);
        // A finger on the strip also stops any automatic switching the toolbar had started.
        if (auto toolbar = toolbarView_.lock()) toolbar->cancelAutoSwitch();
        break;
    case ui::GestureState::Changed:
        dragContainerDidDrag(*pan);
        break;
    case ui::GestureState::Ended:
        dragContainerDidEndDrag(*pan);
        break;
    default:
        // A cancelled or failed drag goes back to the rest of the mode the toolbar was last told:
        // left where the finger was, or where a glide it took over was heading, the strip would
        // stand in one mode and answer as the other (an open toolbar at the bottom whose grip
        // does nothing).
        if (move_ == Move::Drag) animateBackToInitialPosition();
        break;
    }
}

// The open strip only follows downward drags and the closed strip only upward ones; a drag the
// other way leaves the frame at its rest.
void KRDragContainer::dragContainerDidDrag(ui::PanGestureRecognizer& pan) {
    auto content = contentView_.lock();
    const ui::Point t = pan.translationIn(content.get());
    const ui::Rect& c = contentViewFrame_;
    ui::Rect f = initialFramePosition_;
    if (dragMode_ && t.y > 0) {
        double gripHeight = dragTopiv_ ? dragTopiv_->frame().height() : 0;
        // Open: the strip may move down until its grip is GripOverlap points past the panel's
        // bottom; with maxY 500, margin 13.2 and a 20-high grip the lowest y is 472.8.
        f.origin.y = std::min(f.y() + t.y, c.maxY() - dragMargin_ - gripHeight + GripOverlap);
    } else if (!dragMode_ && t.y < 0) {
        double gripHeight = dragBottomiv_ ? dragBottomiv_->frame().height() : 0;
        // Closed: the margin is 0, so with the panel's top at 64 and a 20-high grip the strip
        // stops at y 78.
        f.origin.y = std::max(f.y() + t.y, c.y() - dragMargin_ + gripHeight - GripOverlap);
    }
    setFrame(f);
    updateFollowFrame();
}

// A release shorter than the threshold snaps back; a longer one glides to the other rest, taking d
// / speed seconds but never more than d / panel height, and 0 when the finger was moving the other
// way.
void KRDragContainer::dragContainerDidEndDrag(ui::PanGestureRecognizer& pan) {
    auto content = contentView_.lock();
    const ui::Point t = pan.translationIn(content.get());
    const ui::Point v = pan.velocityIn(content.get());
    const ui::Rect& c = contentViewFrame_;
    const double limit = threshold();
    const double y = frame().y();
    if (dragMode_) {
        if (t.y < limit) {
            animateBackToInitialPosition();
            return;
        }
        double target = c.maxY() - dragMargin_;
        double d = target - y;
        // For example d 300, downward speed 1500 and panel height 400 give min(0.2, 0.75) = 0.2 s.
        double duration = v.y > 0 ? std::min(d / v.y, d / c.height()) : 0;
        glide(Move::Close, target, duration);
        return;
    }
    // -t.y is the upward distance travelled while closed.
    if (-t.y < limit) {
        platform::logf("Distance down %f < threshold %f", -t.y, limit);
        animateBackToInitialPosition();
        return;
    }
    double target = c.y() - dragMargin_;
    double d = y - target;
    double duration = v.y < 0 ? std::min(d / -v.y, d / c.height()) : 0;
    platform::logf("Animation to top at %f", duration);
    glide(Move::Open, target, duration);
}

// The frame and the follow view animate together; the mode switch waits for the completion, and
// only if no later move has started in between.
void KRDragContainer::glide(Move move, double targetY, double duration) {
    const unsigned generation = beginMove(move);
    std::weak_ptr<KRDragContainer> weak = std::static_pointer_cast<KRDragContainer>(sharedPtr());
    ui::Rect target = frame();
    target.origin.y = targetY;
    const bool opening = move == Move::Open;
    ui::animate(
        duration,
        [&] {
            setFrame(target);
            if (opening) {
                if (dragBottomiv_) dragBottomiv_->setAlpha(0);
                updateFollowFrame();
            } else {
                if (dragTopiv_) dragTopiv_->setAlpha(0);
                ui::Rect f = followView_->frame();
                // Closing collapses the follow view to zero height at the panel's bottom while the
                // top grip fades out.
                followView_->setFrame({f.x(), contentViewFrame_.height(), f.width(), 0});
            }
        },
        [weak, generation, opening](bool) {
            auto self = weak.lock();
            // A stale completion returns here, leaving the mode to whichever move is current.
            if (!self || generation != self->generation_) return;
            self->move_ = Move::None;
            if (opening)
                self->setDragModeDown();
            else
                self->setDragModeUp();
        });
}

// Returns to the current mode's rest without changing the mode; its completion only clears move_
// when no later move has replaced it.
void KRDragContainer::animateBackToInitialPosition() {
    const unsigned generation = beginMove(Move::GlideBack);
    std::weak_ptr<KRDragContainer> weak = std::static_pointer_cast<KRDragContainer>(sharedPtr());
    ui::animate(
        SnapDuration,
        [&] {
            setFrame(initialFramePosition_);
            updateFollowFrame();
        },
        [weak, generation](bool) {
            auto self = weak.lock();
            if (self && generation == self->generation_) self->move_ = Move::None;
        });
}

void KRDragContainer::forceToolbarToTop(std::function<void()> done) {
    // Ignored during a snap-back, so a forced open cannot start a move over a glide back.
    if (preventForceToolbar()) return;
    if (auto toolbar = toolbarView_.lock()) toolbar->cancelAutoSwitch();
    const unsigned generation = beginMove(Move::Open);
    std::weak_ptr<KRDragContainer> weak = std::static_pointer_cast<KRDragContainer>(sharedPtr());
    ui::Rect target = frame();
    // Same target as a dragged opening: the panel's top less the current margin.
    target.origin.y = contentViewFrame_.y() - dragMargin_;
    ui::animate(
        SnapDuration,
        [&] {
            setFrame(target);
            if (dragBottomiv_) dragBottomiv_->setAlpha(0);
            updateFollowFrame();
        },
        [weak, generation, done = std::move(done)](bool) {
            auto self = weak.lock();
            if (!self || generation != self->generation_) return;
            self->move_ = Move::None;
            self->setDragModeDown();
            if (done) done();
        });
}

void KRDragContainer::closeDragArea() {
    // Closing always glides over SnapDuration, whatever the distance.
    glide(Move::Close, contentViewFrame_.maxY() - dragMargin_, SnapDuration);
}

// For a phone H of 132: height 66, margin 13.2, and the rest at the panel's top less 13.2, so the
// grip sits at the panel's top edge.
void KRDragContainer::setDragModeDown() {
    platform::log("setDragModeDown");
    dragMode_ = true;
    dragHeight_ = dragHeightOrig_ * OpenShare;
    dragMargin_ = dragHeight_ * MarginShare;
    const ui::Rect& c = contentViewFrame_;
    setFrame({0, c.y() - dragMargin_, c.width(), dragHeight_});
    initialFramePosition_ = frame();
    if (dragBottomiv_) {
        dragBottomiv_->removeFromSuperview();
        dragBottomiv_.reset();
    }
    addTopHandle();
    // The new grip starts invisible and fades in over FadeDuration.
    dragTopiv_->setAlpha(0);
    setUserInteractionEnabled(true);
    auto grip = dragTopiv_;
    ui::animate(FadeDuration, [&] { grip->setAlpha(1); });
    if (auto toolbar = toolbarView_.lock()) toolbar->loadExtendedContent();
}

// The closed rest: height 16.5 for a phone H of 132, no margin, and y at the panel's bottom.
void KRDragContainer::setDragModeUp() {
    dragMode_ = false;
    dragHeight_ = dragHeightOrig_ * ClosedShare;
    dragMargin_ = 0;
    const ui::Rect& c = contentViewFrame_;
    setFrame({0, c.maxY(), c.width(), dragHeight_});
    initialFramePosition_ = frame();
    if (dragTopiv_) {
        dragTopiv_->removeFromSuperview();
        dragTopiv_.reset();
    }
    addBottomHandle();
    setUserInteractionEnabled(true);
    dragBottomiv_->setAlpha(0);
    auto grip = dragBottomiv_;
    ui::animate(FadeDuration, [&] { grip->setAlpha(1); });
    // The panel's scroll position goes back to the top, so reopening starts at the toolbar.
    followView_->setContentOffset({0, 0});
    if (auto toolbar = toolbarView_.lock()) toolbar->closeContent();
}

// Builds a full-width image view with the named image centred in it; a missing image gives a view
// of zero height.
std::shared_ptr<ui::ImageView> KRDragContainer::makeGrip(const char* name, double y, bool band) {
    auto image = ui::Image::named(name);
    double height = image ? image->size().height : 0;
    // The grip is drawn at the strip's centre, so that it stands where its tap range is on any width.
    auto grip = ui::make<ui::ImageView>(ui::Rect(0, y, bounds().width(), height));
    grip->setImage(image);
    grip->setContentMode(ui::ContentMode::Center);
    if (band) grip->setBackgroundColor(kGripBand);
    addSubview(grip);
    return grip;
}

void KRDragContainer::addTopHandle() {
    // Placed margin points below the strip's top, so when open it lines up with the panel's top
    // edge.
    if (!dragTopiv_) dragTopiv_ = makeGrip("dragBarTop", dragMargin_, false);
}

void KRDragContainer::addBottomHandle() {
    if (dragBottomiv_) return;
    // Just above the strip: its bottom edge at the strip's top margin.
    auto image = ui::Image::named("dragBarBottom");
    double height = image ? image->size().height : 0;
    // With a margin of 0 when closed and a 20-high image, the grip spans y −20 to 0, just above
    // the strip's bounds.
    dragBottomiv_ = makeGrip("dragBarBottom", dragMargin_ - height, true);
}

// Re-applying the current mode rebuilds the size, rest frame and grip from the new panel frame;
// this also refades the grip and tells the toolbar the mode again.
void KRDragContainer::updateContentViewHeight(const ui::View& view) {
    contentViewFrame_ = view.frame();
    ui::Rect f = followView_->frame();
    followView_->setFrame({f.origin, contentViewFrame_.size});
    if (dragMode_)
        setDragModeDown();
    else
        setDragModeUp();
    updateFollowFrame();
}

void KRDragContainer::dragContainerTapped(ui::Point p) {
    const double scale = ui::isTablet() ? 2 : 1;
    const double centre = bounds().width() / 2;
    // On a 320-wide phone the centre is 160, so x from 137 to 176 hits the grip; a 768-wide tablet
    // doubles the reach to 338 to 416.
    if (p.x >= centre - GripHitLeft * scale && p.x <= centre + GripHitRight * scale) {
        // Taps in the grip range never reach the toolbar; they open only a closed strip and only
        // above MaxGripY.
        if (p.y < MaxGripY && !dragMode_) forceToolbarToTop({});
        return;
    }
    if (auto toolbar = toolbarView_.lock()) toolbar->forwardTapFromDragContainer(p);
}

// At the open rest the follow view's top is 0 and it fills the panel; at the closed rest its top
// is the panel's height and its height is 0.
void KRDragContainer::updateFollowFrame() {
    const ui::Rect& c = contentViewFrame_;
    const double top = frame().y() + dragMargin_ - c.y();
    ui::Rect f = followView_->frame();
    followView_->setFrame({f.x(), top, f.width(), c.height() - top});
}
