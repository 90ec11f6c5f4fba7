/*
 * Turns raw touches into gesture states for tap, pan, swipe and long-press recognisers. The base
 * class records touch locations in root coordinates. Each subclass's touch handlers decide when to
 * move from Possible to Began, Changed, Ended, Failed or Cancelled, always through setState.
 * setState vets the first step out of Possible with the delegate and the arbiter, then runs the
 * actions. Views ask for locations, translations and velocities converted into their own
 * coordinates.
 */
#include "ui/GestureRecognizer.hpp"

#include "platform/RunLoop.hpp"
#include "ui/View.hpp"

#include <cmath>

namespace ui {

namespace {
double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A root-coordinate vector in a view's coordinates (scale transforms of the ancestors undone).
Point vectorIn(const View* view, Point vector) {
    if (!view) return vector;
    // Converting both ends and subtracting cancels the offset and leaves only the scale: under an
    // ancestor scaled by 2, a root vector (10,0) becomes (5,0).
    Point a = view->convertPointFrom({0, 0}, nullptr), b = view->convertPointFrom(vector, nullptr);
    return b - a;
}
} // namespace

GestureRecognizer::GestureRecognizer(Action action) {
    // Null actions are dropped, so setState can call every stored action without a check.
    if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::addAction(Action action) {
    if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Cancels only when isActive reports a gesture in progress; a Possible one is left alone.
    if (!enabled && isActive()) setState(GestureState::Cancelled);
}

Point GestureRecognizer::locationIn(const View* target) const {
    return target ? target->convertPointFrom(location_, nullptr) : location_;
}

void GestureRecognizer::reset() {
    state_ = GestureState::Possible;
    resetGesture();
}

void GestureRecognizer::setState(GestureState state) {
    // Only the first step out of Possible is vetted. A delegate that refuses or an arbiter
    // returning false turns it into Failed, so a tap ending straight from Possible is checked just
    // like a pan beginning.
    if (state_ == GestureState::Possible && (state == GestureState::Began || state == GestureState::Ended)) {
        auto d = delegate();
        bool allowed = (!d || d->gestureRecognizerShouldBegin(*this)) && (!arbiter_ || arbiter_(*this));
        if (!allowed) state = GestureState::Failed;
    }
    state_ = state;
    // Possible and Failed run no actions; Began, Changed, Ended and Cancelled do.
    if (state == GestureState::Possible || state == GestureState::Failed) return;
    auto keep = weak_from_this().lock(); // an action may remove the recogniser from its view
    // Actions are copied so one that calls addAction cannot disturb this loop.
    auto actions = actions_;
    for (auto& action : actions)
        action(*this);
}

void GestureRecognizer::touchBegan(const Touch& touch) {
    location_ = touch.location;
    startLocation_ = touch.location;
}

void GestureRecognizer::touchMoved(const Touch& touch) {
    location_ = touch.location;
}

void GestureRecognizer::touchEnded(const Touch& touch) {
    location_ = touch.location;
}

void GestureRecognizer::touchCancelled(const Touch& touch) {
    location_ = touch.location;
    // A gesture already under way is cancelled, while one that never started fails, so actions see
    // Cancelled only for a begun gesture.
    if (isActive())
        setState(GestureState::Cancelled);
    else if (state() == GestureState::Possible)
        setState(GestureState::Failed);
}

void TapGestureRecognizer::touchMoved(const Touch& touch) {
    GestureRecognizer::touchMoved(touch);
    // A tap fails once the finger drifts more than AllowableMovement from where it went down.
    if (state() == GestureState::Possible && distance(touch.location, startLocation_) > AllowableMovement)
        setState(GestureState::Failed);
}

void TapGestureRecognizer::touchEnded(const Touch& touch) {
    GestureRecognizer::touchEnded(touch);
    // A tap has no Began: lifting while still Possible ends it directly.
    if (state() == GestureState::Possible) setState(GestureState::Ended);
}

Point PanGestureRecognizer::translationIn(const View* target) const {
    // translationBase_ is the start point after touchBegan, or wherever setTranslation moved it.
    return vectorIn(target, location_ - translationBase_);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* target) {
    // The view-space vector is turned into a root-space one, and the base is shifted so that
    // translationIn now reports exactly the given value. Setting (0,0) makes the current location
    // the new base.
    Point inRoot =
        target ? target->convertPointTo(translation, nullptr) - target->convertPointTo({0, 0}, nullptr)
               : translation;
    translationBase_ = location_ - inRoot;
}

Point PanGestureRecognizer::velocityIn(const View* target) const {
    return vectorIn(target, velocity_);
}

void PanGestureRecognizer::resetGesture() {
    velocity_ = {};
    lastTime_ = 0;
}

void PanGestureRecognizer::touchBegan(const Touch& touch) {
    GestureRecognizer::touchBegan(touch);
    translationBase_ = touch.location;
    lastLocation_ = touch.location;
    lastTime_ = touch.timestamp;
    velocity_ = {};
}

void PanGestureRecognizer::touchMoved(const Touch& touch) {
    GestureRecognizer::touchMoved(touch);
    double dt = touch.timestamp - lastTime_;
    // Velocity comes from the last two samples only. A sample with no elapsed time keeps the
    // previous velocity instead of dividing by zero.
    if (dt > 0)
        velocity_ = {(touch.location.x - lastLocation_.x) / dt, (touch.location.y - lastLocation_.y) / dt};
    lastLocation_ = touch.location;
    lastTime_ = touch.timestamp;
    if (state() == GestureState::Possible) {
        // Begins once the finger is MinimumDistance from the start; every later move reports
        // Changed.
        if (distance(touch.location, startLocation_) >= MinimumDistance) setState(GestureState::Began);
    } else if (isActive()) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchEnded(const Touch& touch) {
    // A finger that rested before lifting has no speed left.
    if (touch.timestamp - lastTime_ > 0.1) velocity_ = {};
    GestureRecognizer::touchEnded(touch);
    // A pan that never reached MinimumDistance fails on lift.
    if (isActive())
        setState(GestureState::Ended);
    else if (state() == GestureState::Possible)
        setState(GestureState::Failed);
}

void SwipeGestureRecognizer::touchBegan(const Touch& touch) {
    GestureRecognizer::touchBegan(touch);
    startTime_ = touch.timestamp;
}

void SwipeGestureRecognizer::touchMoved(const Touch& touch) {
    GestureRecognizer::touchMoved(touch);
    if (state() != GestureState::Possible) return;
    // The direction must be decided within MaximumDuration of touch-down, so a slow drag fails.
    if (touch.timestamp - startTime_ > MaximumDuration) {
        setState(GestureState::Failed);
        return;
    }
    double dx = touch.location.x - startLocation_.x, dy = touch.location.y - startLocation_.y;
    // The larger axis decides, and a tie counts as horizontal. For example, dx = -40 and dy = 10
    // is leftward, and it is decided once 40 reaches MinimumDistance.
    bool horizontal = std::fabs(dx) >= std::fabs(dy);
    double along = horizontal ? std::fabs(dx) : std::fabs(dy);
    if (along < MinimumDistance) return;
    unsigned direction = horizontal ? (dx > 0 ? SwipeRight : SwipeLeft) : (dy > 0 ? SwipeDown : SwipeUp);
    // The gesture goes straight to Ended if the direction is among the bits in direction_, and
    // fails otherwise.
    setState(direction_ & direction ? GestureState::Ended : GestureState::Failed);
}

void SwipeGestureRecognizer::touchEnded(const Touch& touch) {
    GestureRecognizer::touchEnded(touch);
    // Lifting before moving MinimumDistance fails the swipe.
    if (state() == GestureState::Possible) setState(GestureState::Failed);
}

struct LongPressGestureRecognizer::Pending {
    platform::TimerHandle timer;
};

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
    // Cancelling keeps the timer from firing for a recogniser that is gone.
    if (pending_) pending_->timer.cancel();
}

void LongPressGestureRecognizer::resetGesture() {
    if (pending_) pending_->timer.cancel();
    pending_.reset();
}

void LongPressGestureRecognizer::touchBegan(const Touch& touch) {
    GestureRecognizer::touchBegan(touch);
    resetGesture();
    pending_ = std::make_shared<Pending>();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    // The timer holds only a weak reference, so it does not keep the recogniser alive. It begins
    // the gesture only if the state is still Possible, and it drops pending_ once it has fired.
    pending_->timer = platform::RunLoop::main().after(minimumPressDuration_, [weak] {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        if (!self || self->state() != GestureState::Possible) return;
        self->pending_.reset();
        self->setState(GestureState::Began);
    });
}

void LongPressGestureRecognizer::touchMoved(const Touch& touch) {
    GestureRecognizer::touchMoved(touch);
    // Moving too far before the timer fires cancels the timer and fails the gesture; once begun,
    // each move reports Changed.
    if (state() == GestureState::Possible && distance(touch.location, startLocation_) > AllowableMovement) {
        resetGesture();
        setState(GestureState::Failed);
    } else if (isActive()) {
        setState(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchEnded(const Touch& touch) {
    GestureRecognizer::touchEnded(touch);
    // The timer is cancelled before deciding, so a lift before minimumPressDuration_ fails rather
    // than beginning later.
    resetGesture();
    if (isActive())
        setState(GestureState::Ended);
    else if (state() == GestureState::Possible)
        setState(GestureState::Failed);
}

void LongPressGestureRecognizer::touchCancelled(const Touch& touch) {
    // The timer is cancelled first, so it cannot begin a gesture after the base class cancels or
    // fails it.
    resetGesture();
    GestureRecognizer::touchCancelled(touch);
}

} // namespace ui
