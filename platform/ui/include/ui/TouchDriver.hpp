#pragma once
// Plays touches into a view tree for tests and scripted demos. With a ManualRunLoop the virtual
// clock moves between the steps of a drag or a hold, so that timers (long press, scroll
// deceleration) fire as they would; timestamps then come from that clock.

#include "platform/ManualRunLoop.hpp"
#include "ui/TouchDispatcher.hpp"

namespace ui {

class TouchDriver {
public:
    explicit TouchDriver(const std::shared_ptr<View>& root, platform::ManualRunLoop* loop = nullptr);

    void down(Point point);
    void move(Point point);
    void up();
    void cancel();
    // Keeps the finger still for a while.
    void hold(double seconds);

    void tap(Point point);
    void longPress(Point point, double seconds = 0.6);
    // Down at from, `steps` evenly timed moves to `to` over `duration`, up at `to`.
    void drag(Point from, Point to, double duration = 0.3, int steps = 10);

    TouchDispatcher& dispatcher() { return dispatcher_; }

private:
    void send(TouchPhase phase, Point point);
    void elapse(double seconds);
    double now() const;

    TouchDispatcher dispatcher_;
    platform::ManualRunLoop* loop_;
    double clock_ = 1000;
    Point last_;
};

} // namespace ui
