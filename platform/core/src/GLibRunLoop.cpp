#include "MainLoop.hpp"
#include "TimerQueue.hpp"
#include "platform/RunLoop.hpp"

#include <atomic>
#include <cmath>
#include <glib.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// A task on its way to the loop. GLib hands it over under locks of its own that the thread
// sanitizer cannot see; the flag makes the hand-over visible to it (and costs one atomic).
struct Posted {
    Task task;
    std::atomic<bool> published{false};
};

gboolean runPosted(gpointer data) {
    auto* posted = static_cast<Posted*>(data);
    if (posted->published.load(std::memory_order_acquire) && posted->task) posted->task();
    return G_SOURCE_REMOVE;
}

void deletePosted(gpointer data) {
    delete static_cast<Posted*>(data);
}

Seconds monotonicSeconds() {
    return double(g_get_monotonic_time()) / 1e6;
}

class GLibRunLoop;

// One source wakes the context for the earliest timer; the timers themselves are kept in order by
// a TimerQueue, because GLib runs overdue timeouts in the order they were attached, not by due time.
struct TimerSource {
    GSource source;
    GLibRunLoop* loop;
};

class GLibRunLoop final : public RunLoop {
public:
    explicit GLibRunLoop(GMainContext* context)
        : context_(g_main_context_ref(context ? context : g_main_context_default()))
        , loop_(g_main_loop_new(context_, FALSE))
        , creator_(std::this_thread::get_id())
        , onProcessMainThread_(context == nullptr) {
        static GSourceFuncs funcs = {nullptr, nullptr, dispatchTimers, nullptr, nullptr, nullptr};
        timerSource_ = g_source_new(&funcs, sizeof(TimerSource));
        reinterpret_cast<TimerSource*>(timerSource_)->loop = this;
        g_source_set_priority(timerSource_, G_PRIORITY_DEFAULT);
        g_source_attach(timerSource_, context_);
    }

    ~GLibRunLoop() override {
        g_source_destroy(timerSource_);
        g_source_unref(timerSource_);
        timers_.clear();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    void post(Task task) override {
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        auto* posted = new Posted{std::move(task)};
        posted->published.store(true, std::memory_order_release);
        g_source_set_callback(source, runPosted, posted, deletePosted);
        g_source_attach(source, context_); // thread-safe; wakes the context
        g_source_unref(source);
    }

    TimerHandle after(Seconds delay, Task task) override { return schedule(delay, 0, std::move(task)); }

    TimerHandle every(Seconds interval, Task task) override {
        if (!(interval >= 0.001)) interval = 0.001;
        return schedule(interval, interval, std::move(task));
    }

    double now() const override { return double(g_get_real_time()) / 1e6; }
    double monotonic() const override { return monotonicSeconds(); }

    bool isLoopThread() const override {
        if (g_main_context_is_owner(context_)) return true;
        if (running_) return false;
        // The default loop may be made lazily by whichever thread first asks for it; before it runs,
        // its thread is the process's first thread.
        if (onProcessMainThread_) return ::gettid() == ::getpid();
        return std::this_thread::get_id() == creator_;
    }

    void run() override {
        running_ = true;
        detail::mainThreadMayHaveChanged();
        g_main_loop_run(loop_);
        running_ = false;
        detail::mainThreadMayHaveChanged();
    }

    void quit() override { g_main_loop_quit(loop_); }

private:
    TimerHandle schedule(Seconds delay, Seconds interval, Task task) {
        // Millisecond precision, as the timers of the platform have.
        const Seconds rounded = delay > 0 ? std::round(delay * 1000.0) / 1000.0 : 0;
        TimerHandle handle = timers_.add(monotonicSeconds() + rounded, interval, std::move(task));
        wake();
        return handle;
    }

    void wake() {
        const auto due = timers_.nextDue();
        g_source_set_ready_time(timerSource_, due ? gint64(std::ceil(*due * 1e6)) : -1);
    }

    static gboolean dispatchTimers(GSource* source, GSourceFunc, gpointer) {
        auto* self = reinterpret_cast<TimerSource*>(source)->loop;
        // Only what was due and scheduled when this round began, so that a timer that schedules
        // another for now cannot keep the loop from other work.
        const Seconds now = monotonicSeconds();
        const std::uint64_t sequenceLimit = self->timers_.nextSequence();
        while (auto due = self->timers_.popDue(now, sequenceLimit, now))
            due->task();
        self->wake();
        return G_SOURCE_CONTINUE;
    }

    GMainContext* context_;
    GMainLoop* loop_;
    GSource* timerSource_ = nullptr;
    TimerQueue timers_;
    std::thread::id creator_;
    bool onProcessMainThread_;
    std::atomic<bool> running_{false};
};

} // namespace

std::shared_ptr<RunLoop> makeGLibRunLoop(GMainContext* context) {
    return std::make_shared<GLibRunLoop>(context);
}

} // namespace platform
