#pragma once
// What the listener hears, as one state: the on-demand player's while it has an episode or a clip
// (playing or paused), else the live stream's. It follows both players' status notifications from
// its making on and tells each change. The desktop's view of the player shows it, and the host
// answers a play/pause toggle from it. Main thread only.

#include <functional>

class PlaybackStatus {
public:
    enum class State { Stopped, Playing, Paused };

    explicit PlaybackStatus(std::function<void(State)> changed = {});
    ~PlaybackStatus();
    PlaybackStatus(const PlaybackStatus&) = delete;
    PlaybackStatus& operator=(const PlaybackStatus&) = delete;

    State state() const;
    bool playing() const { return state() == State::Playing; }

private:
    void tell();

    std::function<void(State)> changed_;
    State live_ = State::Stopped;
    State onDemand_ = State::Stopped;
};
