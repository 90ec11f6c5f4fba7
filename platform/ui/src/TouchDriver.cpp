/*
 * Synthesises touch sequences for a TouchDispatcher and stamps each touch with a time. The time
 * comes from a manual run loop when one is given, or from the driver's own clock otherwise. Each
 * send dispatches the touch and then runs the loop until idle, so timers and animations due by
 * then fire before the next step.
 */
#include "ui/TouchDriver.hpp"

namespace ui {

TouchDriver::TouchDriver(const std::shared_ptr<View>& root, platform::ManualRunLoop* loop)
    : dispatcher_(root)
    , loop_(loop) {}

double TouchDriver::now() const {
    return loop_ ? loop_->monotonic() : clock_;
}

// Zero or negative durations are ignored, so time never runs backwards.
void TouchDriver::elapse(double seconds) {
    if (seconds <= 0) return;
    if (loop_)
        loop_->advance(seconds);
    else
        clock_ += seconds;
}

void TouchDriver::send(TouchPhase phase, Point point) {
    Touch touch;
    touch.phase = phase;
    touch.location = point;
    touch.timestamp = now();
    // up and cancel reuse this last point.
    last_ = point;
    dispatcher_.dispatch(touch);
    if (loop_) loop_->runUntilIdle();
}

void TouchDriver::down(Point point) {
    send(TouchPhase::Began, point);
}
void TouchDriver::move(Point point) {
    send(TouchPhase::Moved, point);
}
void TouchDriver::up() {
    send(TouchPhase::Ended, last_);
}
void TouchDriver::cancel() {
    send(TouchPhase::Cancelled, last_);
}
void TouchDriver::hold(double seconds) {
    elapse(seconds);
}

void TouchDriver::tap(Point point) {
    down(point);
    elapse(0.05);
    up();
}

void TouchDriver::longPress(Point point, double seconds) {
    down(point);
    hold(seconds);
    up();
}

// Steps below 1 become 1. Example: from (0,0) to (100,0) with duration 0.5 and 4 steps moves to x
// = 25, 50, 75 and 100, each 0.125 s apart, and up ends at (100,0).
void TouchDriver::drag(Point from, Point to, double duration, int steps) {
    if (steps < 1) steps = 1;
    down(from);
    for (int i = 1; i <= steps; ++i) {
        elapse(duration / steps);
        double f = static_cast<double>(i) / steps;
        move({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    up();
}

} // namespace ui
