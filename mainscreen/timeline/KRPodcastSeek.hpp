#pragma once
// What both podcast bars share: the on-demand player's clock, polled once a second, and the rules
// of seeking by dragging a handle. While the finger is down a bar seeks at most once per tick, to
// the latest pending time, and the ticks do not move the handle (the finger does); releasing seeks
// to the last time shown. A length of zero or below counts as unknown. Main thread only.

#include "platform/RunLoop.hpp"
#include "ui/GestureRecognizer.hpp"

#include <functional>
#include <string>

struct KRPodcastClock {
    std::function<double()> elapsed;  // seconds; NaN when nothing is loaded
    std::function<double()> duration; // seconds; NaN while unknown
    std::function<void(double)> seek;
    // The shared on-demand player.
    static KRPodcastClock offlinePlayer();
};

class KRPodcastSeek {
public:
    static constexpr platform::Seconds TickInterval = 1.0;
    static constexpr double NoPendingSeek = -1;

    explicit KRPodcastSeek(KRPodcastClock clock);
    ~KRPodcastSeek();
    KRPodcastSeek(const KRPodcastSeek&) = delete;
    KRPodcastSeek& operator=(const KRPodcastSeek&) = delete;

    // Runs tick every TickInterval on the main loop until stop() (or destruction).
    void start(std::function<void()> tick);
    void stop();
    bool running() const { return running_; }

    // The start of a tick: seeks a pending drag time. False when the tick must leave the handle
    // alone (a finger is on it).
    bool beginTick();
    double elapsed() const;
    // NaN for an unknown or empty length.
    double duration() const;

    void dragBegan();
    void dragEnded();
    // A pan's state: began and ended are handled here; true for a move the bar must follow.
    bool dragStateChanged(ui::GestureState state);
    // A time shown by a drag or a tick: the next seek goes there.
    void showTime(double seconds);

    bool isDragging() const { return isDragging_; }
    double dragSeekTime() const { return dragSeekTime_; }
    double lastDragTime() const { return lastDragTime_; }

    // "%d:%02d" of the whole seconds.
    static std::string formatTime(double seconds);

private:
    KRPodcastClock clock_;
    platform::TimerHandle timer_;
    bool running_ = false;
    bool isDragging_ = false;
    double dragSeekTime_ = NoPendingSeek;
    double lastDragTime_ = 0;
};
