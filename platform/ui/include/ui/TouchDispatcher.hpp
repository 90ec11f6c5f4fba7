#pragma once
// Delivers the touches of one finger to the view tree: the view hit when the finger goes down and
// the gesture recognisers of it and its ancestors. The first recogniser to begin (or to recognise a
// discrete gesture) wins the sequence; the others fail unless a delegate lets them recognise
// simultaneously. A winner that cancels touches in its view sends the hit view touchesCancelled and
// nothing more of the sequence. Tap recognisers above a control leave its taps to the control.
// Main thread only.

#include "ui/Touch.hpp"
#include "ui/View.hpp"

#include <memory>
#include <vector>

namespace ui {

class GestureRecognizer;

class TouchDispatcher {
public:
    explicit TouchDispatcher(std::weak_ptr<View> root)
        : root_(std::move(root)) {}
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // touch.location and timestamp are read; view and startLocation are filled in.
    void dispatch(Touch touch);
    bool isTracking() const { return tracking_; }
    View* trackedView() const { return hitView_.lock().get(); }

private:
    bool allowBegin(GestureRecognizer& recognizer);
    void failOthers(GestureRecognizer& winner, const Touch& touch);

    std::weak_ptr<View> root_;
    std::weak_ptr<View> hitView_;
    std::vector<std::shared_ptr<GestureRecognizer>> participants_;
    Point start_;
    bool tracking_ = false;
    bool viewCancelled_ = false;
};

} // namespace ui
