#pragma once
// What a listener sees of a window's frames: the moments the X server changed the screen, watched
// through the damage extension on the root window from a connection and a thread of their own.
// The server reports damage per drawing request, and a frame reaches it as several requests (a
// tile, a patch, the copy to the window) in one burst: damage that comes within BurstGap of the
// last is the same update. Under a virtual server the screen is its memory, so an update is seen
// the moment the server has drawn it.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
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

    // False when the display (DISPLAY) has no damage extension or does not open. With a window, only
    // what is drawn into it counts (not the pointer's picture, which the server draws on the root).
    bool start(unsigned long window = 0) {
        display_ = XOpenDisplay(nullptr);
        if (!display_) return false;
        int error = 0;
        if (!XDamageQueryExtension(display_, &event_, &error)) {
            XCloseDisplay(display_);
            display_ = nullptr;
            return false;
        }
        damage_ = XDamageCreate(display_, window ? Window(window) : DefaultRootWindow(display_),
                                XDamageReportNonEmpty);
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

    // An update's start: when this process saw it, CLOCK_MONOTONIC microseconds (GLib's monotonic
    // time), and the X server's own time stamp on it, milliseconds of the server's clock.
    struct Update {
        long long at = 0;
        unsigned long serverTime = 0;
        long pixels = 0; // of the rectangle around all the update changed
    };

    // Each update so far.
    std::vector<Update> updates() const {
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
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            const unsigned long serverTime = damage.timestamp;
            // Armed again for the next change.
            XDamageSubtract(display_, damage_, None, None);
            XFlush(display_);
            {
                std::lock_guard lock(mutex_);
                if (at - last > BurstGapMicroseconds || updates_.empty()) {
                    updates_.push_back({at, serverTime});
                    box_ = damage.area;
                } else {
                    const int right = std::max(box_.x + box_.width, damage.area.x + damage.area.width);
                    const int bottom = std::max(box_.y + box_.height, damage.area.y + damage.area.height);
                    box_.x = std::min(box_.x, damage.area.x);
                    box_.y = std::min(box_.y, damage.area.y);
                    box_.width = static_cast<unsigned short>(right - box_.x);
                    box_.height = static_cast<unsigned short>(bottom - box_.y);
                }
                updates_.back().pixels = long(box_.width) * box_.height;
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
    std::vector<Update> updates_;
    XRectangle box_{}; // around the last update's changes so far
};

} // namespace bench
