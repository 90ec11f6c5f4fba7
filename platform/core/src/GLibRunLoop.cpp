#include "TimerState.hpp"
#include "platform/RunLoop.hpp"

#include <cmath>
#include <glib.h>
#include <thread>

namespace platform {

namespace {

struct TimerCall {
    std::shared_ptr<TimerHandle::State> state;
    Task task;
    bool repeating = false;
};

gboolean runPosted(gpointer data) {
    auto* task = static_cast<Task*>(data);
    if (*task) (*task)();
    return G_SOURCE_REMOVE;
}

void deletePosted(gpointer data) {
    delete static_cast<Task*>(data);
}

gboolean runTimer(gpointer data) {
    auto* call = static_cast<TimerCall*>(data);
    if (call->state->cancelled) return G_SOURCE_REMOVE;
    if (!call->repeating) call->state->finished = true;
    // A copy: the task may cancel its own timer, which frees `call`.
    Task task = call->task;
    task();
    return call->repeating && !call->state->cancelled ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void deleteTimer(gpointer data) {
    delete static_cast<TimerCall*>(data);
}

guint toMilliseconds(Seconds seconds) {
    if (!(seconds > 0)) return 0;
    const double ms = std::round(seconds * 1000.0);
    return ms >= double(G_MAXUINT) ? G_MAXUINT : guint(ms);
}

class GLibRunLoop final : public RunLoop {
public:
    explicit GLibRunLoop(GMainContext* context)
        : context_(g_main_context_ref(context ? context : g_main_context_default()))
        , loop_(g_main_loop_new(context_, FALSE))
        , creator_(std::this_thread::get_id()) {}

    ~GLibRunLoop() override {
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    void post(Task task) override {
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(source, runPosted, new Task(std::move(task)), deletePosted);
        g_source_attach(source, context_); // thread-safe; wakes the context
        g_source_unref(source);
    }

    TimerHandle after(Seconds delay, Task task) override { return schedule(delay, std::move(task), false); }

    TimerHandle every(Seconds interval, Task task) override {
        return schedule(interval, std::move(task), true);
    }

    double now() const override { return double(g_get_real_time()) / 1e6; }
    double monotonic() const override { return double(g_get_monotonic_time()) / 1e6; }

    bool isLoopThread() const override {
        if (g_main_context_is_owner(context_)) return true;
        return !running_ && std::this_thread::get_id() == creator_;
    }

    void run() override {
        running_ = true;
        g_main_loop_run(loop_);
        running_ = false;
    }

    void quit() override { g_main_loop_quit(loop_); }

private:
    TimerHandle schedule(Seconds delay, Task task, bool repeating) {
        auto state = std::make_shared<TimerHandle::State>();
        if (!task) {
            state->finished = true;
            return TimerHandle(state);
        }
        guint ms = toMilliseconds(delay);
        if (repeating && ms == 0) ms = 1;
        GSource* source = g_timeout_source_new(ms);
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(source, runTimer, new TimerCall{state, std::move(task), repeating},
                              deleteTimer);
        g_source_attach(source, context_);
        // The handle keeps the source object alive so that cancel() never touches freed memory.
        state->keep =
            std::shared_ptr<void>(source, [](void* s) { g_source_unref(static_cast<GSource*>(s)); });
        state->onCancel = [source] { g_source_destroy(source); };
        return TimerHandle(state);
    }

    GMainContext* context_;
    GMainLoop* loop_;
    std::thread::id creator_;
    std::atomic<bool> running_{false};
};

} // namespace

std::shared_ptr<RunLoop> makeGLibRunLoop(GMainContext* context) {
    return std::make_shared<GLibRunLoop>(context);
}

} // namespace platform
