#pragma once
// The classic screen's watch on the broadcaster's host. A loss pauses the live stream if it plays
// and shows the reconnect alert (once while it stands); every return after a loss restarts the
// stream the loss paused, with a fresh connection, and asks for fresh metadata. What it changes on
// the screen around it goes through the hooks it is given. Main thread only.

#include <functional>
#include <memory>
#include <string>

namespace net {
class NetworkMonitor;
}
namespace ui {
class AlertView;
}

class KRClassicNetworkWatch : public std::enable_shared_from_this<KRClassicNetworkWatch> {
public:
    // Where the connection stands, and what the last loss found the live stream doing.
    enum class State {
        NeverLost,        // a return has nothing to do
        LostWhilePlaying, // the loss paused the stream: the return restarts it
        LostWhileSilent,  // the stream was silent at the loss: the return leaves it so
        BackAfterPlaying, // returned; a further return restarts the stream again
        BackAfterSilent,
    };

    // What the channel strip says while the watch searches for a network.
    static constexpr const char* SearchingTitle = "Søker etter nettverk...";

    // The screen around the watch.
    struct Hooks {
        std::function<void()> showSearching;                  // the alert comes up
        std::function<void()> goToDownloads;                  // the alert's "Gå til podcasts"
        std::function<void(bool streamWasSilent)> showOnline; // a return after a loss
        std::function<void()> refreshMetadata;                // after the stream restarted
    };

    explicit KRClassicNetworkWatch(Hooks hooks);
    ~KRClassicNetworkWatch();
    KRClassicNetworkWatch(const KRClassicNetworkWatch&) = delete;
    KRClassicNetworkWatch& operator=(const KRClassicNetworkWatch&) = delete;

    // Starts a monitor on the broadcaster's web host. Once.
    void start();
    // Whether the host answers: the running monitor's view, or before start a probe's of its own.
    bool isReachable() const;

    void networkUnreachable();
    void networkReachable();
    // The reconnect alert, unless one shows already.
    void showReconnectAlert();

    State state() const { return state_; }
    bool needsReconnect() const { return state_ != State::NeverLost; }
    bool pausedOnUnreachability() const {
        return state_ == State::LostWhileSilent || state_ == State::BackAfterSilent;
    }
    const std::shared_ptr<net::NetworkMonitor>& monitor() const { return monitor_; }
    const std::shared_ptr<ui::AlertView>& reconnectAlert() const { return alert_; }

private:
    bool lost() const { return state_ == State::LostWhilePlaying || state_ == State::LostWhileSilent; }

    Hooks hooks_;
    State state_ = State::NeverLost;
    std::shared_ptr<net::NetworkMonitor> monitor_;
    std::shared_ptr<ui::AlertView> alert_;
};
