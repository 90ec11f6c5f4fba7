#pragma once
// The main thread's loop. Everything that owns model objects or views runs on it; other threads
// hand work to it with post(). Two implementations: GLibRunLoop (production) and ManualRunLoop (tests,
// virtual clock).

#include <functional>
#include <memory>

struct _GMainContext; // GLib's GMainContext

namespace platform {

using Seconds = double;
using Task = std::function<void()>;

// Cancels a scheduled timer. Copies share one timer; a default handle cancels nothing.
// cancel() must be called on the loop thread; it is idempotent.
class TimerHandle {
public:
    struct State;
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<State> state)
        : state_(std::move(state)) {}
    void cancel();
    bool active() const;

private:
    std::shared_ptr<State> state_;
};

class RunLoop {
public:
    virtual ~RunLoop() = default;

    // The loop installed as the main loop (a GLibRunLoop unless a test installed another).
    static RunLoop& main();
    static void setMain(std::shared_ptr<RunLoop> loop);

    // Any thread. Tasks posted from one thread run in the order they were posted.
    virtual void post(Task task) = 0;
    // Loop thread only. A timer due at the same moment as another runs after the one scheduled first.
    virtual TimerHandle after(Seconds delay, Task task) = 0;
    virtual TimerHandle every(Seconds interval, Task task) = 0;

    // Wall clock, seconds since the Unix epoch (virtual in tests).
    virtual double now() const = 0;
    // Monotonic seconds from an arbitrary origin (virtual in tests).
    virtual double monotonic() const = 0;

    virtual bool isLoopThread() const = 0;

    // Runs task on the loop and waits for it; runs inline when already on the loop thread.
    void runSync(const Task& task);

    // Runs until quit() (GLib) or, for the manual loop, drains what is due.
    virtual void run() = 0;
    virtual void quit() = 0;
};

// Shorthands for the main loop; they keep the loop alive while they use it, so a test that swaps
// the main loop never leaves another thread posting to a destroyed one.
void post(Task task);
void runOnMainSync(const Task& task);
bool isMainThread();

// Production loop on a GLib main context (the default context when none is given). Its loop thread
// is the thread that runs it once run() has been called; before that, the process's first thread
// for the default context, else the thread that created it.
std::shared_ptr<RunLoop> makeGLibRunLoop(::_GMainContext* context = nullptr);

} // namespace platform
