/*
 * Routes one finger's touch sequence first to gesture recognisers along the hit view's superview
 * chain and then to the hit view itself. A Began touch hit-tests the root, collects the enabled
 * recognisers that accept it, resets them and gives each an arbiter that asks allowBegin before it
 * may begin. Each phase then goes to every recogniser still Possible or active. The first one to
 * leave Possible for a recognised state fails the rivals that may not run alongside it, and it may
 * cancel the view's touches. Ended or Cancelled clears the arbiters and the participants, so this
 * state lasts only from Began to the end.
 */
#include "ui/TouchDispatcher.hpp"

#include "ui/Control.hpp"
#include "ui/GestureRecognizer.hpp"

#include <algorithm>

namespace ui {

namespace {

// True when either delegate lets the pair recognise together; each delegate is asked with its own
// recogniser first.
bool simultaneous(GestureRecognizer& a, GestureRecognizer& b) {
    auto da = a.delegate(), db = b.delegate();
    return (da && da->shouldRecognizeSimultaneously(a, b)) || (db && db->shouldRecognizeSimultaneously(b, a));
}

// Began, Changed and Ended count as owning the sequence; any other state does not.
bool holdsSequence(const GestureRecognizer& r) {
    return r.state() == GestureState::Began || r.state() == GestureState::Changed ||
           r.state() == GestureState::Ended;
}

} // namespace

TouchDispatcher::~TouchDispatcher() {
    // Recognisers outlive a sequence that was never finished; they must not ask a dead dispatcher.
    for (auto& r : participants_)
        r->setArbiter({});
}

// Refuses a recogniser that wants to begin while another participant already holds the sequence,
// unless the two may recognise simultaneously.
bool TouchDispatcher::allowBegin(GestureRecognizer& recognizer) {
    for (auto& other : participants_)
        if (other.get() != &recognizer && holdsSequence(*other) && !simultaneous(recognizer, *other))
            return false;
    return true;
}

// Only rivals still Possible are cancelled; ones already recognising are left to the arbiter and
// the delegates.
void TouchDispatcher::failOthers(GestureRecognizer& winner, const Touch& touch) {
    for (auto& other : participants_)
        if (other.get() != &winner && other->state() == GestureState::Possible &&
            !simultaneous(winner, *other))
            other->touchCancelled(touch); // Possible -> Failed
}

void TouchDispatcher::dispatch(Touch touch) {
    if (touch.phase == TouchPhase::Began) {
        if (tracking_) {
            // A new finger-down without the old one lifted: end the old sequence first.
            Touch cancel = touch;
            cancel.phase = TouchPhase::Cancelled;
            // The recursive call runs the Cancelled path below, which clears tracking_ and the
            // participants before the new sequence is set up.
            dispatch(cancel);
        }
        auto root = root_.lock();
        if (!root) return;
        // Layout runs first so that hit-testing sees current frames.
        root->layoutIfNeeded();
        View* hit = root->hitTest(touch.location);
        // These are cleared even when nothing is hit, so a missed touch leaves no stale
        // participants or hit view behind.
        participants_.clear();
        hitView_.reset();
        viewCancelled_ = false;
        if (!hit) return;
        hitView_ = hit->sharedPtr();
        tracking_ = true;
        start_ = touch.location;
        bool onControl = dynamic_cast<Control*>(hit) != nullptr;
        for (View* v = hit; v; v = v->superview()) {
            for (auto& r : v->gestureRecognizers()) {
                if (!r->isEnabled()) continue;
                // On a control, tap recognisers on its superviews are skipped, leaving taps to the
                // control and its own recognisers.
                if (onControl && v != hit && dynamic_cast<TapGestureRecognizer*>(r.get())) continue;
                // The delegate sees a probe that already carries the hit view and start location,
                // as later phases will.
                Touch probe = touch;
                probe.view = hit;
                probe.startLocation = start_;
                auto d = r->delegate();
                if (d && !d->shouldReceiveTouch(*r, probe)) continue;
                r->reset();
                participants_.push_back(r);
            }
        }
        // The arbiter captures this, which is why both the destructor and the end of a sequence
        // clear it.
        for (auto& r : participants_)
            r->setArbiter([this](GestureRecognizer& g) { return allowBegin(g); });
    }
    if (!tracking_) return;
    auto hit = hitView_.lock();
    touch.view = hit.get();
    touch.startLocation = start_;

    // Iterates a copy, so the loop is unaffected if participants_ changes during the callbacks.
    auto participants = participants_;
    for (auto& r : participants) {
        GestureState before = r->state();
        bool live = before == GestureState::Possible || r->isActive();
        if (!live) continue;
        switch (touch.phase) {
        case TouchPhase::Began:
            r->touchBegan(touch);
            break;
        case TouchPhase::Moved:
            r->touchMoved(touch);
            break;
        case TouchPhase::Ended:
            r->touchEnded(touch);
            break;
        case TouchPhase::Cancelled:
            r->touchCancelled(touch);
            break;
        }
        // Only a move out of Possible into a sequence-holding state fails rivals; going from Began
        // to Changed does not.
        if (before == GestureState::Possible && holdsSequence(*r)) {
            failOthers(*r, touch);
            // The hit view is cancelled at most once per sequence. On Began no cancel is sent,
            // because viewCancelled_ already keeps touchesBegan from reaching it below.
            if (r->cancelsTouchesInView() && hit && !viewCancelled_) {
                viewCancelled_ = true;
                if (touch.phase != TouchPhase::Began) {
                    Touch cancel = touch;
                    cancel.phase = TouchPhase::Cancelled;
                    hit->touchesCancelled(cancel);
                }
            }
        }
    }

    if (hit && !viewCancelled_) {
        switch (touch.phase) {
        case TouchPhase::Began:
            hit->touchesBegan(touch);
            break;
        case TouchPhase::Moved:
            hit->touchesMoved(touch);
            break;
        case TouchPhase::Ended:
            hit->touchesEnded(touch);
            break;
        case TouchPhase::Cancelled:
            hit->touchesCancelled(touch);
            break;
        }
    }

    // Arbiters are cleared so that no recogniser calls back into allowBegin after the sequence is
    // over.
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) {
        for (auto& r : participants_)
            r->setArbiter({});
        tracking_ = false;
        // Recognisers keep their final state until the next sequence so that callers can read it.
        participants_.clear();
    }
}

} // namespace ui
