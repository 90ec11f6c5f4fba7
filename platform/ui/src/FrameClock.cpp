/*
 * Runs per-frame callbacks on the main thread from one shared clock. add starts the clock and
 * removing the last callback stops it. Ticks come from an installed Source or, by default, a
 * lazily made repeating main-run-loop timer. tick calls each callback registered when it begins,
 * all with the same monotonic timestamp.
 */
#include "ui/FrameClock.hpp"

#include "platform/RunLoop.hpp"
#include "platform/ThreadCheck.hpp"

#include <vector>

namespace ui {

struct FrameClock::TimerSource : Source {
    platform::TimerHandle timer;
    void start() override {
        timer = platform::RunLoop::main().every(TimerInterval, [] { FrameClock::shared().tick(); });
    }
    void stop() override { timer.cancel(); }
};

FrameClock& FrameClock::shared() {
    // Never destroyed: views destroyed at exit take their callbacks out.
    static FrameClock* clock = new FrameClock;
    return *clock;
}

void FrameClock::setSource(Source* source) {
    platform::assertMainThread();
    if (source == source_) return;
    // While running, the old source is stopped before the new one starts, so frames keep coming
    // and the old one no longer fires.
    const bool running = running_;
    if (running) stop();
    source_ = source;
    if (running) start();
}

FrameClock::Id FrameClock::add(Callback callback) {
    platform::assertMainThread();
    Id id = nextId_++;
    callbacks_.emplace(id, std::move(callback));
    // A timer of a run loop since replaced (a test's) no longer fires.
    if (!running_ || (!source_ && timer_ && !timer_->timer.active())) start();
    return id;
}

void FrameClock::remove(Id id) {
    platform::assertMainThread();
    // Only an erase that succeeds and empties the map stops the clock; an unknown id changes
    // nothing.
    if (callbacks_.erase(id) && callbacks_.empty() && running_) stop();
}

void FrameClock::start() {
    platform::assertMainThread();
    running_ = true;
    if (source_) {
        source_->start();
        return;
    }
    if (!timer_) timer_ = new TimerSource;
    timer_->start();
}

void FrameClock::stop() {
    platform::assertMainThread();
    running_ = false;
    if (source_)
        source_->stop();
    else if (timer_)
        timer_->stop();
}

void FrameClock::tick() {
    platform::assertMainThread();
    const double now = platform::RunLoop::main().monotonic();
    // Ids are copied first. Callbacks added during a tick wait for the next tick, and ones removed
    // during it are skipped by the find below.
    std::vector<Id> ids;
    ids.reserve(callbacks_.size());
    for (const auto& entry : callbacks_)
        ids.push_back(entry.first);
    for (Id id : ids) {
        auto found = callbacks_.find(id);
        if (found == callbacks_.end()) continue;
        // A copy: the callback may remove itself.
        Callback callback = found->second;
        callback(now);
    }
}

} // namespace ui
