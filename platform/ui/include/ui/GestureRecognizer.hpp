#pragma once
// Gesture recognisers: state machines fed with the touches of one finger by the TouchDispatcher.
// Discrete recognisers (tap, swipe) go Possible -> Ended or Failed; continuous ones (pan, long
// press) go Possible -> Began -> Changed... -> Ended or Cancelled. Actions run on every transition
// to Began, Changed, Ended and Cancelled, synchronously, with the new state already set.

#include "ui/Geometry.hpp"
#include "ui/Touch.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;
class GestureRecognizer;

// Values as the platform numbers them (ended is 3).
enum class GestureState { Possible = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4, Failed = 5 };

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer() = default;
    virtual std::string className() const = 0;

    void addAction(Action action);
    GestureState state() const { return state_; }
    View* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled); // disabling an active gesture cancels it
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }

    // Where the finger is (or was last) in a view's coordinates (nullptr: root coordinates).
    Point locationIn(const View* view) const;
    bool isActive() const { return state_ == GestureState::Began || state_ == GestureState::Changed; }

    // The dispatcher's side.
    void attach(View* view) { view_ = view; }
    void reset();
    virtual void touchBegan(const Touch& touch);
    virtual void touchMoved(const Touch& touch);
    virtual void touchEnded(const Touch& touch);
    virtual void touchCancelled(const Touch& touch);
    // Asked before leaving Possible for Began or Ended; the dispatcher lets only one gesture (and
    // those that may recognise with it) win a touch sequence.
    void setArbiter(std::function<bool(GestureRecognizer&)> arbiter) { arbiter_ = std::move(arbiter); }

protected:
    // Moves to a new state and runs the actions. Leaving Possible needs the delegate's and the
    // arbiter's consent; without it the recogniser fails instead.
    void setState(GestureState state);
    virtual void resetGesture() {}
    Point location_;      // root coordinates
    Point startLocation_; // root coordinates

private:
    std::vector<Action> actions_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::function<bool(GestureRecognizer&)> arbiter_;
    View* view_ = nullptr;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
};

// One tap: the finger goes down and up without moving further than AllowableMovement.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double AllowableMovement = 10;
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "TapGestureRecognizer"; }
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
};

// A drag: begins once the finger has moved MinimumDistance from where it went down.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double MinimumDistance = 10;
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "PanGestureRecognizer"; }
    // Movement since the finger went down (or since setTranslation), in a view's coordinates.
    Point translationIn(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second in a view's coordinates, over the latest movement.
    Point velocityIn(const View* view) const;
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;

protected:
    void resetGesture() override;

private:
    Point translationBase_; // root-coordinate location that reads as translation zero
    Point velocity_;        // root coordinates
    Point lastLocation_;
    double lastTime_ = 0;
};

enum SwipeDirection : unsigned { SwipeRight = 1, SwipeLeft = 2, SwipeUp = 4, SwipeDown = 8 };

// A quick stroke in one of the allowed directions; recognised (Ended) while the finger moves.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double MinimumDistance = 50;
    static constexpr double MaximumDuration = 0.5;
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "SwipeGestureRecognizer"; }
    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;

private:
    unsigned direction_ = SwipeRight;
    double startTime_ = 0;
};

// The finger rests for minimumPressDuration (on the main run loop's clock) within
// AllowableMovement; then Began, Changed while it moves, Ended when it lifts.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double AllowableMovement = 10;
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;
    std::string className() const override { return "LongPressGestureRecognizer"; }
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;

protected:
    void resetGesture() override;

private:
    struct Pending;
    double minimumPressDuration_ = 0.5;
    std::shared_ptr<Pending> pending_;
};

} // namespace ui
