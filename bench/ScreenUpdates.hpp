#pragma once
// What a listener sees of a window's frames: the moments the X server changed the screen, watched
// through the damage extension on the root window from a connection and a thread of their own.
// The server reports damage per drawing request, and a frame reaches it as several requests (a
// tile, a patch, the copy to the window) in one burst: damage that comes within BurstGap of the
// last is the same update. Under a virtual server the screen is its memory, so an update is seen
// the moment the server has drawn it.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <atomic>
#include <mutex>
#include <poll.h>
#include <thread>
#include <time.h>
#include <vector>

namespace bench {

class ScreenUpdates {
public:
    // Bursts closer than this are one update: well under a frame at 60 a second, well over the
    // spread of one frame's requests.
    static constexpr long long BurstGapMicroseconds = 4000;

    ScreenUpdates() = default;
    ~ScreenUpdates() { stop(); }
    ScreenUpdates(const ScreenUpdates&) = delete;
    ScreenUpdates& operator=(const ScreenUpdates&) = delete;

    // False when the display (DISPLAY) has no damage extension or does not open.
    bool start() {
        display_ = XOpenDisplay(nullptr);
        if (!display_) return false;
        int error = 0;
        if (!XDamageQueryExtension(display_, &event_, &error)) {
            XCloseDisplay(display_);
            display_ = nullptr;
            return false;
        }
        damage_ = XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportNonEmpty);
        XSync(display_, False);
        running_ = true;
        thread_ = std::thread([this] { watch(); });
        return true;
    }

    void stop() {
        if (!display_) return;
        running_ = false;
        if (thread_.joinable()) thread_.join();
        XDamageDestroy(display_, damage_);
        XCloseDisplay(display_);
        display_ = nullptr;
    }

    // The start of each update so far, CLOCK_MONOTONIC microseconds (GLib's monotonic time).
    std::vector<long long> updates() const {
        std::lock_guard lock(mutex_);
        return updates_;
    }

    static long long now() {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
    }

private:
    void watch() {
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        long long last = 0;
        while (running_) {
            if (!XPending(display_)) {
                poll(&fd, 1, 50);
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != event_ + XDamageNotify) continue;
            const long long at = now();
            // Armed again for the next change.
            XDamageSubtract(display_, damage_, None, None);
            XFlush(display_);
            if (at - last > BurstGapMicroseconds) {
                std::lock_guard lock(mutex_);
                updates_.push_back(at);
            }
            last = at;
        }
    }

    Display* display_ = nullptr;
    Damage damage_ = 0;
    int event_ = 0;
    std::atomic<bool> running_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<long long> updates_;
};

} // namespace bench
