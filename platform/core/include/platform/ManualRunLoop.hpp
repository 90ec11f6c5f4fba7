#pragma once
// Deterministic loop for tests: time moves only when the test advances it.

#include "platform/RunLoop.hpp"

#include <chrono>

namespace platform {

class ManualRunLoop : public RunLoop {
public:
    // The thread that creates the loop is its loop thread. Virtual wall time starts at startEpoch.
    explicit ManualRunLoop(double startEpoch = 1'700'000'000.0);
    ~ManualRunLoop() override;

    void post(Task task) override;
    TimerHandle after(Seconds delay, Task task) override;
    TimerHandle every(Seconds interval, Task task) override;
    double now() const override;
    double monotonic() const override;
    bool isLoopThread() const override;
    void run() override { runUntilIdle(); }
    void quit() override {}

    // Runs posted tasks and timers due now, until nothing more is due. Returns how many ran.
    size_t runUntilIdle();
    // Moves the virtual clock forward, running every timer at its due moment in order.
    void advance(Seconds seconds);
    // Sets the virtual wall clock (the monotonic clock does not jump).
    void setNow(double epoch);
    // For tests with real threads (network, audio): runs tasks as they are posted until pred() holds
    // or the real-time limit passes. Timers fire only when the virtual clock is advanced.
    bool runUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit);
    size_t pendingTimers() const;
    // Drops queued tasks and timers and every later post, releasing what they hold; a thread
    // waiting in runSync() returns. ScopedManualRunLoop does this when it ends.
    void shutdown();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Installs a fresh ManualRunLoop as the main loop for the lifetime of the object.
class ScopedManualRunLoop {
public:
    ScopedManualRunLoop();
    ~ScopedManualRunLoop();
    ManualRunLoop& operator*() { return *loop_; }
    ManualRunLoop* operator->() { return loop_.get(); }

private:
    std::shared_ptr<ManualRunLoop> loop_;
    std::shared_ptr<RunLoop> previous_;
};

} // namespace platform
