#pragma once
// Frames for what moves on screen: animations' presentation values and scroll views' glides. Each
// frame runs every callback added, with the main run loop's monotonic time. Frames run only while a
// callback is added: with none, no frame and no timer is scheduled.
//
// Where frames come from: a window host's display clock (a Source it installs), else a timer of the
// main run loop at 60 frames a second (the virtual clock in tests). Main thread only.

#include <functional>
#include <map>

namespace ui {

class FrameClock {
public:
    using Callback = std::function<void(double now)>;
    using Id = unsigned long;

    static constexpr double TimerInterval = 1.0 / 60;

    // Makes frames between start() and stop(), calling FrameClock::shared().tick() on each.
    class Source {
    public:
        virtual ~Source() = default;
        virtual void start() = 0;
        virtual void stop() = 0;
    };

    static FrameClock& shared();

    // nullptr: the run loop's timer. A source being destroyed must take itself out first.
    void setSource(Source* source);
    Source* source() const { return source_; }

    // Runs callback every frame from the next one on, until removed (it may remove itself).
    Id add(Callback callback);
    void remove(Id id);
    bool isRunning() const { return running_; }

    // One frame: what the source calls.
    void tick();

private:
    FrameClock() = default;
    void start();
    void stop();

    std::map<Id, Callback> callbacks_;
    Id nextId_ = 1;
    Source* source_ = nullptr;
    bool running_ = false;
    struct TimerSource;
    TimerSource* timer_ = nullptr;
};

} // namespace ui
